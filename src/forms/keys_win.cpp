#include "forms/keys_win.h"

#include "support/text.h"

KeyPress KeyPressOfMessage(const MSG& message) {
  KeyPress press;
  press.code = uint16_t(message.wParam & 0xFF);
  if (GetKeyState(VK_SHIFT) < 0) press.shift |= kShiftBit;
  if (GetKeyState(VK_CONTROL) < 0) press.shift |= kCtrlBit;
  if (GetKeyState(VK_MENU) < 0 || message.message == WM_SYSKEYDOWN) press.shift |= kAltBit;
  // F10 comes as a system key without Alt.
  if (message.message == WM_SYSKEYDOWN && press.code == VK_F10 && GetKeyState(VK_MENU) >= 0)
    press.shift &= ~kAltBit;
  if (press.Alt()) {
    const UINT ch = MapVirtualKeyW(press.code, MAPVK_VK_TO_CHAR) & 0xFFFF;
    if (ch >= 0x20) {
      const char byte = Cp1251FromUnicode(char32_t(ch));
      if (byte != '?' || ch == '?') press.character = UpperChar(byte);
    }
  }
  return press;
}
