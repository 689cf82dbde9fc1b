// Win32FormControls: the controls of one Win32 window as the windows' behaviour reaches them.
// A control is its window handle; since Win32 controls have no names, the table here keeps
// each one's component name (the translation file's), kind and the state that user32 does
// not hold (a label's focus control, a page control's pages, a check list's ticks, a memo's
// wishes, the look, the font, the spoken name). The focus order is the order the controls
// were made in, as the controls' z-order is.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/form_controls.h"

struct Win32Control {
  HWND hwnd = nullptr;
  std::string name;
  ControlKind kind = ControlKind::Other;
  bool tabStop = false;
  bool acceptsFocus = false;
  bool wantsTab = false, wantsEnter = false;  // a memo's
  HWND focusControl = nullptr;                // a label's
  HWND pages = nullptr;                       // the page control a tab strip turns
  std::vector<HWND> pageList;                 // a page control's pages
  int currentPage = 0;
  std::vector<bool> checks;                   // a check list's ticks
  // The look: text colour, and the background (none: the parent's shows through).
  Rgb textColour{0, 0, 0};
  std::optional<Rgb> background;
  FontSpec font;
  HFONT hfont = nullptr;
  std::string spokenName, spokenDescription;
};

inline ControlRef RefOf(HWND hwnd) { return ControlRef(hwnd); }

// Every control of the module's windows carries its component name as this window property
// (a Windows-1251 text the module keeps while the control lives), so that a host's tools and
// the tests reach a control as the translation file does.
inline constexpr wchar_t kComponentNameProperty[] = L"PtComponentName";
// The component name of a control of the module's windows, "" for any other window.
std::string ComponentNameOf(HWND hwnd);
inline HWND HwndOf(ControlRef c) { return static_cast<HWND>(const_cast<void*>(c.Address())); }

class Win32FormControls : public FormControls {
 public:
  ~Win32FormControls() override;

  // Registers a control of the window (the window itself first).
  Win32Control& Add(HWND hwnd, const std::string& name, ControlKind kind);
  Win32Control* Find(HWND hwnd) const;
  Win32Control& Get(const std::string& name) const;
  HWND Window() const { return FWindow; }
  // The registered control that hwnd is or lies in (an edit's inner parts belong to it).
  HWND OwnControl(HWND hwnd) const;
  // The focus moved to a control of the window (the view hears it from the control).
  void FocusMoved(HWND hwnd);
  // Puts the named controls in this order in the focus order, where the first of them was.
  void SetTabOrder(const std::vector<HWND>& controls);
  // A font of the table's own for a spec, made once.
  HFONT FontFor(const FontSpec& font, int charSet);
  int charSet = 1;

  ControlKind Kind(ControlRef c) const override;
  std::string Name(ControlRef c) const override;
  std::vector<ControlRef> Children(ControlRef parent) const override;
  bool Contains(ControlRef area, ControlRef c) const override;
  std::vector<ControlRef> FocusOrder() const override;
  bool IsTabStop(ControlRef c) const override;
  bool AcceptsFocus(ControlRef c) const override;
  bool IsEnabled(ControlRef c) const override;
  void SetEnabled(ControlRef c, bool enabled) override;
  bool IsVisible(ControlRef c) const override;
  bool IsHidden(ControlRef c) const override;
  void SetVisible(ControlRef c, bool visible) override;
  bool IsReadOnly(ControlRef c) const override;
  bool MemoWants(ControlRef c, bool tab) const override;
  std::string Text(ControlRef c) const override;
  void SetText(ControlRef c, std::string_view text) override;
  bool IsModified(ControlRef c) const override;
  void SetModified(ControlRef c, bool modified) override;
  void PlaceCaret(ControlRef c, size_t position) override;
  ControlRef Focused() const override;
  void Focus(ControlRef c, FocusReason reason) override;
  std::vector<std::string> Items(ControlRef c) const override;
  void SetItems(ControlRef c, const std::vector<std::string>& items) override;
  int ItemIndex(ControlRef c) const override;
  void SetItemIndex(ControlRef c, int index) override;
  bool IsChecked(ControlRef c, int index) const override;
  void SetChecked(ControlRef c, int index, bool checked) override;
  ControlRef FocusControlOf(ControlRef label) const override;
  void Press(ControlRef c) override;
  ScreenArea ScreenRect(ControlRef c) const override;
  void SetSpokenName(ControlRef c, std::string_view name) override;
  void SetSpokenDescription(ControlRef c, std::string_view description) override;
  FontSpec Font(ControlRef c) const override;
  void SetFont(ControlRef c, const FontSpec& font) override;

 private:
  // The focus leaves a control that can no longer hold it for the next that can, as a
  // toolkit's would; user32 would leave it nowhere.
  void MoveFocusOnIfLost();
  void ShowPage(Win32Control& pages, int index);

  std::map<HWND, std::unique_ptr<Win32Control>> FControls;
  std::vector<HWND> FOrder;
  HWND FWindow = nullptr;
  HWND FFocused = nullptr;
  std::map<std::pair<std::string, int>, HFONT> FFonts;
};
