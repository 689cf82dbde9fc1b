// TfmCustomMTF: the one blank window, in which the operator sees and edits one blank at a
// time. It owns what does not depend on the payment type (frame, header, pages, history,
// blank menu, keyboard navigation and the exit-handler protocol by which each field hands
// its input to the blank); a payment type's window derives from it and fills the pages.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blank/blank_commands.h"
#include "blank/blank_window.h"
#include "boundary/registration.h"

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QPlainTextEdit;
class QWindow;
class TSourceSign;
class tBlankHistory;
class tRMTBlank;
class tRMTSession;

// Why an exit handler runs.
enum TExitReason : int32_t {
  erNavigate = 0,  // Tab, Enter or an Alt accelerator in the control
  erCommit = 1,    // the focus moved otherwise, or input is committed before an operation
};

// An exit handler: (the control being left, the reason, param). For erNavigate param comes
// in nil (or, for an accelerator, the control being left) and, for Enter, the handler may
// set it to the control that is to get the focus next; for erCommit it is nil and ignored.
using TExitHandler = std::function<void(QWidget* sender, TExitReason reason, QWidget*& param)>;

class TfmCustomMTF : public QWidget, public tBlankWindow, public tFormInstance {
  Q_OBJECT

 public:
  // The window is built hidden, translated from the section named after objectName and
  // adapted to the screen. A payment type's window passes its own component name and, when
  // it adds controls of its own, finishCreation false: it then calls FinishCreation once its
  // controls exist, so that translation and font adaptation run once over all of them.
  explicit TfmCustomMTF(const char* componentName = "fmCustomMTF", bool finishCreation = true);
  ~TfmCustomMTF() override;

  // tBlankWindow and tFormInstance.
  tRMTBlank* CurrentBlank() const override { return FBlank; }
  bool IsWindowVisible() const override { return isVisible(); }
  int UpdatingCount() const override { return FUpdating; }
  uint32_t WindowHandle() const override;
  void SetBlank(tRMTBlank* blank) override;
  void HideWindow() override { hide(); }
  // Hides the window; a blank still bound to a hidden window is let go too.
  void Hide() override;
  void ShowStored(const uint8_t* data, int32_t length) override;
  void GetOrigin(int32_t& x, int32_t& y) override;
  void FocusField(int mode) override;
  void CommitInput() override;
  void RefreshAll() override;
  void ShowSourceSign() override;
  void UpdateEnabledState() override;

  // The bound blank's session, or nil.
  tRMTSession* BlankSession() const;
  void SetUpdating(int n) { FUpdating = n < 0 ? 0 : n; }
  bool IsLoading() const { return FLoading > 0; }
  // One handler per control; registering again replaces it. False for an empty handler.
  bool RegisterExitHandler(QWidget* control, TExitHandler handler);
  // Runs the control's handler (its errors swallowed) and clears FLastFocused when it was
  // this control.
  void FireExitHandler(QWidget* control, TExitReason reason, QWidget*& param);

  // True while the window still shows this blank and the host has not destroyed it: what
  // code checks after a modal loop or a call-out before it touches the blank again.
  bool StillShows(const tRMTBlank* blank) const;

  // Components the tests and the payment type's windows reach.
  tRMTBlank* ViewBlank() const { return FViewBlank.get(); }
  QWidget* LastFocused() const { return FLastFocused; }
  QMenu* BlankMenu() const { return FBlankMenu; }
  QAction* MenuAction(tBlankCommand command) const;
  QFrame* MainPanel() const { return FMainPanel; }
  QFrame* Header() const { return FHeader; }
  QTabBar* TabStrip() const { return FTabStrip; }
  QStackedWidget* Pages() const { return FPages; }
  QWidget* MainFieldsPage() const { return FMainFields; }
  QWidget* AddFieldsPage() const { return FAddFields; }
  QWidget* HistoryPage() const { return FHistoryPage; }
  QPlainTextEdit* HistoryView() const { return FHistoryView; }
  TSourceSign* SourceSign() const { return FSourceSign; }
  QLabel* DateLabel() const { return FDate; }
  QLabel* PaymentTypeLabel() const { return FPaymType; }
  QLabel* OrderNoLabel() const { return FOrderNo; }
  bool HasBlankMenu() const { return FMenuActive; }
  // Screen width : 1024 on a narrower screen, else 1.
  double ScaleFactor() const { return FScale; }

  // Virtual operations a payment type's window overrides.
  virtual tRMTBlank* CreateViewBlank();
  virtual void DoActivated(QObject* sender);
  virtual bool IsEditModified(QWidget* control) const;
  virtual void ClearControls();
  virtual void ShowHistory(const tBlankHistory& history);
  virtual void LoadFields();
  virtual void ResetFields() {}
  virtual void RefreshForm();
  virtual void UpdateMenu() {}
  void CmdArchive() { RunCommand(tBlankCommand::Archive); }
  void CmdAnnul() { RunCommand(tBlankCommand::Annul); }
  void CmdPostpone() { RunCommand(tBlankCommand::Postpone); }
  void CmdExecute() { RunCommand(tBlankCommand::Execute); }
  void CmdDuplicate() { RunCommand(tBlankCommand::Duplicate); }

