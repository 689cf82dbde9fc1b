// The keys the module offers the host (HCM_GLOBAL_KEY: the workstation's key code and shift
// state) as Qt key sequences, so that they can be matched with the workstation's shortcuts.
#pragma once

#include <QKeySequence>
#include <cstdint>

// An empty sequence for a key code the workstation has no key for. Shift state bits:
// 1 Shift, 2 Alt, 4 Ctrl; the mouse bits do not make a key.
QKeySequence KeySequenceOfHostKey(uint16_t code, int32_t shift);
