// Win32Window: what every window of the module has on Win32: its top-level window and its
// controls made and registered by name, panels that paint their colour, the controls'
// notifications and colours brought to one handler, and the keyboard before the controls see
// it. Every window procedure, subclass procedure and hook here runs under the module's
// floating-point state and lets no exception out into user32's frames.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "forms/form_controls_win.h"

class Win32Window {
 public:
  Win32Window() = default;
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND Hwnd() const { return FHwnd; }
  Win32FormControls& Table() { return FControls; }

 protected:
  // The top-level window, registered in the table as the window under its component name.
  HWND CreateTopLevel(const std::string& name, DWORD style, DWORD exStyle, int width, int height,
                      HWND owner);
  // A control of a system class (EDIT, STATIC, BUTTON, LISTBOX, SysTabControl32, RichEdit)
  // under parent, registered and subclassed; place in the parent's client pixels.
  HWND CreateControl(HWND parent, const wchar_t* className, DWORD style, const std::string& name,
                     ControlKind kind, const RECT& place, const std::string& text = {},
                     DWORD exStyle = 0);
  // A panel: a child window that paints its colour and passes its controls' notifications on.
  HWND CreatePanel(HWND parent, const std::string& name, const RECT& place,
                   std::optional<Rgb> colour, ControlKind kind = ControlKind::Container);

  // The window's own messages, its panels' and its controls' notifications (hwnd says whose);
  // true when handled, with the result.
  virtual bool HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // A message to one of the window's controls before the control's own procedure; true when
  // handled.
  virtual bool HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result);
  // A key message for the window or one of its controls before it is dispatched; true consumes
  // it (it is dispatched as nothing).
  virtual bool PreviewKeyMessage(const MSG& message) { (void)message; return false; }

  // The brush of a colour, made once for the window.
  HBRUSH BrushOf(const Rgb& colour);
  // The colour behind a control: the nearest background up its parents.
  Rgb BackgroundOf(HWND hwnd);

  HWND FHwnd = nullptr;
  Win32FormControls FControls;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam);
  // Colours and notifications that every window handles alike.
  bool CommonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  std::map<uint32_t, HBRUSH> FBrushes;
  int FNextId = 100;
};

// The module's instance, for the window classes.
HINSTANCE ModuleInstance();

// Runs f as a way into the module: the module's floating-point state, and no exception out.
void RunGuarded(const std::function<void()>& f) noexcept;
