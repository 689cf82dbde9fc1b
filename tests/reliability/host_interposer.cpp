// The interposer's routing: the module's PT_Initialize gets this callback, which calls the hook.
#include "host_interposer.h"

#include <stdexcept>

#include "protocol/param_block.h"
#include "protocol/result_codes.h"

// Swaps the module's initialize entry so that the module receives Route as its callback, while the
// host's real one is kept for PassOn; both replacements are static functions without an object
// argument and find the interposer through this pointer.
HostInterposer* HostInterposer::current = nullptr;

HostInterposer::HostInterposer(PtModule& module)
    : FModule(module), FModuleInitialize(module.initialize) {
  // Thrown before anything is changed, so the interposer already in place keeps its module and its
  // hook.
  if (current) throw std::logic_error("one host interposer at a time");
  current = this;
  module.initialize = &HostInterposer::Initialize;
}

HostInterposer::~HostInterposer() {
  FModule.initialize = FModuleInitialize;
  current = nullptr;
}

int32_t HostInterposer::PassOn(tPTHandle handle, uint32_t code, void* block,
                               int32_t* errOut) const {
  // Null until the module has been initialized through Initialize below.
  if (!FHostCallback) {
    SetResultCode(errOut, PTE_NO_HOST);
    return 0;
  }
  return FHostCallback(FPaymentTypeId, handle, code, block, errOut);
}

int32_t PT_API HostInterposer::Initialize(uint32_t hostWindow, int32_t* typeIdOut,
                                          const char** typeNameOut, tHostCallback hostCallback,
                                          int32_t* errOut) {
  // Stored before the module's own initialize runs, so that a call-out made from inside it can
  // already be passed on.
  current->FHostCallback = hostCallback;
  return current->FModuleInitialize(hostWindow, typeIdOut, typeNameOut, &HostInterposer::Route,
                                    errOut);
}

int32_t PT_API HostInterposer::Route(int32_t paymentTypeId, tPTHandle handle, uint32_t code,
                                     void* block, int32_t* errOut) {
  // A module still holding Route after the interposer is destroyed gets 0 with PTE_NO_HOST.
  if (!current) {
    SetResultCode(errOut, PTE_NO_HOST);
    return 0;
  }
  // Kept for PassOn, because the hook is not given the type id.
  current->FPaymentTypeId = paymentTypeId;
  if (!current->FHook) return current->PassOn(handle, code, block, errOut);
  // A copy: the hook may replace itself while it runs.
  const Hook hook = current->FHook;
  return hook(handle, code, block, errOut);
}
