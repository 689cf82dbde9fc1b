// KeyPress: a key as the windows' behaviour sees it, in the workstation's terms: the key's
// code (the Windows virtual-key code, the one HCM_GLOBAL_KEY offers the host), the shift state
// beside it, and for an Alt accelerator the character the key types.
#pragma once

#include <cstdint>

namespace vk {
inline constexpr uint16_t kBackspace = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17,
                          kAlt = 18, kPause = 19, kEscape = 27, kSpace = 32, kPageUp = 33,
                          kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                          kRight = 39, kDown = 40, kInsert = 45, kDelete = 46, kApps = 93,
                          kF1 = 112, kF24 = 135;
}  // namespace vk

// The shift state's bits, as HCM_GLOBAL_KEY carries them.
inline constexpr int32_t kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;

struct KeyPress {
  uint16_t code = 0;   // 0: a key the workstation has no code for
  int32_t shift = 0;   // kShiftBit | kAltBit | kCtrlBit
  char character = 0;  // Windows-1251, upper case; 0 when the key types none

  bool Shift() const { return (shift & kShiftBit) != 0; }
  bool Alt() const { return (shift & kAltBit) != 0; }
  bool Ctrl() const { return (shift & kCtrlBit) != 0; }
  bool FunctionKey() const { return code >= vk::kF1 && code <= vk::kF24; }
};
