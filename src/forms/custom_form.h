// TfmCustomMTF: the blank window on Qt, in which the operator sees and edits one blank at a
// time. It creates the controls of what does not depend on the payment type (frame, header,
// pages, history, blank menu) and passes their events to the window's behaviour
// (BlankFormBehaviour), to which the blank and the host's messages are forwarded; a payment
// type's window derives from it, fills the pages and brings its own behaviour.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "blank/blank_commands.h"
#include "blank/blank_window.h"
#include "boundary/registration.h"
#include "forms/blank_form_behaviour.h"
#include "forms/blank_form_view.h"
#include "forms/qt_form_controls.h"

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
class tRMTBlank;
class tRMTSession;

// An exit handler on Qt's controls: (the control being left, the reason, param), as
// ExitHandler has it.
using TExitHandler = std::function<void(QWidget* sender, TExitReason reason, QWidget*& param)>;

class TfmCustomMTF : public QWidget,
                     public tBlankWindow,
                     public tFormInstance,
                     protected BlankFormView {
  Q_OBJECT

 public:
  // The window is built hidden, translated from the section named after objectName and
  // adapted to the screen. A payment type's window passes its own component name and
  // finishCreation false: it then adds its controls, attaches its behaviour (Attach) and
  // calls FinishCreation, so that translation and font adaptation run once over all of them.
  explicit TfmCustomMTF(const char* componentName = "fmCustomMTF", bool finishCreation = true);
  ~TfmCustomMTF() override;

  // tBlankWindow and tFormInstance, carried out by the behaviour.
  tRMTBlank* CurrentBlank() const override { return FBehaviour->CurrentBlank(); }
  bool IsWindowVisible() const override { return isVisible(); }
  int UpdatingCount() const override { return FBehaviour->UpdatingCount(); }
  uint32_t WindowHandle() const override;
  void SetBlank(tRMTBlank* blank) override { FBehaviour->SetBlank(blank); }
  void HideWindow() override { hide(); }
  void Hide() override { FBehaviour->Hide(); }
  void ShowStored(const uint8_t* data, int32_t length) override { FBehaviour->ShowStored(data, length); }
  void GetOrigin(int32_t& x, int32_t& y) override { FBehaviour->GetOrigin(x, y); }
  void FocusField(int mode) override { FBehaviour->FocusField(mode); }
  void CommitInput() override { FBehaviour->CommitInput(); }
  void RefreshAll() override { FBehaviour->RefreshAll(); }
  void ShowSourceSign() override { FBehaviour->ShowSourceSign(); }
  void UpdateEnabledState() override { FBehaviour->UpdateEnabledState(); }
  void RefreshTalkInfo() override { FBehaviour->RefreshTalkInfo(); }
  void KeepInfoText(const std::string& text) override { FBehaviour->KeepInfoText(text); }

  BlankFormBehaviour& Behaviour() const { return *FBehaviour; }
  tRMTSession* BlankSession() const { return FBehaviour->BlankSession(); }
  bool StillShows(const tRMTBlank* blank) const { return FBehaviour->StillShows(blank); }
  // One handler per control; registering again replaces it. False for an empty handler.
  bool RegisterExitHandler(QWidget* control, TExitHandler handler);

  // Components the tests and the payment type's windows reach.
  tRMTBlank* ViewBlank() const { return FBehaviour->ViewBlank(); }
  QWidget* LastFocused() const { return WidgetOf(FBehaviour->LastFocused()); }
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
  bool HasBlankMenu() const { return FBehaviour->HasBlankMenu(); }
  // Screen width : 1024 on a narrower screen, else 1.
  double ScaleFactor() const { return FScale; }

  // The payment type's own reaction to the window's activation.
  virtual void DoActivated(QObject* sender);

  // Whether what the operator types into the control can reach it: enabled, and not an edit
  // made read-only (which still takes the focus, to be read).
  static bool TakesInput(const QWidget* control);

 protected:
  // Hands the window to its behaviour and runs the behaviour's part of the creation.
  void Attach(std::unique_ptr<BlankFormBehaviour> behaviour);
  // Translates the window, adapts its fonts to the screen and centres it.
  void FinishCreation();
  // The designed client height (the width stays); the pages take what the rest leaves.
  void SetClientHeight(int designedHeight);
  // Puts a strip between the header and the pages.
  void InsertAbovePages(QWidget* strip);

  // BlankFormView.
  FormControls& Controls() override { return FControls; }
  ModalWindows& Modals() override;
  const BlankFormParts& Parts() const override { return FParts; }
  void ShowWindow() override { show(); }
  void RaiseWindow() override { raise(); }
  void SetWindowTitle(std::string_view title) override;
  void ShowSourceSign(uint8_t code, std::optional<Rgb> colour) override;
  void ShowHistory(const std::vector<HistoryLine>& lines, bool append) override;
  void ShowMenuItem(tBlankCommand command, bool enabled, bool visible) override;
  void PopupBlankMenu(int x, int y) override;
  void Activated() override { DoActivated(this); }

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A window message the host posted by the window's handle (WM_NEXTPAGE), on a platform
  // whose windows have no native messages: queued, as a posted message is.
  Q_INVOKABLE void windowMessage(quint32 message, qint32 wParam);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // Designed pixels scaled for the screen.
  int Scaled(int pixels) const;

 private:
  void BuildLayout();
  void BuildBlankMenu();
  void PlaceFrame();
  void ApplyWindowRegion();
  void FocusChanged(QWidget* old, QWidget* now);

  bool Destroying() const { return !FBehaviour || FBehaviour->Destroying(); }

  QtFormControls FControls{*this};
  BlankFormParts FParts;
  std::unique_ptr<BlankFormBehaviour> FBehaviour;
  double FScale = 1.0;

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
  QTabBar* FTabStrip = nullptr;
  QMenu* FBlankMenu = nullptr;
  std::unique_ptr<QWindow> FHostWindow;
  std::map<tBlankCommand, QAction*> FActions;
  // The controls with exit handlers, whose going the behaviour hears of.
  std::vector<QPointer<QWidget>> FHandled;
};

// The window class that registration makes the one window from.
template <typename Form>
class TFormClassOf : public tFormClass {
 public:
  tFormInstance* CreateForm() const override { return new Form(); }
};
