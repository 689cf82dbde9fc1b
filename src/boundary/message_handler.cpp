// Header check and dispatch of host messages by code group.
#include "boundary/message_handler.h"

#include "protocol/param_block.h"
#include "protocol/result_codes.h"

bool DispatchNotHandled(tPTHandle, uint32_t, void*, int32_t* rc) {
  SetResultCode(rc, PTE_NOT_HANDLED);
  return false;
}

tMessageDispatchers MessageDispatchers{DispatchNotHandled, DispatchNotHandled, DispatchNotHandled};

namespace {
tDispatcher DispatcherFor(uint32_t code) {
  if (code < 0x10000) return MessageDispatchers.Object;
  if (code >= 0x30000 && code <= 0x3FFFF) return MessageDispatchers.Blank;
  if (code >= 0x50000 && code <= 0x5FFFF) return MessageDispatchers.Form;
  return nullptr;
}
}  // namespace

bool DefaultMessageHandler(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
  int32_t rc = PTE_OK;
  bool result = false;
  // A nil block goes on: some messages need none. A short header leaves the block untouched.
  if (block && !CheckBlock(block, kBlockHeaderSize, &rc)) {
    SetResultCode(errOut, rc);
    return false;
  }
  try {
    rc = PTE_NOT_HANDLED;
    if (tDispatcher dispatch = DispatcherFor(code)) result = dispatch(handle, code, block, &rc);
    SetBlockResult(block, rc, result);
  } catch (...) {
    rc = PTE_ERROR;
    result = false;
    try {
      SetBlockResult(block, rc, result);
    } catch (...) {
    }
  }
  SetResultCode(errOut, rc);
  return result;
}
