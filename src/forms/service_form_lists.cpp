// The service order window's lists: the channel that serves a party's phone (one candidate
// is taken at once, several open a drop-down list), the ordered services ticked in a check
// list, Backspace on a service note, and the keys and clicks that open them.
//
// A channel lookup asks the host, and both lists run modal loops: the host may destroy the
// blank or bind another meanwhile, so each step after them asks StillShows first.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTextBrowser>
#include <vector>

#include "boundary/object_manager.h"
#include "forms/qt_text.h"
#include "forms/service_form.h"
#include "forms/show_list_form.h"
#include "proxies/host_services.h"
#include "proxies/rmt_session.h"
#include "service/service_blank.h"
#include "service/talk_texts.h"
#include "support/comma_list.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
constexpr int32_t kChannelRoom = 1025;
// The lookup's fixed arguments; their meaning is the host's.
constexpr int32_t kLookupArg1 = -2, kLookupArg2 = 0;

bool opensList(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_Space) return !(mods & (Qt::AltModifier | Qt::ControlModifier));
  return key->key() == Qt::Key_Down && mods == Qt::AltModifier;
}

bool isUserFocus(const QFocusEvent* focus) {
  // Another window taking or giving back the activation (the lists' own modal windows
  // among them) neither enters nor leaves a control.
  return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}
}  // namespace

bool TfmServiceExMTF::FieldKey(QWidget* receiver, QKeyEvent* key) {
  if (receiver == edChA || receiver == edChB) {
    if (!opensList(key)) return false;
    OpenChannelList(static_cast<QLineEdit*>(receiver));
    return true;
  }
  if (receiver == lbxSLNotes && ServiceBlank()) {
    if (opensList(key)) {
      ChooseServices();
      return true;
    }
    if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
      DeleteSelectedNote();
      return true;
    }
    return false;
  }
  if ((receiver == meOrderDate || receiver == meOrderTime || receiver == meZakDur) &&
      (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
    auto* field = static_cast<QLineEdit*>(receiver);
    field->deselect();
    field->setCursorPosition(0);
  }
  return false;
}

bool TfmServiceExMTF::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lChADropDown || watched == lChBDropDown) && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // As Alt+Down in the party's channel field.
    QLineEdit* field = watched == lChADropDown ? edChA : edChB;
    if (TakesInput(field) && field->isVisible()) {
      field->setFocus(Qt::MouseFocusReason);
      OpenChannelList(field);
    }
    return true;
  }
  if (watched == static_cast<QObject*>(FAccountPanel) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    MarkAccountPanelFocus(event->type() == QEvent::FocusIn);
  if (watched == lbxSLNotes && event->type() == QEvent::FocusIn &&
      isUserFocus(static_cast<QFocusEvent*>(event))) {
    if (lbxSLNotes->count() > 0) lbxSLNotes->setCurrentRow(0);
  } else if (watched == lbxSLNotes && event->type() == QEvent::FocusOut &&
             isUserFocus(static_cast<QFocusEvent*>(event))) {
    lbxSLNotes->setCurrentRow(-1);
    lbxSLNotes->clearSelection();
  }
  return TfmCustomMTF::eventFilter(watched, event);
}

void TfmServiceExMTF::OpenChannelList(QLineEdit* field) {
  if (!ServiceBlank() || FPartiesLocked) return;
  tReentrantScope scope;
  field->setModified(true);
  QWidget* param = nullptr;
  ChannelExit(field, erNavigate, param);
}

