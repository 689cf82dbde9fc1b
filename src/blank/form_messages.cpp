// The host's messages to the module's one blank window, and the class message of the same
// code group that describes stored data.
#include "blank/form_messages.h"

#include <stdexcept>

#include "blank/object_messages.h"
#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"

namespace {
// Show: the window answered, and the stored data to show, if any.
using ShowBlock = tPTValueAndAreaBlock;
// The origin: x and y answered.
using OriginBlock = tPTTwoValuesBlock;

// Runs step with the window; a missing window or an error gives failure.
template <typename Step>
bool WithWindow(int32_t* rc, int32_t failure, Step step) {
  try {
    if (!Registration.Form) throw std::runtime_error("no blank window");
    step(*Registration.Form);
    *rc = PTE_OK;
    return true;
  } catch (...) {
    *rc = failure;
    return false;
  }
}
}  // namespace

bool DispatchFormMessage(tPTHandle handle, uint32_t code, void* block, int32_t* rc) {
  *rc = PTE_NOT_HANDLED;
  switch (code) {
    case PTM_FORM_SHOW: {
      if (!CheckBlock(block, sizeof(ShowBlock), rc)) return false;
      const uint8_t* data = nullptr;
      int32_t length = 0;
      if (!OptionalDataArea(block, offsetof(ShowBlock, area), &data, &length)) {
        *rc = PTE_BLOCK_TOO_SMALL;
        return false;
      }
      return WithWindow(rc, PTE_FORM_SHOW_FAILED, [&](tFormInstance& form) {
        form.ShowStored(data, length);
        BlockPut<uint32_t>(block, offsetof(ShowBlock, value), form.WindowHandle());
      });
    }
    case PTM_FORM_HIDE:
      return WithWindow(rc, PTE_FORM_HIDE_FAILED, [](tFormInstance& form) { form.Hide(); });
    case PTM_FORM_GET_ORIGIN: {
      if (!CheckBlock(block, sizeof(OriginBlock), rc)) return false;
      return WithWindow(rc, PTE_EXCEPTION, [&](tFormInstance& form) {
        int32_t x = 0, y = 0;
        form.GetOrigin(x, y);
        BlockPut<int32_t>(block, offsetof(OriginBlock, first), x);
        BlockPut<int32_t>(block, offsetof(OriginBlock, second), y);
      });
    }
    default:
      return DispatchDescribeData(handle, code, block, rc);
  }
}
