// The blank window's life with its blanks: binding and unbinding, the header, enabling by the
// blank's state, the history page, the stored-blank view, the commands of the blank menu, and
// what the window tells the host when it is shown, hidden, activated or left.
//
// Every handler here that drives a blank holds a reentrant scope: the host may destroy the
// blank while the window calls out or runs a modal loop, and the blank then stays readable
// until the handler returns. Code that goes on after such a call asks StillShows first.
#include "forms/custom_form.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <optional>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "blank/blank_history.h"
#include "blank/blank_id.h"
#include "blank/rmt_blank.h"
#include "blank/rmt_blank_class.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "forms/form_translator.h"
#include "forms/message_form.h"
#include "forms/qt_text.h"
#include "forms/screen_helpers.h"
#include "forms/screen_metrics.h"
#include "forms/show_list_form.h"
#include "forms/source_sign.h"
#include "protocol/window_messages.h"
#include "proxies/host_services.h"
#include "proxies/rmt_session.h"
#include "proxies/send_to_host.h"
#include "support/date_time.h"

namespace {
constexpr int kConfirmSeconds = 10;
const QColor kHeadingColour(0, 0, 128);  // navy

const char* paymentTypeName() {
  return Registration.BlankClass ? Registration.BlankClass->GetPaymentTypeName() : "";
}

void tellHost(uint32_t code) { SendToHost(0, code, nullptr, nullptr); }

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
  ClearControls();
  SelectFirstTab();
  FPaymType->setText(ToQString(paymentTypeName()));
  setWindowTitle(FPaymType->text());
  if (finishCreation) FinishCreation();
  StandAboveHostWindow(*this, FHostWindow);
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &TfmCustomMTF::FocusChanged);
}

void TfmCustomMTF::FinishCreation() {
  TranslateForm(this);
  AdaptFontsToDpi(this, true);
  const ScreenArea area = ScreenMetrics::Current().Available();
  move(area.left + (area.width - width()) / 2, area.top + (area.height - height()) / 2);
}

TfmCustomMTF::~TfmCustomMTF() {
  // The module unbinds before it frees the window; what is still bound is only let go, so
  // that nothing is committed or told to the host from a window being freed.
  FDestroying = true;
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  tRMTBlank* bound = FBlank;
  FBlank = nullptr;
  if (bound && bound->Form() == this) bound->SetForm(nullptr);
  // The controls outlive this body (QWidget frees them later): their destroyed signals must
  // no longer reach the handler list.
  for (const auto& [control, handler] : FExitHandlers) disconnect(control, nullptr, this, nullptr);
  FExitHandlers.clear();
  FViewBlank.reset();
  if (QWindow* own = windowHandle(); own != nullptr && FHostWindow)
    own->setTransientParent(nullptr);
}

uint32_t TfmCustomMTF::WindowHandle() const {
  return static_cast<uint32_t>(const_cast<TfmCustomMTF*>(this)->winId());
}

tRMTSession* TfmCustomMTF::BlankSession() const { return FBlank ? FBlank->GetSession() : nullptr; }

bool TfmCustomMTF::StillShows(const tRMTBlank* blank) const {
  return blank && FBlank == blank && !blank->IsDestroyed();
}

tRMTBlank* TfmCustomMTF::CreateViewBlank() {
  const auto* blankClass = dynamic_cast<const tRMTBlankClass*>(Registration.BlankClass);
  return blankClass ? blankClass->Create(0, 0, JoinBlankId(-1, -1)) : nullptr;
}

