// The service order window's life with its blank: loading the fields, the empty state,
// committing every field before an operation, enabling during a talk, the talk line and the
// maximum duration, the account panel, and the exits of the phone and date fields.
//
// The blank and the host may call back into the module while a handler here calls out (the
// host may destroy the blank or bind another): each handler holds a reentrant scope and asks
// StillShows before it goes on after a call-out.
#include "forms/service_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextDocument>

#include "boundary/object_manager.h"
#include "forms/duration_text.h"
#include "forms/qt_text.h"
#include "forms/screen_metrics.h"
#include "proxies/host_services.h"
#include "proxies/rmt_call.h"
#include "service/service_blank.h"
#include "service/talk_texts.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
std::string fieldText(const QLineEdit* field) { return OneLine(FromQString(field->text())); }

// A refresh of the same blank (the host asks for one after its call events) leaves the text
// the operator is typing: the field commits it when it is left. Binding a blank clears the
// fields first, so typing never carries over to another blank. A control is given a text
// only when it changed: a new text lays the control out again and moves its caret, and most
// refreshes change nothing in it.
void loadUnlessTyping(QLineEdit* field, const QString& text) {
  if (field->hasFocus() && field->isModified()) return;
  if (field->text() != text) {
    field->setText(text);
  } else {
    field->setModified(false);
  }
}
void loadUnlessTyping(QPlainTextEdit* memo, const QString& text) {
  if (memo->hasFocus() && memo->document()->isModified()) return;
  if (memo->toPlainText() != text) {
    memo->setPlainText(text);
  } else {
    memo->document()->setModified(false);
  }
}

// A masked field's text with its literals and blanks, as the operator sees it.
std::string maskedText(const QLineEdit* field) { return FromQString(field->displayText()); }

// "DD.MM.YYYY"; false when it is no date.
bool readDate(const std::string& text, TDateTime& date) {
  const std::string t = Trim(text);
  const size_t first = t.find('.'), second = t.find('.', first == std::string::npos ? 0 : first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  const int day = StrToIntDef32(t.substr(0, first), -1);
  const int month = StrToIntDef32(t.substr(first + 1, second - first - 1), -1);
  const int year = StrToIntDef32(t.substr(second + 1), -1);
  return TryEncodeDate(year, month, day, date);
}

// "HH:NN"; false when it is no time of day.
bool readTime(const std::string& text, TDateTime& time) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const int hour = StrToIntDef32(Trim(text.substr(0, colon)), -1);
  const int minute = StrToIntDef32(Trim(text.substr(colon + 1)), -1);
  return TryEncodeTime(hour, minute, 0, 0, time);
}

// The memo's lines joined with CR LF, as the module keeps multi-line texts.
std::string memoText(const QPlainTextEdit* memo) {
  QString text = memo->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}
}  // namespace

TfmServiceExMTF::TfmServiceExMTF() : TfmCustomMTF("fmServiceExMTF", false) {
  tReentrantScope scope;
  BuildFields();
  for (QLineEdit* phones : {edLocPhones, edDestPhones}) {
    const bool localSide = phones == edLocPhones;
    RegisterExitHandler(phones, [this, localSide](QWidget* sender, TExitReason, QWidget*&) {
      PhonesExit(sender, localSide);
    });
  }
  for (QLineEdit* date : {meOrderDate, meOrderTime})
    RegisterExitHandler(date, [this](QWidget* sender, TExitReason, QWidget*&) { OrderDateExit(sender); });
  for (QLineEdit* channel : {edChA, edChB}) {
    RegisterExitHandler(channel, [this](QWidget* sender, TExitReason reason, QWidget*& param) {
      ChannelExit(sender, reason, param);
    });
  }
  ResetFields();
  FinishCreation();
  NameControlsForReaders();
  const ScreenMetrics screen = ScreenMetrics::Current();
  move((2 * screen.width) / 5 - width() / 2, (screen.height - height()) / 2);
}

tServiceExMTF* TfmServiceExMTF::ServiceBlank() const {
  return dynamic_cast<tServiceExMTF*>(CurrentBlank());
}

