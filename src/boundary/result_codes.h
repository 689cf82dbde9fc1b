// Result codes that every host message and every call-out reports, in the block's
// errorCode and through errOut. 0 is success; each code has one meaning.
#pragma once

#include <cstdint>

enum tPTResultCode : int32_t {
  PTE_OK = 0,                  // success
  PTE_EXCEPTION = 1,           // an error escaped an entry point or a call-out
  PTE_ERROR = 2,               // general failure, or no block where one is needed
  PTE_NOT_HANDLED = 3,         // the message code is not one the dispatcher knows
  PTE_NO_OBJECT = 4,           // the handle names no object, or no blank class is registered
  PTE_UNKNOWN_FIELD = 6,       // unknown blank property id
  PTE_BLOCK_TOO_SMALL = 7,     // block below the message's minimum, or a bad data area
  PTE_NO_HOST = 10,            // a call-out while no host callback is set
  PTE_FORM_SHOW_FAILED = 101,  // showing the form raised an error
  PTE_FORM_HIDE_FAILED = 102,  // hiding the form raised an error
  PTE_CREATE_FAILED = 201,     // a blank could not be created or loaded
  PTE_FIELD_FAILED = 601,      // a fault while reading a field evaluation block
};
