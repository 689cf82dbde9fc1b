// The call-out to the host, with the call depth of the handle's object kept around it.
#include "proxies/send_to_host.h"

#include <array>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"
#include "support/fpu_state.h"

namespace {
tInternalClass* ObjectOf(tPTHandle handle) {
  if (!ObjectManager) return nullptr;
  tObjectManagerItem* item = ObjectManager->FindItem(handle);
  // A null result does not stop the message: CallHost still sends it, just without counting it on
  // an object.
  return item ? item->Obj.get() : nullptr;
}

// obj, when given, counts the call; it stays valid for the whole call because the scope
// defers its free should the host destroy it meanwhile.
bool CallHost(tInternalClass* obj, tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
  if (code != HCM_FORM_HIDDEN && tActingScope::ForDestroyed()) {
    SetResultCode(errOut, PTE_NO_OBJECT);
    return false;
  }
  SetResultCode(errOut, PTE_NO_HOST);
  const tHostCallback callback = Registration.HostCallback;
  if (!callback) return false;
  tReentrantScope scope;
  if (obj) obj->EnterHostCall();
  try {
    const int32_t typeId =
        Registration.BlankClass ? Registration.BlankClass->GetPaymentTypeId() : 0;
    int32_t answer = 0;
    {
      // The host's code runs in the host's floating-point state, the module's after it.
      const tHostFpuScope fpu;
      answer = callback(typeId, handle, code, block, errOut);
    }
    if (obj) obj->LeaveHostCall();
    return (answer & 0xFF) != 0;
  } catch (...) {
    if (obj) obj->LeaveHostCall();
    SetResultCode(errOut, PTE_EXCEPTION);
    return false;
  }
}
}  // namespace

bool tActingScope::ForDestroyed() {
  return FInnermost && FInnermost->FObj && FInnermost->FObj->IsDestroyed();
}

bool SendToHost(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
  return CallHost(ObjectOf(handle), handle, code, block, errOut);
}

bool SendToHostFor(tInternalClass& obj, uint32_t code, void* block, int32_t* errOut) {
  if (obj.IsDestroyed()) {
    SetResultCode(errOut, PTE_NO_OBJECT);
    return false;
  }
  return CallHost(&obj, obj.Handle(), code, block, errOut);
}

namespace {
bool SendOneValue(tInternalClass* obj, uint32_t code, void* block) {
  return obj ? SendToHostFor(*obj, code, block, nullptr) : SendToHost(0, code, block, nullptr);
}
}  // namespace

std::optional<uint32_t> AskOneValue(tInternalClass* obj, uint32_t code) {
  std::array<uint8_t, kOneValueBlockSize> block{};
  SetBlockSize(block.data(), kOneValueBlockSize);
  if (!SendOneValue(obj, code, block.data())) return std::nullopt;
  // The block starts zeroed, so a host that reports success without writing a value yields 0, not
  // nullopt.
  return BlockGet<uint32_t>(block.data(), kOneValueOffset);
}

bool TellOneValue(tInternalClass* obj, uint32_t code, uint32_t value) {
  std::array<uint8_t, kOneValueBlockSize> block{};
  SetBlockSize(block.data(), kOneValueBlockSize);
  BlockPut<uint32_t>(block.data(), kOneValueOffset, value);
  return SendOneValue(obj, code, block.data());
}

std::optional<double> AskTime(tInternalClass* obj, uint32_t code) {
  std::array<uint8_t, sizeof(tPTTimeBlock)> block{};
  SetBlockSize(block.data(), uint32_t(block.size()));
  if (!SendOneValue(obj, code, block.data())) return std::nullopt;
  return BlockGet<double>(block.data(), offsetof(tPTTimeBlock, time));
}
