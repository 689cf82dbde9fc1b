// SendToHost: the one way the module asks or tells the host something, through the host
// callback that PT_Initialize received.
#pragma once

#include <cstdint>

#include "boundary/pt_api.h"

class tInternalClass;

// Passes (handle, code, block) to the host callback and returns whether the host carried
// the message out; answer fields of the block are valid only then. errOut gets
// PTE_NO_HOST with no callback, PTE_EXCEPTION when the callback raised, otherwise what the
// host left there. While the call runs, the handle's object counts it in FCallDepth, and a
// reentrant scope is open (an object the host destroys meanwhile is freed only when the
// module's outermost code returns). Nothing the callback raises leaves this function.
bool SendToHost(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);

// The same for a message about obj, whose handle in the message is obj's FHandle (a
// blank's is the host's record handle, not its key in the table, so the table cannot find
// it by that handle). An object the host has destroyed sends nothing more: false and
// PTE_NO_OBJECT.
bool SendToHostFor(tInternalClass& obj, uint32_t code, void* block, int32_t* errOut);
