// The host's messages to the module's one blank window, and the class message of the same
// code group that describes stored data.
#include "blank/form_messages.h"

#include <stdexcept>

#include "blank/object_messages.h"
#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "boundary/registration.h"
#include "boundary/result_codes.h"

namespace {
constexpr uint32_t kShowMinimum = 21, kOriginMinimum = 17;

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
      if (!CheckBlock(block, kShowMinimum, rc)) return false;
      const auto length = BlockGet<int32_t>(block, 13);
      const auto offset = BlockGet<int32_t>(block, 17);
      const uint8_t* data = nullptr;
      if (length > 0 && offset > 0) {
        if (!DataAreaInside(block, length, offset)) {
          *rc = PTE_BLOCK_TOO_SMALL;
          return false;
        }
        data = static_cast<const uint8_t*>(block) + offset;
      }
      return WithWindow(rc, PTE_FORM_SHOW_FAILED, [&](tFormInstance& form) {
        form.ShowStored(data, data ? length : 0);
        BlockPut<uint32_t>(block, 9, form.WindowHandle());
      });
    }
    case PTM_FORM_HIDE:
      return WithWindow(rc, PTE_FORM_HIDE_FAILED, [](tFormInstance& form) { form.Hide(); });
    case PTM_FORM_GET_ORIGIN: {
      if (!CheckBlock(block, kOriginMinimum, rc)) return false;
      return WithWindow(rc, PTE_EXCEPTION, [&](tFormInstance& form) {
        int32_t x = 0, y = 0;
        form.GetOrigin(x, y);
        BlockPut<int32_t>(block, 9, x);
        BlockPut<int32_t>(block, 13, y);
      });
    }
    default:
      return DispatchDescribeData(handle, code, block, rc);
  }
}
