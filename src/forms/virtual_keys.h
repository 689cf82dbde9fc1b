// The workstation's key codes (the Windows virtual-key codes) and shift state for Qt's key
// events: what the module offers the host with HCM_GLOBAL_KEY.
#pragma once

#include <QKeyEvent>
#include <cstdint>

#include "forms/key_press.h"

// The code of the key pressed, whatever its shift state typed (Shift+1 is '1', keypad 5 is
// 101, F1 is 112), or 0 for a key the workstation has no code for.
uint16_t VirtualKeyOf(const QKeyEvent& key);
// 1 Shift, 2 Alt, 4 Ctrl.
int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers);
// The key press as the windows' behaviour takes it: the code, the shift state (Backtab counts
// as Shift+Tab) and, for an Alt accelerator, the character, upper case in Windows-1251.
KeyPress KeyPressOf(const QKeyEvent& key);
