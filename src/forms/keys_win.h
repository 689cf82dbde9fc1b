// A key message of user32 as the windows' behaviour takes it: the virtual-key code, the shift
// state as the thread's input stood when the message was taken, and for Alt the character the
// key types on the keyboard's layout, upper case in Windows-1251.
#pragma once

#include <windows.h>

#include "forms/key_press.h"

KeyPress KeyPressOfMessage(const MSG& message);
