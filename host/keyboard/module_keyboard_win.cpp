// Keys into the DLL's windows: a key goes as key messages to the control that has the focus in
// the module's window and is taken from the thread's queue there, as an operator's key would be
// (the module's keyboard hook shows it to the window first); the shift state is the thread's
// keyboard state while the key is taken. Windows draws its windows wherever the system puts
// them; under wine's null display that is memory.
#include <windows.h>

#include <cstring>

#include "module_keyboard.h"

PtHost::Keyboard ModuleWindowKeyboard() {
  return [](uint32_t window, uint16_t key, int32_t shift) {
    HWND shown = reinterpret_cast<HWND>(uintptr_t(window));
    if (window == 0 || !IsWindow(shown) || !IsWindowVisible(shown) || key == 0 || key > 0xFE) return false;
    HWND target = GetFocus();
    if (!target || (target != shown && !IsChild(shown, target))) target = shown;
    BYTE saved[256], held[256];
    GetKeyboardState(saved);
    std::memcpy(held, saved, sizeof(held));
    const bool alt = shift & 2;
    held[VK_SHIFT] = (shift & 1) ? 0x80 : 0;
    held[VK_MENU] = alt ? 0x80 : 0;
    held[VK_CONTROL] = (shift & 4) ? 0x80 : 0;
    held[key] = 0x80;
    SetKeyboardState(held);
    const LPARAM scan = LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, scan | 1 | (alt ? 1 << 29 : 0));
    // The key may open the module's own modal window, whose loop takes the rest.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    held[key] = 0;
    SetKeyboardState(held);
    if (IsWindow(target)) PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, scan | 1 | (3u << 30));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    SetKeyboardState(saved);
    return true;
  };
}

PtHost::Keyboard OffScreenModuleWindows() { return ModuleWindowKeyboard(); }
