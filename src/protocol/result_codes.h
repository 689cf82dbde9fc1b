// Result codes that every host message and every call-out reports, in the block's
// errorCode and through errOut. 0 is success; each code has one meaning. The table below is
// the one place a code is written: it makes the enumeration and the names a trace prints.
#pragma once

#include <cstdint>
#include <string>

// X(name, value, meaning)
#define PT_RESULT_CODES(X)                                                           \
  X(PTE_OK, 0, "success")                                                            \
  X(PTE_EXCEPTION, 1, "an error escaped an entry point or a call-out")               \
  X(PTE_ERROR, 2, "general failure, or no block where one is needed")                \
  X(PTE_NOT_HANDLED, 3, "the message code is not one the dispatcher knows")          \
  X(PTE_NO_OBJECT, 4, "the handle names no object, or no blank class is registered") \
  X(PTE_UNKNOWN_FIELD, 6, "unknown blank property id")                               \
  X(PTE_BLOCK_TOO_SMALL, 7, "block below the message's minimum, or a bad data area") \
  X(PTE_NO_HOST, 10, "a call-out while no host callback is set")                     \
  X(PTE_FORM_SHOW_FAILED, 101, "showing the form raised an error")                   \
  X(PTE_FORM_HIDE_FAILED, 102, "hiding the form raised an error")                    \
  X(PTE_CREATE_FAILED, 201, "a blank could not be created or loaded")                \
  X(PTE_FIELD_FAILED, 601, "a fault while reading a field evaluation block")

#define PT_RESULT_CODE_ENUMERATOR(name, value, meaning) name = value,
enum tPTResultCode : int32_t { PT_RESULT_CODES(PT_RESULT_CODE_ENUMERATOR) };
#undef PT_RESULT_CODE_ENUMERATOR

// The code's name ("PTE_BLOCK_TOO_SMALL"), or nullptr for a number that is no code.
constexpr const char* ResultCodeName(int32_t code) {
#define PT_RESULT_CODE_NAME(name, value, meaning) \
  if (code == value) return #name;
  PT_RESULT_CODES(PT_RESULT_CODE_NAME)
#undef PT_RESULT_CODE_NAME
  return nullptr;
}

// How the host's trace and summaries write a result: "0" for success, a failure by
// its name, a number that is no code as the number.
inline std::string ResultCodeText(int32_t code) {
  const char* name = ResultCodeName(code);
  return code != PTE_OK && name ? name : std::to_string(code);
}
