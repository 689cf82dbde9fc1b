// What the test module's blank tells the host about the operations the blank messages
// reached: PTM_BLANK_GET_PROPERTY of kSeenOperations answers them as text, oldest first,
// "; " between them, and forgets them. Each is the operation's name and what it was given:
// a call by its handle in hex ("CallChanged 0x7001 5"), a letter as the letter, numbers in
// decimal, the values of an array in brackets.
#pragma once

#include <cstdint>

// No property of the blank model has this id.
constexpr int32_t kSeenOperations = 9001;
