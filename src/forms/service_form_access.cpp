// The service order window for the keyboard and a screen reader: the parties' fields are
// disabled during a talk (grey and still readable, but neither Tab nor an accelerator lands in
// them, and nothing typed, pasted or chosen from a channel list reaches them); the talk and
// limit labels carry spoken names that
// follow their texts, and the used-up limit is said in words besides its red; the account
// panel takes the focus by Tab, scrolls by the arrow and page keys, and shows the account
// text without the lines whose values this system does not have.
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "forms/qt_text.h"
#include "forms/service_form.h"
#include "forms/spoken_changes.h"
#include "service/account_panel.h"
#include "service/service_blank.h"
#include "service/talk_texts.h"

namespace {
// The background of a field that shows but takes nothing; the window's disabled text reads
// on it at 4.7:1.
const QColor kLockedFieldColour(224, 224, 224);

// A label's spoken name and description; Qt announces nothing by itself when they are set.
void sayName(QLabel* label, const QString& name) {
  if (label->accessibleName() == name) return;
  label->setAccessibleName(name);
  AnnounceChange(label, QAccessible::NameChanged);
}

void sayDescription(QLabel* label, const QString& description) {
  if (label->accessibleDescription() == description) return;
  label->setAccessibleDescription(description);
  AnnounceChange(label, QAccessible::DescriptionChanged);
}
}  // namespace

// Called on every refresh: a field or arrow already as asked is left alone, since a new
// palette or cursor goes through the style and the events of every child again. The field
// with the focus is disabled last, so that the focus moves on once, past all four.
void TfmServiceExMTF::LockPartyFields(bool locked) {
  FPartiesLocked = locked;
  const QColor base = locked ? kLockedFieldColour : QColor(Qt::white);
  std::vector<QLineEdit*> fields{edLocPhones, edChA, edDestPhones, edChB};
  std::stable_partition(fields.begin(), fields.end(),
                        [this](const QLineEdit* field) { return field != focusWidget(); });
  for (QLineEdit* field : fields) {
    if (field->palette().color(QPalette::Base) != base) {
      QPalette look = field->palette();
      look.setColor(QPalette::Base, base);
      field->setPalette(look);
    }
    field->setEnabled(!locked);
  }
  // The arrows of the channel lists grey out with them and no longer invite a click.
  const Qt::CursorShape pointer = locked ? Qt::ArrowCursor : Qt::PointingHandCursor;
  for (QLabel* arrow : {lChADropDown, lChBDropDown}) {
    arrow->setEnabled(!locked);
    if (arrow->cursor().shape() != pointer) arrow->setCursor(pointer);
  }
}

void TfmServiceExMTF::ShowTalkLine(const QString& line, const QString& date) {
  lblTalkInfo->setText(line);
  lblTalkDate->setText(date);
  sayName(lblTalkInfo, line.isEmpty() ? ToQString("Разговора нет") : line.simplified());
}

void TfmServiceExMTF::ShowMaxDuration(int32_t limit) {
  const bool exhausted = limit < 1;
  if (exhausted) {
    QPalette alarm = lblMaxDuration->palette();
    alarm.setColor(QPalette::Window, Qt::red);
    alarm.setColor(QPalette::WindowText, Qt::white);
    lblMaxDuration->setPalette(alarm);
    limit = 0;
  }
  lblMaxDuration->setText(ToQString(MaxDurationText(limit)));
  const QString caption = ToQString("Максимальная длительность ");
  sayName(lblMaxDuration, limit >= kShownNoLimit
                              ? caption + ToQString("не ограничена")
                              : caption + QStringLiteral("%1:%2").arg(limit / 60).arg(
                                              limit % 60, 2, 10, QLatin1Char('0')));
  // The red says it to the eye; the words say it to the ear.
  sayDescription(lblMaxDuration, exhausted ? ToQString("Лимит разговора исчерпан") : QString());
}

void TfmServiceExMTF::ClearMaxDuration() {
  lblMaxDuration->clear();
  sayName(lblMaxDuration, ToQString("Максимальная длительность не определена"));
  sayDescription(lblMaxDuration, QString());
}

// Asked on every refresh; the text is shortened by the template again only when the text or
// the account's values changed.
QString TfmServiceExMTF::AccountPanelText() {
  tServiceExMTF* blank = ServiceBlank();
  if (!blank || FInfoTextCopy.empty()) return ToQString(FInfoTextCopy);
  if (!FInfoTemplateLoaded) {
    FInfoTemplate = blank->LoadInfoTemplate();
    FInfoTemplateLoaded = true;
  }
  if (!FPanelShown || FPanelShown->infoText != FInfoTextCopy ||
      FPanelShown->values != blank->FieldValues()) {
    FPanelShown = PanelShown{FInfoTextCopy, blank->FieldValues(),
                             ToQString(AccountPanelToShow(FInfoTextCopy, FInfoTemplate, blank->FieldValues()))};
  }
  return FPanelShown->shown;
}

bool TfmServiceExMTF::ControlKeepsKey(QWidget* receiver, QKeyEvent* key) {
  if (receiver != FAccountPanel || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// The panel has no frame of its own: a line around it shows where the keyboard is.
void TfmServiceExMTF::MarkAccountPanelFocus(bool focused) {
  FAccountPanel->setFrameStyle(focused ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}