void TfmServiceExMTF::LoadFields() {
  tReentrantScope scope;
  TfmCustomMTF::LoadFields();
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) {
    ResetFields();
    return;
  }
  loadUnlessTyping(edLocPhones, ToQString(Trim(blank->GetLocalPhones())));
  loadUnlessTyping(edDestPhones, ToQString(Trim(blank->GetDestPhones())));
  LoadChannel('A', edChA, blank->NumLKA());
  if (!StillShows(blank)) return;
  LoadChannel('B', edChB, blank->NumLKB());
  if (!StillShows(blank)) return;

  const TDateTime ordered = blank->GetProcTime();
  loadUnlessTyping(meOrderDate, ToQString(OrderDateText(ordered)));
  loadUnlessTyping(meOrderTime, ToQString(OrderTimeText(ordered)));
  loadUnlessTyping(meZakDur, ToQString(OrderedDurationText(blank->GetOrderedDuration())));

  StringList notes;
  notes.SetCommaText(blank->GetServNotes());
  QStringList noteItems;
  for (const std::string& note : notes) noteItems.append(ToQString(note));
  if (noteItems != NotesListItems()) {
    const int selected = lbxSLNotes->currentRow();
    lbxSLNotes->clear();
    lbxSLNotes->addItems(noteItems);
    if (lbxSLNotes->hasFocus() && lbxSLNotes->count() > 0)
      lbxSLNotes->setCurrentRow(std::clamp(selected, 0, lbxSLNotes->count() - 1));
  }

  const int32_t seconds = blank->GetTalkSeconds();
  ShowTalkLine(ToQString(TalkLineText(seconds)),
               seconds < 1 ? QString() : ToQString(TalkDateText(blank->GetEffectiveOrderTime(), seconds)));
  loadUnlessTyping(mmNotes, WithQtLineBreaks(ToQString(blank->Notes())));
  std::string info;
  blank->GetInfoText(info);
  KeepInfoText(info);
}

// The call's channel when a call of the party has one, else the one chosen for the party.
void TfmServiceExMTF::LoadChannel(char party, QLineEdit* field, int32_t chosen) {
  tServiceExMTF* blank = ServiceBlank();
  QLabel* label = party == 'A' ? lblChA : lblChB;
  field->show();
  label->show();
  // Set once it is known, and only when it changed: the call-outs below may let the host bind
  // another blank, whose load then owns the field.
  const auto show = [field](const QString& text) {
    if (field->text() != text) field->setText(text);
  };
  int32_t channel = -1;
  if (tRMTCall* call = blank->GetCall(party)) {
    if (!StillShows(blank)) return;
    channel = call->GetChannel();
    if (!StillShows(blank)) return;
  }
  if (channel < 0) channel = chosen;
  if (channel < 0) {
    show({});
    return;
  }
  std::string ownNumber;
  HostChannelText(channel, 1, ownNumber);
  if (!StillShows(blank)) return;
  show(ToQString(ChannelText(channel, Trim(ownNumber))));
}

void TfmServiceExMTF::ResetFields() {
  // Locked only during a talk of the blank shown.
  for (QLineEdit* field : {edLocPhones, edDestPhones, edChA, edChB}) {
    field->clear();
    field->show();
  }
  LockPartyFields(false);
  lblChA->show();
  lblChB->show();
  const TDateTime now = Now();
  meOrderDate->setText(ToQString(OrderDateText(now)));
  meOrderTime->setText(ToQString(OrderTimeText(now)));
  meZakDur->setText(ToQString(OrderedDurationText(-1)));
  lbxSLNotes->clear();
  // Nothing of the blank shown before may stay in sight.
  mmNotes->clear();
  ShowTalkLine({}, {});
  ClearMaxDuration();
  KeepInfoText({});
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setModified(false);
  mmNotes->document()->setModified(false);
}

