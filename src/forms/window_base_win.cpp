// The windows' common ground on Win32: the classes of the top-level windows and the panels,
// the controls subclassed to tell their focus and to pass their notifications on, colours,
// and the thread's keyboard hook that shows every key to the module's window it is for before
// the window's control gets it (the host's message loop does not ask the module's windows,
// as a dialog manager would).
#include "forms/window_base_win.h"

#include <commctrl.h>

#include <vector>

#include "forms/form_text_win.h"
#include "forms/module_application_win.h"
#include "support/fpu_state.h"

namespace {
constexpr wchar_t kTopLevelClass[] = L"PtServiceExWindow";
constexpr wchar_t kPanelClass[] = L"PtServiceExPanel";
constexpr UINT_PTR kSubclassId = 0x5054;  // "PT"

// The module's windows by their top-level handle, for the keyboard hook.
std::map<HWND, Win32Window*>& windows() {
  static std::map<HWND, Win32Window*> all;
  return all;
}
HHOOK keyHook = nullptr;

bool& classesRegistered() {
  static bool registered = false;
  return registered;
}

void registerClasses() {
  static bool registered = false;
  if (registered) return;
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  LoadLibraryW(L"riched20.dll");
  registered = true;
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR;
}

uint32_t keyOf(const Rgb& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }
}  // namespace

HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
  return module;
}

void RunGuarded(const std::function<void()>& f) noexcept {
  tModuleFpuScope fpu;
  try {
    f();
  } catch (...) {
  }
}

Win32Window::~Win32Window() {
  if (FHwnd) {
    windows().erase(FHwnd);
    SetWindowLongPtrW(FHwnd, GWLP_USERDATA, 0);
    DestroyWindow(FHwnd);
  }
  if (windows().empty() && keyHook) {
    UnhookWindowsHookEx(keyHook);
    keyHook = nullptr;
  }
  for (const auto& [colour, brush] : FBrushes) DeleteObject(brush);
}

HWND Win32Window::CreateTopLevel(const std::string& name, DWORD style, DWORD exStyle, int width,
                                 int height, HWND owner) {
  registerClasses();
  if (!classesRegistered()) {
    WNDCLASSEXW top{};
    top.cbSize = sizeof(top);
    // A top-level window and a panel are one procedure: a panel paints its colour and passes
    // what its controls tell it to the window's handler.
    top.lpfnWndProc = WindowProcedure;
    top.hInstance = ModuleInstance();
    top.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    top.lpszClassName = kTopLevelClass;
    RegisterClassExW(&top);
    WNDCLASSEXW panel = top;
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);
    classesRegistered() = true;
  }
  // The window is its own from its first message on.
  FHwnd = CreateWindowExW(exStyle, kTopLevelClass, WideOf(name).c_str(), style, 0, 0, width, height,
                          owner, nullptr, ModuleInstance(), this);
  if (!FHwnd) throw std::runtime_error("the window could not be made");
  FControls.Add(FHwnd, name, ControlKind::Window);
  windows()[FHwnd] = this;
  if (!keyHook) keyHook = SetWindowsHookExW(WH_GETMESSAGE, KeyHook, nullptr, GetCurrentThreadId());
  return FHwnd;
}

HWND Win32Window::CreateControl(HWND parent, const wchar_t* className, DWORD style,
                                const std::string& name, ControlKind kind, const RECT& place,
                                const std::string& text, DWORD exStyle) {
  HWND hwnd = CreateWindowExW(exStyle, className, WideOf(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent, reinterpret_cast<HMENU>(INT_PTR(FNextId++)),
                              ModuleInstance(), nullptr);
  if (!hwnd) throw std::runtime_error("a control could not be made");
  FControls.Add(hwnd, name, kind);
  SetWindowSubclass(hwnd, ControlProcedure, kSubclassId, DWORD_PTR(this));
  return hwnd;
}

HWND Win32Window::CreatePanel(HWND parent, const std::string& name, const RECT& place,
                              std::optional<Rgb> colour, ControlKind kind) {
  HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, WideOf(name).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent, nullptr,
                              ModuleInstance(), this);
  if (!hwnd) throw std::runtime_error("a panel could not be made");
  FControls.Add(hwnd, name, kind).background = colour;
  return hwnd;
}

