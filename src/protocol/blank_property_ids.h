// The blank's property ids (PTM_BLANK_GET_PROPERTY / PTM_BLANK_SET_PROPERTY): each id once,
// with whether the host may read it and write it, and what it holds.
#pragma once

#include <cstdint>

// X(name, id, readable, writable, value)
#define PT_BLANK_PROPERTIES(X)                                                   \
  X(BP_PROC_TIME, 2, true, false, "the time the order was processed (double)")   \
  X(BP_ATTRIBUTES, 3, true, false, "the blank's attributes")                     \
  X(BP_TALK_SECONDS, 4, true, true, "the talk's seconds")                        \
  X(BP_TALK_LIMIT, 5, true, false, "the talk's limit in seconds")                \
  X(BP_SHOWN, 6, true, false, "1 while the blank is shown in its window")        \
  X(BP_CALL_LETTERS, 7, true, false, "the letters of the attached calls (text)") \
  X(BP_TAG1, 8, true, true, "the host's tag 1")                                  \
  X(BP_TAG2, 9, true, true, "the host's tag 2")                                  \
  X(BP_SESSION, 10, false, true, "the handle of the operator session")           \
  X(BP_TEXT11, 11, true, false, "property text 11")                              \
  X(BP_DEST_PHONES, 12, true, false, "the called phones (text)")                 \
  X(BP_AMOUNT, 13, true, false, "the order's amount in roubles (double)")        \
  X(BP_STATUS, 14, true, false, "the blank's status")                            \
  X(BP_ORDERED_DURATION, 15, true, false, "the ordered duration")                \
  X(BP_EXEC_TIME, 16, true, false, "the time of execution (double)")             \
  X(BP_CALL_PARAM, 17, true, true, "a party's call parameter and its letter")    \
  X(BP_CALL_PARAM2, 18, true, false, "a party's second call parameter and letter")

#define PT_BLANK_PROPERTY_ENUMERATOR(name, id, readable, writable, value) name = id,
enum tBlankPropertyId : int32_t { PT_BLANK_PROPERTIES(PT_BLANK_PROPERTY_ENUMERATOR) };
#undef PT_BLANK_PROPERTY_ENUMERATOR

constexpr bool BlankPropertyWritable(int32_t id) {
#define PT_BLANK_PROPERTY_WRITABLE(name, value, readable, writable, meaning) \
  if (id == value) return writable;
  PT_BLANK_PROPERTIES(PT_BLANK_PROPERTY_WRITABLE)
#undef PT_BLANK_PROPERTY_WRITABLE
  return false;
}