void TfmCustomMTF::SetBlank(tRMTBlank* blank) {
  tReentrantScope scope;
  if (tRMTBlank* old = FBlank; old && old->Form() == this) {
    // Skipped while the fields are still being loaded (CommitInput asks).
    CommitInput();
    // An exit handler may have let the host unbind it meanwhile.
    if (old->Form() == this) old->SetForm(nullptr);
  }
  // The host may have destroyed the blank while it answered a call-out above (or one of
  // the caller's); a destroyed blank is never bound.
  if (blank && blank->IsDestroyed()) blank = nullptr;
  FBlank = blank;
  if (!blank) {
    ShowNoBlank();
    hide();
    return;
  }
  ResetFields();
  ++FUpdating;
  std::optional<LoadingScope> loading(std::in_place, FLoading);
  setEnabled(true);
  FTabStrip->setEnabled(true);
  FPages->setEnabled(true);
  if (blank == FViewBlank.get()) {
    SetReadOnlyLook(true);
    FMenuActive = false;
  } else {
    FHeader->setEnabled(true);
    FMenuActive = true;
  }
  if (!FTabStrip->isHidden()) SelectFirstTab();
  blank->SetForm(this);
  FOrderNo->setText(QString::number(blank->GetOrderNo()));
  FDate->setText(ToQString(FormatDateTime("DD\".\"MM\".\"YYYY HH\":\"NN", blank->GetOrderTime())));
  FPaymType->setText(ToQString(blank->BlankClass().GetPaymentTypeName()));
  setWindowTitle(FPaymType->text());
  RefreshForm();
  loading.reset();
  UpdateMenu();
  SetUpdating(FUpdating - 1);
  // A call-out above may have let the host destroy the blank or bind another one.
  if (!StillShows(blank)) return;
  blank->CountShow();
  show();
}

void TfmCustomMTF::ShowNoBlank() {
  ResetFields();
  FMenuActive = false;
  FOrderNo->clear();
  FDate->clear();
  FPaymType->setText(ToQString(paymentTypeName()));
  setWindowTitle(FPaymType->text());
  FSourceSign->SetSign(0, FSourceSign->Colour());
  ClearHistoryView();
  setEnabled(true);
  FTabStrip->setEnabled(true);
  FPages->setEnabled(true);
  SetReadOnlyLook(false);
  SelectFirstTab();
}

void TfmCustomMTF::SetReadOnlyLook(bool readOnly) {
  FHeader->setEnabled(!readOnly);
  FMainFields->setEnabled(!readOnly);
  FAddFields->setEnabled(!readOnly);
  FHistoryPage->setEnabled(true);
}

void TfmCustomMTF::UpdateEnabledState() {
  if (!FBlank) return;
  bool readOnly = FBlank == FViewBlank.get();
  if (!readOnly) {
    const int32_t status = FBlank->GetStatus();
    readOnly = status == bsArchived || status == bsAnnulled;
  }
  if (readOnly) FTabStrip->setEnabled(true);
  FPages->setEnabled(true);
  SetReadOnlyLook(readOnly);
  for (auto& [command, action] : FActions) {
    action->setEnabled(!readOnly);
    action->setVisible(!readOnly);
  }
}

void TfmCustomMTF::ShowSourceSign() {
  if (!FBlank) return;
  tRMTBlank& blank = *FBlank;
  if (blank.GetSession()) {
    uint8_t code = 0xF7;
    // The session is asked through its own handle: not for a blank the host destroyed while
    // it answered about the connection.
    if (blank.GetConnection()) {
      code = 0xF6;
    } else if (!blank.IsDestroyed() && blank.GetSessionCall()) {
      code = 0xF1;
    } else if (blank.GetCall('A') || blank.GetCall('B')) {
      code = 0xF5;
    }
    FSourceSign->SetSign(code, Qt::black);
    return;
  }
  switch (blank.GetStatus()) {
    case bsAnnulled:
      FSourceSign->SetSign(0xFD, Qt::red);
      break;
    case bsArchived:
      FSourceSign->SetSign(0x34, Qt::blue);
      break;
    default:
      FSourceSign->SetSign(0, FSourceSign->Colour());
  }
}

