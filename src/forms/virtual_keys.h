// The workstation's key codes (the Windows virtual-key codes) and shift state for Qt's key
// events: what the module offers the host with HCM_GLOBAL_KEY.
#pragma once

#include <QKeyEvent>
#include <cstdint>

// The code of the key pressed, whatever its shift state typed (Shift+1 is '1', keypad 5 is
// 101, F1 is 112), or 0 for a key the workstation has no code for.
uint16_t VirtualKeyOf(const QKeyEvent& key);
// 1 Shift, 2 Alt, 4 Ctrl.
int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers);
