// The host's object and class messages (codes below 0x10000, and the stored-blank
// description 0x50004): creating and destroying blanks and proxies, template field
// values, and the class's template ids, field help, parameter and data description.
#pragma once

#include <cstdint>

#include "protocol/pt_api.h"

class tRMTBlank;

// Makes and registers a blank of the registered class for the host; nil when the class
// cannot make one, the id is -1, or the data does not load. Errors pass to the caller.
tRMTBlank* CreateBlank(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId,
                       const uint8_t* data, int32_t dataLength);

bool DispatchObjectMessage(tPTHandle handle, uint32_t code, void* block, int32_t* rc);
// Answers PTM_CLASS_DESCRIBE_DATA; every other code is left to the window's dispatcher.
bool DispatchDescribeData(tPTHandle handle, uint32_t code, void* block, int32_t* rc);