  // Shows the blank menu at a screen point after UpdateMenu; nothing without the menu.
  void PopupBlankMenu(const QPoint& globalPos);

  // Whether what the operator types into the control can reach it: enabled, and not an edit
  // made read-only (which still takes the focus, to be read).
  static bool TakesInput(const QWidget* control);

 protected:
  // Translates the window, adapts its fonts to the screen and centres it.
  void FinishCreation();
  // The designed client height (the width stays); the pages take what the rest leaves.
  void SetClientHeight(int designedHeight);
  // Puts a strip between the header and the pages.
  void InsertAbovePages(QWidget* strip);
  // A payment type's keys of its own controls, seen after the blank menu's shortcuts and
  // before Tab, Enter, Alt and the keys offered to the host; true consumes the key.
  virtual bool FieldKey(QWidget* receiver, QKeyEvent* key);
  // Keys that a payment type's control keeps for itself, ahead of the blank menu's shortcuts
  // and the host (a view scrolling by PgUp and PgDn, say); true passes the key to it.
  virtual bool ControlKeepsKey(QWidget* receiver, QKeyEvent* key);

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A window message the host posted by the window's handle (WM_NEXTPAGE), on a platform
  // whose windows have no native messages: queued, as a posted message is.
  Q_INVOKABLE void windowMessage(quint32 message, qint32 wParam);
  // The host's page-turning window message, where the platform delivers window messages.
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // Designed pixels scaled for the screen.
  int Scaled(int pixels) const;

 private:
  void BuildLayout();
  void BuildBlankMenu();
  // The window with no blank bound: empty fields, a header with only the payment type's
  // name, no history, no menu, and the pages as a new window has them, the first in front.
  void ShowNoBlank();
  // Empties the history view and forgets what it showed.
  void ClearHistoryView();
  void SetReadOnlyLook(bool readOnly);
  void PlaceFrame();
  void ApplyWindowRegion();
  void RunCommand(tBlankCommand command);
  void SelectFirstTab();
  // Turns the pages as the host's page-turn message asks; the keyboard follows to the page.
  void TurnPage(int32_t wParam);
  // Focuses the first control of the area (the window or a page) that takes Tab.
  void FocusFirstControl(QWidget* area);
  void FocusChanged(QWidget* old, QWidget* now);

  // The keyboard, before the controls see it (custom_form_keys.cpp).
  bool PreviewKey(QWidget* receiver, QKeyEvent* key);
  bool MenuShortcut(QKeyEvent* key);
  bool NavigateKey(QKeyEvent* key);
  bool AltCharacter(QKeyEvent* key);
  bool FormKey(QKeyEvent* key);

  tRMTBlank* FBlank = nullptr;
  int FUpdating = 0;
  // Above 0 while the fields are being filled from the blank: a commit then (the host
  // unbinding or rebinding the window from inside a call-out of the load) would store the
  // half-filled fields into the blank.
  int FLoading = 0;
  // Counts a load for as long as it lives, also when a call-out raises through it.
  class LoadingScope {
   public:
    explicit LoadingScope(int& count) : FCount(count) { ++FCount; }
    ~LoadingScope() { --FCount; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    int& FCount;
  };
  std::unique_ptr<tRMTBlank> FViewBlank;
  std::map<const QObject*, TExitHandler> FExitHandlers;
  QPointer<QWidget> FLastFocused;
  double FScale = 1.0;
  bool FMenuActive = false;
  bool FDestroying = false;

  QFrame* FMainPanel = nullptr;
  QFrame* FRightShadow = nullptr;
  QFrame* FBottomShadow = nullptr;
  QFrame* FHeader = nullptr;
  TSourceSign* FSourceSign = nullptr;
  QLabel* FDate = nullptr;
  QLabel* FPaymType = nullptr;
  QLabel* FOrderNo = nullptr;
  QStackedWidget* FPages = nullptr;
  QWidget* FMainFields = nullptr;
  QWidget* FAddFields = nullptr;
  QWidget* FHistoryPage = nullptr;
  QPlainTextEdit* FHistoryView = nullptr;
  // The history lines the view shows (when FHistoryShown).
  std::vector<std::string> FShownHistory;
  bool FHistoryShown = false;
  // The day of the last heading the view shows.
  int FShownHeadingDay = 0;
  QTabBar* FTabStrip = nullptr;
  QMenu* FBlankMenu = nullptr;
  std::unique_ptr<QWindow> FHostWindow;
  std::map<tBlankCommand, QAction*> FActions;
};

// The window class that registration makes the one window from.
template <typename Form>
class TFormClassOf : public tFormClass {
 public:
  tFormInstance* CreateForm() const override { return new Form(); }
};