void TfmServiceExMTF::CommitInput() {
  if (IsLoading()) return;
  tReentrantScope scope;
  TfmCustomMTF::CommitInput();
  tServiceExMTF* blank = ServiceBlank();
  // A blank being let go as it is freed still gets what was typed into its own fields; only
  // what would go on to the host waits for a blank that is still alive.
  if (!blank) return;
  const auto alive = [this, blank] { return StillShows(blank); };

  // Read every field first: a setter below refreshes the window from the blank.
  const std::string local = fieldText(edLocPhones), dest = fieldText(edDestPhones);
  const bool channelAShown = !edChA->isHidden(), channelBShown = !edChB->isHidden();
  const std::string channelA = Trim(fieldText(edChA)), channelB = Trim(fieldText(edChB));
  const int32_t duration = ParseDurationText(maskedText(meZakDur));
  const TDateTime ordered = TypedOrderTime();
  const std::string servNotes = NotesListText(), notes = memoText(mmNotes);

  blank->StoreTypedLocalPhones(local);
  blank->StoreTypedDestPhones(dest);
  // A channel "17 {phone}" brings its phone along when the party has none yet.
  const auto channelOf = [&](const std::string& typed, bool localSide) {
    std::string text = typed;
    if (const size_t brace = text.find('{'); brace != std::string::npos) {
      const std::string phones = localSide ? blank->GetLocalPhones() : blank->GetDestPhones();
      if (CommaItem(phones, 0).empty() && alive()) {
        const size_t close = text.find('}', brace + 1);
        const std::string phone =
            Trim(text.substr(brace + 1, close == std::string::npos ? std::string::npos : close - brace - 1));
        if (localSide) {
          blank->SetLocalPhones(phone);
        } else {
          blank->SetDestPhones(phone);
        }
      }
      text = Trim(text.substr(0, brace));
    }
    return StrToIntDef32(text, -1);
  };
  blank->SetNumLKA(channelAShown ? channelOf(channelA, true) : -1);
  if (CurrentBlank() != blank) return;
  blank->SetNumLKB(channelBShown ? channelOf(channelB, false) : -1);
  if (CurrentBlank() != blank) return;

  const int32_t talk = blank->GetTalkSeconds();
  if (duration >= talk || (talk == 0 && duration < 0)) blank->SetOrderedDuration(duration);
  blank->SetProcTime(ordered);
  blank->StoreTypedServNotes(servNotes);
  blank->SetNotes(notes);
}

std::string TfmServiceExMTF::NotesListText() const {
  StringList items;
  for (const QString& item : NotesListItems()) items.Add(FromQString(item));
  return items.CommaText();
}

QStringList TfmServiceExMTF::NotesListItems() const {
  QStringList items;
  for (int i = 0; i < lbxSLNotes->count(); ++i) items.append(lbxSLNotes->item(i)->text());
  return items;
}

TDateTime TfmServiceExMTF::TypedOrderTime() const {
  TDateTime date = 0, time = 0;
  if (!readDate(maskedText(meOrderDate), date)) date = DateOf(Now());
  if (!readTime(maskedText(meOrderTime), time)) time = TimeOf(Now());
  return date + time;
}

void TfmServiceExMTF::UpdateEnabledState() {
  tReentrantScope scope;
  TfmCustomMTF::UpdateEnabledState();
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) return;
  const bool connected = blank->GetConnection() != nullptr;
  if (!StillShows(blank)) return;
  // The call's parties stay as they are while a talk is counted: their fields are disabled,
  // so that neither Tab nor an accelerator lands in them. What was being typed in one when
  // the talk began is committed first, as leaving the field commits it: typing is never lost.
  const bool talking = connected && blank->GetTalkSeconds() != 0;
  if (talking && !FPartiesLocked) {
    for (QLineEdit* field : {edLocPhones, edChA, edDestPhones, edChB}) {
      if (!field->isModified()) continue;
      QWidget* none = nullptr;
      FireExitHandler(field, erCommit, none);
      if (!StillShows(blank)) return;
    }
  }
  LockPartyFields(talking);
}

