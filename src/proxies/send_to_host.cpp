// The call-out to the host, with the call depth of the handle's object kept around it.
#include "proxies/send_to_host.h"

#include "boundary/object_manager.h"
#include "boundary/param_block.h"
#include "boundary/registration.h"
#include "boundary/result_codes.h"

namespace {
tInternalClass* ObjectOf(tPTHandle handle) {
  if (!ObjectManager) return nullptr;
  tObjectManagerItem* item = ObjectManager->FindItem(handle);
  return item ? item->Obj.get() : nullptr;
}

// The host may destroy the object, or the whole table, while it handles the call-out:
// the depth is lowered only on an object that is still the handle's entry.
void LeaveIfStillThere(tPTHandle handle, tInternalClass* obj) {
  if (obj && ObjectOf(handle) == obj) obj->LeaveHostCall();
}
}  // namespace

bool SendToHost(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
  SetResultCode(errOut, PTE_NO_HOST);
  const tHostCallback callback = Registration.HostCallback;
  if (!callback) return false;
  tInternalClass* obj = nullptr;  // set once its depth has been raised
  try {
    if (tInternalClass* found = ObjectOf(handle)) {
      found->EnterHostCall();
      obj = found;
    }
    const int32_t typeId =
        Registration.BlankClass ? Registration.BlankClass->GetPaymentTypeId() : 0;
    const int32_t answer = callback(typeId, handle, code, block, errOut);
    LeaveIfStillThere(handle, obj);
    return (answer & 0xFF) != 0;
  } catch (...) {
    try {
      LeaveIfStillThere(handle, obj);
    } catch (...) {
    }
    SetResultCode(errOut, PTE_EXCEPTION);
    return false;
  }
}
