// SendToHost: the one way the module asks or tells the host something, through the host
// callback that PT_Initialize received.
#pragma once

#include <cstdint>

#include "boundary/pt_api.h"

// Passes (handle, code, block) to the host callback and returns whether the host carried
// the message out; answer fields of the block are valid only then. errOut gets
// PTE_NO_HOST with no callback, PTE_EXCEPTION when the callback raised, otherwise what the
// host left there. While the call runs, the handle's object counts it in FCallDepth.
// Nothing the callback raises leaves this function.
bool SendToHost(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);
