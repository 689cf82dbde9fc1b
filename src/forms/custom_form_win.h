// TfmCustomMTF: the blank window on Win32, the DLL's window in the host's process. It creates
// the native controls of what does not depend on the payment type (the frame with its drop
// shadow, the header, the pages under a tab strip, the history in a RichEdit, the blank menu)
// with their component names, and passes their events and the keyboard to the window's
// behaviour (BlankFormBehaviour), to which the blank and the host's messages are forwarded. A
// payment type's window derives from it, fills the pages and brings its own behaviour.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "blank/blank_window.h"
#include "boundary/registration.h"
#include "forms/blank_form_behaviour.h"
#include "forms/blank_form_view.h"
#include "forms/window_base_win.h"

class TfmCustomMTF : public Win32Window,
                     public tBlankWindow,
                     public tFormInstance,
                     protected BlankFormView {
 public:
  // Built hidden, owned by the host's window. A payment type's window passes its own
  // component name and finishCreation false, adds its controls, attaches its behaviour and
  // calls FinishCreation.
  explicit TfmCustomMTF(const char* componentName = "fmCustomMTF", bool finishCreation = true);
  ~TfmCustomMTF() override;

  // tBlankWindow and tFormInstance, carried out by the behaviour.
  tRMTBlank* CurrentBlank() const override { return FBehaviour->CurrentBlank(); }
  bool IsWindowVisible() const override { return ::IsWindowVisible(FHwnd); }
  int UpdatingCount() const override { return FBehaviour->UpdatingCount(); }
  uint32_t WindowHandle() const override;
  void SetBlank(tRMTBlank* blank) override { FBehaviour->SetBlank(blank); }
  void HideWindow() override;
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
  // Screen width : 1024 on a narrower screen, else 1.
  double ScaleFactor() const { return FScale; }
  // The source sign shown: its character and colour.
  uint8_t SignCode() const { return FSignCode; }

 protected:
  void Attach(std::unique_ptr<BlankFormBehaviour> behaviour);
  // Translates the window, adapts its fonts to the screen and centres it.
  void FinishCreation();
  // The designed client height (the width stays); the pages take what the rest leaves.
  void SetClientHeight(int designedHeight);
  // Designed pixels scaled for the screen.
  int Scaled(int pixels) const;
  // A rectangle of designed pixels, scaled.
  RECT Place(int left, int top, int width, int height) const;
  // The font of a control, designed in pixels.
  void SetControlFont(HWND control, const char* face, int designedPixels, bool bold = false);
  // A label, with its focus control when it has an accelerator.
  HWND CreateLabel(HWND parent, const std::string& name, const std::string& caption, const RECT& place,
                   HWND focusControl = nullptr);
  // Where the pages begin below the header (a strip above the pages moves them down).
  void InsertAbovePages(HWND strip, int designedHeight);

  // BlankFormView.
  FormControls& Controls() override { return FControls; }
  ModalWindows& Modals() override;
  const BlankFormParts& Parts() const override { return FParts; }
  void ShowWindow() override;
  void RaiseWindow() override;
  void SetWindowTitle(std::string_view title) override;
  void ShowSourceSign(uint8_t code, std::optional<Rgb> colour) override;
  void ShowHistory(const std::vector<HistoryLine>& lines, bool append) override;
  void ShowMenuItem(tBlankCommand command, bool enabled, bool visible) override;
  void PopupBlankMenu(int x, int y) override;

  bool HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override;
  bool PreviewKeyMessage(const MSG& message) override;

  bool Destroying() const { return !FBehaviour || FBehaviour->Destroying(); }

  HWND FMainPanel = nullptr;
  HWND FHeader = nullptr;
  HWND FPages = nullptr;
  HWND FMainFields = nullptr;
  HWND FAddFields = nullptr;
  HWND FHistoryPage = nullptr;
  HWND FHistoryView = nullptr;
  HWND FTabStrip = nullptr;

 private:
  void BuildLayout();
  // The panel and its shadow strips follow the window's size, and the window is clipped so
  // that the strips show as a drop shadow.
  void PlaceFrame();
  void DrawSign(const DRAWITEMSTRUCT& item);

  BlankFormParts FParts;
  std::unique_ptr<BlankFormBehaviour> FBehaviour;
  double FScale = 1.0;
  int FPagesTop = 0;
  HWND FRightShadow = nullptr, FBottomShadow = nullptr, FSign = nullptr;
  uint8_t FSignCode = 0;
  Rgb FSignColour{0, 0, 0};
  bool FHistoryEmpty = true;
  struct MenuState {
    std::string caption;
    bool enabled = true, visible = true;
  };
  std::map<tBlankCommand, MenuState> FMenu;
};

// The window class that registration makes the one window from.
template <typename Form>
class TFormClassOf : public tFormClass {
 public:
  tFormInstance* CreateForm() const override { return new Form(); }
};