// The history goes in as one edit, then the caret moves to its end once: the view ends up
// exactly where a line-by-line fill would leave it, without a layout per line.
// A history the view shows already stays as it is, scrolled where the operator left it: the
// window refreshes on every event of the order, and most leave the history alone. A history
// that only grew at its end (a call event adds the newest entry) gets just the new entries,
// laid out as a whole fill would lay them out; any other change fills the view anew.
void TfmCustomMTF::ShowHistory(const tBlankHistory& history) {
  const std::vector<std::string>& lines = history.Lines();
  if (FHistoryShown && FShownHistory == lines) return;
  const bool grew = FHistoryShown && lines.size() > FShownHistory.size() &&
                    std::equal(FShownHistory.begin(), FShownHistory.end(), lines.begin());
  FHistoryView->setUpdatesEnabled(false);
  if (!grew) ClearHistoryView();
  QTextCursor cursor(FHistoryView->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setForeground(kHeadingColour);
  const QTextCharFormat entry;
  for (int i = int(FShownHistory.size()); i < history.Count(); ++i) {
    TDateTime time = 0;
    std::string text;
    history.Get(i, time, text);
    const int day = int(time);
    const bool first = i == 0;
    if (first || day != FShownHeadingDay) {
      if (!first) cursor.insertBlock();
      cursor.insertText(ToQString(FormatDateTime("DD MMMM YYYY", time)), heading);
      FShownHeadingDay = day;
    }
    cursor.insertBlock();
    cursor.insertText(ToQString("    " + FormatDateTime("HH:NN:SS ", time) + text), entry);
  }
  cursor.endEditBlock();
  FShownHistory.insert(FShownHistory.end(), lines.begin() + FShownHistory.size(), lines.end());
  FHistoryShown = true;
  FHistoryView->moveCursor(QTextCursor::End);
  FHistoryView->ensureCursorVisible();
  // The newest entry in view, read from the start of its line: a long last line must not
  // scroll every line's time out of sight.
  FHistoryView->horizontalScrollBar()->setValue(0);
  FHistoryView->setUpdatesEnabled(true);
}

// Clearing an empty document still builds it anew, which every hide of the window did.
void TfmCustomMTF::ClearHistoryView() {
  if (!FHistoryView->document()->isEmpty()) FHistoryView->clear();
  FShownHistory.clear();
  FHistoryShown = false;
}

void TfmCustomMTF::LoadFields() {
  if (FBlank) ShowHistory(FBlank->History());
}

void TfmCustomMTF::RefreshForm() {
  ++FUpdating;
  {
    LoadingScope loading(FLoading);
    ShowSourceSign();
    LoadFields();
    UpdateEnabledState();
  }
  SetUpdating(FUpdating - 1);
}

void TfmCustomMTF::RefreshAll() {
  ++FUpdating;
  RefreshForm();
  UpdateMenu();
  SetUpdating(FUpdating - 1);
}

void TfmCustomMTF::CommitInput() {
  if (FLoading > 0) return;
  QWidget* active = focusWidget();
  if (!active || !active->isEnabled()) return;
  QWidget* none = nullptr;
  FireExitHandler(active, erCommit, none);
}

void TfmCustomMTF::FocusField(int) {}

bool TfmCustomMTF::TakesInput(const QWidget* control) {
  const auto* edit = qobject_cast<const QLineEdit*>(control);
  return control && control->isEnabled() && !(edit && edit->isReadOnly());
}

void TfmCustomMTF::DoActivated(QObject*) {}

bool TfmCustomMTF::IsEditModified(QWidget* control) const {
  const auto* edit = qobject_cast<const QLineEdit*>(control);
  return edit && edit->isModified() && FBlank;
}

void TfmCustomMTF::ClearControls() {
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->clear();
  for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) edit->clear();
  for (QTextEdit* edit : findChildren<QTextEdit*>()) edit->clear();
  for (QListWidget* list : findChildren<QListWidget*>()) list->clear();
}

bool TfmCustomMTF::RegisterExitHandler(QWidget* control, TExitHandler handler) {
  if (!handler || !control) return false;
  if (FExitHandlers.find(control) == FExitHandlers.end())
    connect(control, &QObject::destroyed, this,
            [this](QObject* gone) { FExitHandlers.erase(gone); });
  FExitHandlers[control] = std::move(handler);
  return true;
}

void TfmCustomMTF::FireExitHandler(QWidget* control, TExitReason reason, QWidget*& param) {
  if (auto it = FExitHandlers.find(control); it != FExitHandlers.end()) {
    const TExitHandler handler = it->second;  // a handler may register anew
    try {
      handler(control, reason, param);
    } catch (...) {
    }
  }
  if (FLastFocused == control) FLastFocused = nullptr;
}

void TfmCustomMTF::FocusChanged(QWidget*, QWidget* now) {
  if (FDestroying || !now || now->window() != this) return;
  tReentrantScope scope;
  if (FLastFocused && FLastFocused != now) {
    QWidget* none = nullptr;
    FireExitHandler(FLastFocused, erCommit, none);
  }
  FLastFocused = now;
}