HBRUSH Win32Window::BrushOf(const Rgb& colour) {
  HBRUSH& brush = FBrushes[keyOf(colour)];
  if (!brush) brush = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
  return brush;
}

Rgb Win32Window::BackgroundOf(HWND hwnd) {
  for (HWND h = hwnd; h; h = GetParent(h)) {
    if (const Win32Control* c = FControls.Find(h); c && c->background) return *c->background;
    if (h == FHwnd) break;
  }
  return {240, 240, 240};
}

bool Win32Window::HandleMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool Win32Window::HandleControlMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Win32Window::CommonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND: {
      // A panel shows its colour, or the colour of what it lies on.
      const Win32Control* c = FControls.Find(hwnd);
      if (!c || (!c->background && c->kind != ControlKind::Container && c->kind != ControlKind::Pages))
        return false;
      RECT area;
      GetClientRect(hwnd, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area, BrushOf(BackgroundOf(hwnd)));
      result = 1;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HWND control = reinterpret_cast<HWND>(lParam);
      const Win32Control* c = FControls.Find(control);
      if (!c) return false;
      const bool field = c->kind == ControlKind::Edit || c->kind == ControlKind::Memo ||
                         c->kind == ControlKind::ListBox || c->kind == ControlKind::CheckList;
      const Rgb ground = c->background ? *c->background : field ? Rgb{255, 255, 255} : BackgroundOf(GetParent(control));
      const Rgb text = IsWindowEnabled(control) ? c->textColour : Rgb{96, 96, 96};
      SetTextColor(dc, RGB(text.red, text.green, text.blue));
      SetBkColor(dc, RGB(ground.red, ground.green, ground.blue));
      if (!c->background && !field) SetBkMode(dc, TRANSPARENT);
      result = reinterpret_cast<LRESULT>(BrushOf(ground));
      return true;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  bool handled = false;
  RunGuarded([&] {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    if (message == WM_NCDESTROY) RemovePropW(hwnd, kComponentNameProperty);
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return;
    handled = self->HandleMessage(hwnd, message, wParam, lParam, result) ||
              self->CommonMessage(hwnd, message, wParam, lParam, result);
  });
  return handled ? result : DefWindowProcW(hwnd, message, wParam, lParam);
}


// Every control tells the window when it gets or loses the focus; a control that holds others
// (a group box) passes their notifications on as a panel does.
LRESULT CALLBACK Win32Window::ControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR, DWORD_PTR data) {
  LRESULT result = 0;
  bool handled = false;
  RunGuarded([&] {
    auto* self = reinterpret_cast<Win32Window*>(data);
    if (message == WM_SETFOCUS) self->FControls.FocusMoved(hwnd);
    handled = self->HandleControlMessage(hwnd, message, wParam, lParam, result);
    if (!handled && (message == WM_COMMAND || message == WM_NOTIFY || message == WM_DRAWITEM ||
                     (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)))
      handled = self->HandleMessage(hwnd, message, wParam, lParam, result) ||
                self->CommonMessage(hwnd, message, wParam, lParam, result);
  });
  if (message == WM_NCDESTROY) {
    RemovePropW(hwnd, kComponentNameProperty);
    RemoveWindowSubclass(hwnd, ControlProcedure, kSubclassId);
  }
  return handled ? result : DefSubclassProc(hwnd, message, wParam, lParam);
}

// Sees every message the thread's loop takes, the host's or the module's own: a key for one
// of the module's windows goes to that window first, and one it consumed goes on as nothing.
LRESULT CALLBACK Win32Window::KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (msg && isKeyMessage(msg->message) && msg->hwnd) {
      RunGuarded([msg] {
        auto it = windows().find(GetAncestor(msg->hwnd, GA_ROOT));
        if (it != windows().end() && it->second->PreviewKeyMessage(*msg)) msg->message = WM_NULL;
      });
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void UnregisterModuleWindowClasses() {
  UnregisterClassW(kTopLevelClass, ModuleInstance());
  UnregisterClassW(kPanelClass, ModuleInstance());
  classesRegistered() = false;
}
