// DefaultMessageHandler: receives every host message, checks the block's header and
// hands the message to the dispatcher of its code group.
#pragma once

#include <cstdint>

#include "protocol/pt_api.h"

// A dispatcher gets the message and a pointer to its result code; it returns the result.
using tDispatcher = bool (*)(tPTHandle handle, uint32_t code, void* block, int32_t* rc);

// The dispatchers of the three code groups. Each answers PTE_NOT_HANDLED until the
// layer that handles its group installs itself.
struct tMessageDispatchers {
  tDispatcher Object;  // codes below 0x10000
  tDispatcher Blank;   // 0x30000 to 0x3FFFF
  tDispatcher Form;    // 0x50000 to 0x5FFFF
};
extern tMessageDispatchers MessageDispatchers;

bool DispatchNotHandled(tPTHandle handle, uint32_t code, void* block, int32_t* rc);

bool DefaultMessageHandler(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);