void TfmCustomMTF::RunCommand(tBlankCommand command) {
  tReentrantScope scope;
  tRMTBlank* blank = FBlank;
  if (!blank) return;
  // The question's own loop lets the host destroy the blank or bind another: a yes then
  // counts for nothing.
  auto confirm = [this, blank](const std::string& question) {
    const int32_t answer = ShowMessageForm(question, mkWarning, MessageButtons({mbOK, mbCancel}),
                                           kConfirmSeconds, mrCancel);
    return answer == mrOk && StillShows(blank);
  };
  RunBlankCommand(*this, command, confirm);
}

void TfmCustomMTF::ShowStored(const uint8_t* data, int32_t length) {
  tReentrantScope scope;
  if (!data || length <= 0) {
    // Nothing to show: a bound blank stays as it is, its fields with what the operator typed
    // (they are committed into it later, so emptying them here would empty the order); with
    // none bound the window shows empty.
    if (!FBlank) ShowNoBlank();
    show();
    return;
  }
  SetBlank(nullptr);
  if (!FViewBlank) FViewBlank.reset(CreateViewBlank());
  if (!FViewBlank) return;
  const char* text = reinterpret_cast<const char*>(data);
  FViewBlank->LoadFromText(std::string(text, strnlen(text, size_t(length))));
  FViewBlank->SetViewOnly(true);
  SetBlank(FViewBlank.get());
  // The host may have bound a blank of its own while it was told the window shows.
  if (CurrentBlank() != FViewBlank.get()) return;
  setEnabled(true);
  FTabStrip->setEnabled(true);
  FPages->setEnabled(true);
  SetReadOnlyLook(true);
}

void TfmCustomMTF::Hide() {
  tReentrantScope scope;
  hide();
  if (FBlank) SetBlank(nullptr);
}

void TfmCustomMTF::GetOrigin(int32_t& x, int32_t& y) {
  const QPoint origin = FMainPanel->mapToGlobal(QPoint(3, 3));
  x = origin.x();
  y = origin.y();
}

void TfmCustomMTF::SelectFirstTab() {
  if (FTabStrip->count() > 0) FTabStrip->setCurrentIndex(0);
  FPages->setCurrentIndex(0);
}

void TfmCustomMTF::TurnPage(int32_t wParam) {
  const int count = FTabStrip->count();
  if (count < 2) return;
  const int step = wParam == 0 ? 1 : count - 1;
  FTabStrip->setCurrentIndex((FTabStrip->currentIndex() + step) % count);
  // Pages turn from the keyboard: the keyboard goes along to the page shown, to its first
  // control that takes Tab (leaving the last one commits it, as any focus change does).
  QWidget* page = FPages->currentWidget();
  QWidget* focused = focusWidget();
  if (page && !(focused && page->isAncestorOf(focused))) FocusFirstControl(page);
}

void TfmCustomMTF::FocusFirstControl(QWidget* area) {
  for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
    if ((area == this ? w->window() == this : area->isAncestorOf(w)) &&
        (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && TakesInput(w)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void TfmCustomMTF::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  tReentrantScope scope;
  tellHost(HCM_FORM_SHOWN);
  SelectFirstTab();
  FocusFirstControl(this);
}

void TfmCustomMTF::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (FDestroying || event->spontaneous()) return;
  tReentrantScope scope;
  SetBlank(nullptr);
  tellHost(HCM_FORM_HIDDEN);
}

bool TfmCustomMTF::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate: {
      tReentrantScope scope;
      if (HostActivateCheck() == 0) {
        raise();
        DoActivated(this);
      }
      break;
    }
    case QEvent::WindowDeactivate:
      if (FBlank && !moduleModalActive()) {
        tReentrantScope scope;
        SetBlank(nullptr);
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void TfmCustomMTF::windowMessage(quint32 message, qint32 wParam) {
  if (message == WM_NEXTPAGE) TurnPage(wParam);
}

bool TfmCustomMTF::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
  if (eventType == "windows_generic_MSG") {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_NEXTPAGE) {
      TurnPage(static_cast<int32_t>(msg->wParam));
      *result = 0;
      return true;
    }
  }
#endif
  return QWidget::nativeEvent(eventType, message, result);
}

void TfmCustomMTF::contextMenuEvent(QContextMenuEvent* event) {
  PopupBlankMenu(event->globalPos());
}

void TfmCustomMTF::PopupBlankMenu(const QPoint& globalPos) {
  if (!FMenuActive) return;
  UpdateMenu();
  FBlankMenu->popup(globalPos);
}