void TfmServiceExMTF::ChannelExit(QWidget* sender, TExitReason reason, QWidget*& param) {
  auto* field = qobject_cast<QLineEdit*>(sender);
  tServiceExMTF* blank = ServiceBlank();
  // A blank the host destroyed is let go with what was typed: no lookup for it any more. A
  // field locked for the talk takes no channel.
  if (!field || FPartiesLocked || !field->isModified() || !StillShows(blank)) return;
  tReentrantScope scope;
  const bool partyA = field == edChA;
  const std::string phone = CommaItem(Trim(FromQString((partyA ? edLocPhones : edDestPhones)->text())), 0);

  std::vector<int32_t> channels;
  if (tRMTSession* session = blank->GetSession()) {
    int32_t count = kChannelRoom;
    channels.resize(kChannelRoom);
    std::string phoneText;
    session->FindChannels(phone, kLookupArg1, kLookupArg2, count, channels.data(), phoneText);
    channels.resize(size_t(count));
    if (!StillShows(blank)) return;
  }
  const int32_t otherParty = partyA ? blank->NumLKB() : blank->NumLKA();
  StringList items;
  for (const int32_t channel : channels) {
    if (otherParty != -1 && channel == otherParty) continue;
    std::string ownNumber;
    const bool known = HostChannelText(channel, 1, ownNumber);
    if (!StillShows(blank)) return;
    if (known) items.Add(ChannelText(channel, Trim(ownNumber)), channel);
  }

  int32_t chosen = -1;
  if (items.Count() == 1) {
    chosen = 0;
  } else if (items.Count() > 1 && reason == erNavigate) {
    const int64_t current = partyA ? blank->NumLKA() : blank->NumLKB();
    int32_t preselected = 0;
    for (size_t i = 0; i < items.Count(); ++i)
      if (items.Data(i) == current) preselected = int32_t(i);
    chosen = ShowDropDownList(field, field->height(), 0, -2, -1, items, preselected, MainPanel(),
                              ToQString(partyA ? "Каналы вызывающей стороны" : "Каналы вызываемой стороны"));
    if (!StillShows(blank)) return;
  }
  if (chosen >= 0 && size_t(chosen) < items.Count()) {
    field->setText(ToQString(items[size_t(chosen)]));
    const int32_t channel = int32_t(items.Data(size_t(chosen)));
    if (partyA) {
      blank->SetNumLKA(channel);
    } else {
      blank->SetNumLKB(channel);
    }
  } else {
    param = field;  // Enter keeps the focus here
  }
  field->deselect();
  field->setCursorPosition(int(field->text().size()));
  field->setModified(false);
}

void TfmServiceExMTF::ChooseServices() {
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) return;
  tReentrantScope scope;
  StringList services;
  blank->GetSelectableServices(services);
  for (size_t i = 0; i < services.Count(); ++i) {
    bool held = false;
    for (int row = 0; row < lbxSLNotes->count() && !held; ++row)
      held = SameText(FromQString(lbxSLNotes->item(row)->text()), services[i]);
    services.SetData(i, held ? 1 : 0);
  }
  if (!ShowCheckList(lbxSLNotes, 0, 0, -2, -3, services, nullptr, ToQString("Услуги"))) return;
  if (!StillShows(blank)) return;
  blank->FlushInput();
  if (!StillShows(blank)) return;
  StringList chosen;
  for (size_t i = 0; i < services.Count(); ++i)
    if (services.Data(i) == 1) chosen.Add(services[i]);
  blank->SetServNotes(chosen.CommaText());
  if (!StillShows(blank)) return;
  blank->Refresh();
}

void TfmServiceExMTF::DeleteSelectedNote() {
  tServiceExMTF* blank = ServiceBlank();
  const int row = lbxSLNotes->currentRow();
  if (!blank || row < 0 || !lbxSLNotes->item(row)->isSelected()) return;
  tReentrantScope scope;
  blank->FlushInput();
  if (!StillShows(blank) || row >= lbxSLNotes->count()) return;
  delete lbxSLNotes->takeItem(row);
  if (lbxSLNotes->count() > 0) lbxSLNotes->setCurrentRow(std::min(row, lbxSLNotes->count() - 1));
  blank->SetServNotes(NotesListText());
  if (!StillShows(blank)) return;
  blank->Refresh();
}