// The host asks for a field to type into: a party field locked for a talk is not one, and the
// focus stays where it is.
void TfmServiceExMTF::FocusField(int mode) {
  const auto usable = [](QWidget* w) { return !w->isHidden() && TakesInput(w); };
  switch (mode) {
    case 1:
      if (usable(edLocPhones)) edLocPhones->setFocus(Qt::OtherFocusReason);
      break;
    case 2:
      if (usable(edDestPhones)) edDestPhones->setFocus(Qt::OtherFocusReason);
      break;
    case 3: {
      if (usable(meZakDur)) {
        meZakDur->setFocus(Qt::OtherFocusReason);
        break;
      }
      for (QWidget* w = meZakDur->nextInFocusChain(); w && w != meZakDur; w = w->nextInFocusChain()) {
        if (w->window() == this && w != this && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
          w->setFocus(Qt::TabFocusReason);
          break;
        }
      }
      break;
    }
    default:
      break;
  }
}

void TfmServiceExMTF::KeepInfoText(const std::string& text) {
  FInfoTextCopy = Trim(text);
  const QString shown = AccountPanelText();
  if (FAccountPanelText == shown) return;
  FAccountPanelText = shown;
  if (Qt::mightBeRichText(shown)) {
    FAccountPanel->setHtml(shown);
  } else {
    FAccountPanel->setPlainText(WithQtLineBreaks(shown));
  }
}

void TfmServiceExMTF::UpdateTalkInfo() {
  tReentrantScope scope;
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) return;
  const int32_t seconds = blank->GetTalkSeconds();
  ShowTalkLine(ToQString(TalkLineText(seconds)), ToQString(TalkDateText(blank->TalkStart(), seconds)));
  // Emptied at once; its spoken name changes once, when the outcome is known.
  lblMaxDuration->clear();
  if (blank->Handle() == 0 || lblMaxDuration->isHidden()) {
    ClearMaxDuration();
    return;
  }
  // Asked while the window counts as updating, so that the check leaves no error text of
  // its own behind: nobody asked for the order to be executed.
  SetUpdating(UpdatingCount() + 1);
  const bool executable = blank->CanExecute();
  SetUpdating(UpdatingCount() - 1);
  if (!StillShows(blank)) return;
  if (!executable || Trim(blank->GetDestPhones()).empty()) {
    ClearMaxDuration();
    return;
  }
  const int32_t limit = blank->GetTalkLimit();
  if (!StillShows(blank)) return;
  ShowMaxDuration(limit);
}

// A phone field's text goes to the blank, normalised, when it changed; the party's channel
// is then chosen anew.
void TfmServiceExMTF::PhonesExit(QWidget* sender, bool localSide) {
  auto* field = qobject_cast<QLineEdit*>(sender);
  tServiceExMTF* blank = ServiceBlank();
  // A blank the host destroyed gets what was typed from CommitInput, without the host; a
  // field locked for the talk holds nothing typed.
  if (!field || FPartiesLocked || !field->isModified() || !StillShows(blank)) return;
  tReentrantScope scope;
  field->setModified(false);
  const std::string typed = fieldText(field);
  if (typed != (localSide ? blank->GetLocalPhones() : blank->GetDestPhones())) {
    std::string phones = Trim(typed);
    if (!phones.empty() && phones.back() == ',') phones.pop_back();
    phones = Trim(phones);
    if (localSide) {
      blank->SetLocalPhones(phones);
    } else {
      blank->SetDestPhones(phones);
    }
    if (!StillShows(blank)) return;
    if (localSide) {
      blank->SetNumLKA(-1);
    } else {
      blank->SetNumLKB(-1);
    }
    blank->Refresh();
  }
  field->setModified(false);
}

// The typed date and time become the ordered time, never before the blank was created.
void TfmServiceExMTF::OrderDateExit(QWidget* sender) {
  auto* field = qobject_cast<QLineEdit*>(sender);
  tServiceExMTF* blank = ServiceBlank();
  if (!field || !field->isModified() || !StillShows(blank)) return;
  tReentrantScope scope;
  field->setModified(false);
  TDateTime ordered = TypedOrderTime();
  const TDateTime created = blank->GetOrderTime();
  if (!StillShows(blank)) return;
  if (created > ordered) ordered = created;
  if (ordered == blank->GetProcTime()) return;
  blank->SetProcTime(ordered);
  blank->Refresh();
}
