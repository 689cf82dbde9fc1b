// The host's key codes and shift states (as HCM_GLOBAL_KEY carries them) as Qt key sequences:
// the keys the module offers the host, matched with the workstation's shortcuts, and the keys
// the host presses in the module's windows.
#pragma once

#include <QKeySequence>
#include <cstdint>

// An empty sequence for a key code the workstation has no key for. Shift state bits:
// 1 Shift, 2 Alt, 4 Ctrl; the mouse bits do not make a key.
QKeySequence KeySequenceOfHostKey(uint16_t code, int32_t shift);
