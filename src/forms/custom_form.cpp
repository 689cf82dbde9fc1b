// The blank window on Qt: what its behaviour shows (the title, the sign, the history with its
// day headings, the menu's items) and what Qt tells it (shown, hidden, activated, left, the
// focus moving, the host's page turning, the context menu).
#include "forms/custom_form.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QWindow>
#include <algorithm>

#include "boundary/object_manager.h"
#include "forms/form_translator.h"
#include "forms/message_form.h"
#include "forms/qt_modal_windows.h"
#include "forms/qt_text.h"
#include "forms/screen_helpers.h"
#include "forms/screen_metrics.h"
#include "forms/show_list_form.h"
#include "forms/source_sign.h"

namespace {
const QColor kHeadingColour(0, 0, 128);  // navy

bool isModuleModal(QWidget* window) {
  return qobject_cast<TMessageForm*>(window) != nullptr ||
         qobject_cast<TShowListForm*>(window) != nullptr;
}

// The module's own modal windows opened from the blank window do not count as leaving it.
// The window that takes the activation may not be registered as modal yet when the
// deactivation arrives, so the active window counts as well.
bool moduleModalActive() {
  return isModuleModal(QApplication::activeModalWidget()) ||
         isModuleModal(QApplication::activeWindow());
}
}  // namespace

TfmCustomMTF::TfmCustomMTF(const char* componentName, bool finishCreation) {
  tReentrantScope scope;
  setObjectName(QString::fromLatin1(componentName));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  FScale = ScreenMetrics::Current().DesignScale();
  BuildLayout();
  if (finishCreation) {
    Attach(std::unique_ptr<BlankFormBehaviour>(new BlankFormBehaviour(*this, *this)));
    FinishCreation();
  }
  StandAboveHostWindow(*this, FHostWindow);
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &TfmCustomMTF::FocusChanged);
}

void TfmCustomMTF::Attach(std::unique_ptr<BlankFormBehaviour> behaviour) {
  FBehaviour = std::move(behaviour);
  FBehaviour->Create();
}

void TfmCustomMTF::FinishCreation() {
  TranslateForm(this);
  AdaptFontsToDpi(this, true);
  const ScreenArea area = ScreenMetrics::Current().Available();
  move(area.left + (area.width - width()) / 2, area.top + (area.height - height()) / 2);
}

TfmCustomMTF::~TfmCustomMTF() {
  // The module unbinds before it frees the window; what is still bound is only let go.
  if (FBehaviour) FBehaviour->LetGo();
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  // The controls outlive this body (QWidget frees them later): their destroyed signals must
  // no longer reach the behaviour.
  for (const QPointer<QWidget>& control : FHandled)
    if (control) disconnect(control, nullptr, this, nullptr);
  if (QWindow* own = windowHandle(); own != nullptr && FHostWindow)
    own->setTransientParent(nullptr);
}

uint32_t TfmCustomMTF::WindowHandle() const {
  return static_cast<uint32_t>(const_cast<TfmCustomMTF*>(this)->winId());
}

ModalWindows& TfmCustomMTF::Modals() { return QtModals(); }

bool TfmCustomMTF::TakesInput(const QWidget* control) {
  const auto* edit = qobject_cast<const QLineEdit*>(control);
  return control && control->isEnabled() && !(edit && edit->isReadOnly());
}

void TfmCustomMTF::DoActivated(QObject*) {}

bool TfmCustomMTF::RegisterExitHandler(QWidget* control, TExitHandler handler) {
  if (!handler || !control) return false;
  const bool known = std::any_of(FHandled.begin(), FHandled.end(),
                                 [control](const QPointer<QWidget>& w) { return w == control; });
  if (!known) {
    FHandled.emplace_back(control);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
      if (FBehaviour) FBehaviour->ControlDestroyed(ControlRef(static_cast<QWidget*>(gone)));
    });
  }
  return FBehaviour->RegisterExitHandler(
      RefOf(control), [handler](ControlRef sender, TExitReason reason, ControlRef& param) {
        QWidget* next = WidgetOf(param);
        handler(WidgetOf(sender), reason, next);
        param = RefOf(next);
      });
}

void TfmCustomMTF::SetWindowTitle(std::string_view title) { setWindowTitle(ToQString(title)); }

void TfmCustomMTF::ShowSourceSign(uint8_t code, std::optional<Rgb> colour) {
  FSourceSign->SetSign(code, colour ? QColor(colour->red, colour->green, colour->blue)
                                    : FSourceSign->Colour());
}

// The lines go in as one edit, then the caret moves to the end once: the view ends up exactly
// where a line-by-line fill would leave it, without a layout per line.
void TfmCustomMTF::ShowHistory(const std::vector<HistoryLine>& lines, bool append) {
  FHistoryView->setUpdatesEnabled(false);
  // Clearing an empty document still builds it anew, which every hide of the window did.
  if (!append && !FHistoryView->document()->isEmpty()) FHistoryView->clear();
  QTextCursor cursor(FHistoryView->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setForeground(kHeadingColour);
  const QTextCharFormat entry;
  for (const HistoryLine& line : lines) {
    if (!FHistoryView->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(ToQString(line.text), line.heading ? heading : entry);
  }
  cursor.endEditBlock();
  if (!lines.empty()) {
    FHistoryView->moveCursor(QTextCursor::End);
    FHistoryView->ensureCursorVisible();
    // The newest entry in view, read from the start of its line: a long last line must not
    // scroll every line's time out of sight.
    FHistoryView->horizontalScrollBar()->setValue(0);
  }
  FHistoryView->setUpdatesEnabled(true);
}

void TfmCustomMTF::ShowMenuItem(tBlankCommand command, bool enabled, bool visible) {
  if (QAction* action = MenuAction(command)) {
    action->setEnabled(enabled);
    action->setVisible(visible);
  }
}

void TfmCustomMTF::PopupBlankMenu(int x, int y) { FBlankMenu->popup(QPoint(x, y)); }

void TfmCustomMTF::FocusChanged(QWidget*, QWidget* now) {
  if (Destroying() || !now || now->window() != this) return;
  FBehaviour->FocusChanged(RefOf(now));
}

void TfmCustomMTF::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || Destroying()) return;
  FBehaviour->Shown();
}

void TfmCustomMTF::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (Destroying() || event->spontaneous()) return;
  FBehaviour->Hidden();
}

bool TfmCustomMTF::event(QEvent* event) {
  if (!Destroying()) {
    if (event->type() == QEvent::WindowActivate) {
      FBehaviour->Activated();
    } else if (event->type() == QEvent::WindowDeactivate && !moduleModalActive()) {
      FBehaviour->Deactivated();
    }
  }
  return QWidget::event(event);
}

void TfmCustomMTF::windowMessage(quint32 message, qint32 wParam) {
  if (!Destroying()) FBehaviour->WindowMessage(message, wParam);
}

void TfmCustomMTF::contextMenuEvent(QContextMenuEvent* event) {
  if (!Destroying()) FBehaviour->ContextMenu(event->globalPos().x(), event->globalPos().y());
}
