// The key codes of the host's key messages that the host itself presses in the module's
// window, as the operator would: the blank menu's keys.
#pragma once

#include <cstdint>

constexpr uint16_t kKeyPageUp = 33;  // execute the order
constexpr uint16_t kKeyEnd = 35;     // archive it
constexpr uint16_t kKeyDelete = 46;  // annul it
