// The service order window on Qt: built, handed to its behaviour, placed; the looks the
// behaviour asks for (the party fields greyed for a talk, the used-up limit, the account
// panel's text) and what Qt tells it of the controls (a press on an arrow, the focus entering
// or leaving the notes list).
#include "forms/service_form.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTextDocument>

#include "boundary/object_manager.h"
#include "forms/qt_text.h"
#include "forms/screen_metrics.h"

namespace {
// The background of a field that shows but takes nothing; the window's disabled text reads
// on it at 4.7:1.
const QColor kLockedFieldColour(224, 224, 224);

bool isUserFocus(const QFocusEvent* focus) {
  // Another window taking or giving back the activation (the lists' own modal windows
  // among them) neither enters nor leaves a control.
  return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}
}  // namespace

TfmServiceExMTF::TfmServiceExMTF() : TfmCustomMTF("fmServiceExMTF", false) {
  tReentrantScope scope;
  BuildFields();
  Attach(std::unique_ptr<BlankFormBehaviour>(new ServiceFormBehaviour(*this, *this, *this)));
  FinishCreation();
  NameControlsForReaders();
  const ScreenMetrics screen = ScreenMetrics::Current();
  move((2 * screen.width) / 5 - width() / 2, (screen.height - height()) / 2);
}

bool TfmServiceExMTF::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lChADropDown || watched == lChBDropDown) && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    tReentrantScope scope;
    Behaviour().ControlClicked(RefOf(static_cast<QWidget*>(watched)));
    return true;
  }
  if (watched == static_cast<QObject*>(FAccountPanel) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    MarkAccountPanelFocus(event->type() == QEvent::FocusIn);
  if (watched == lbxSLNotes && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      isUserFocus(static_cast<QFocusEvent*>(event))) {
    if (event->type() == QEvent::FocusIn) {
      Behaviour().ControlEntered(RefOf(lbxSLNotes));
    } else {
      Behaviour().ControlLeft(RefOf(lbxSLNotes));
    }
  }
  return TfmCustomMTF::eventFilter(watched, event);
}

// Called on every refresh: a field or arrow already as asked is left alone, since a new
// palette or cursor goes through the style and the events of every child again.
void TfmServiceExMTF::ShowPartiesLocked(bool locked) {
  const QColor base = locked ? kLockedFieldColour : QColor(Qt::white);
  for (QLineEdit* field : {edLocPhones, edChA, edDestPhones, edChB}) {
    if (field->palette().color(QPalette::Base) == base) continue;
    QPalette look = field->palette();
    look.setColor(QPalette::Base, base);
    field->setPalette(look);
  }
  // The arrows no longer invite a click.
  const Qt::CursorShape pointer = locked ? Qt::ArrowCursor : Qt::PointingHandCursor;
  for (QLabel* arrow : {lChADropDown, lChBDropDown})
    if (arrow->cursor().shape() != pointer) arrow->setCursor(pointer);
}

void TfmServiceExMTF::ShowLimitExhausted() {
  QPalette alarm = lblMaxDuration->palette();
  alarm.setColor(QPalette::Window, Qt::red);
  alarm.setColor(QPalette::WindowText, Qt::white);
  lblMaxDuration->setPalette(alarm);
}

void TfmServiceExMTF::ShowAccountPanel(std::string_view text) {
  const QString shown = ToQString(text);
  if (Qt::mightBeRichText(shown)) {
    FAccountPanel->setHtml(shown);
  } else {
    FAccountPanel->setPlainText(WithQtLineBreaks(shown));
  }
}

void TfmServiceExMTF::MarkAccountPanelFocus(bool focused) {
  FAccountPanel->setFrameStyle(focused ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}
