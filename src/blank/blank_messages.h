// The host's blank messages (0x30000 to 0x3FFFF): each names a blank by its handle and
// calls one of its operations, translating the block's fields both ways.
#pragma once

#include <cstdint>

#include "protocol/pt_api.h"

bool DispatchBlankMessage(tPTHandle handle, uint32_t code, void* block, int32_t* rc);
