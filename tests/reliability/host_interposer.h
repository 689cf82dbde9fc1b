// HostInterposer: stands between a module and its PtHost. From the module's next
// PT_Initialize on, every call-out reaches a hook first, which answers it itself or passes it
// on to the host; the hook may also send the module messages of its own meanwhile, as a
// workstation may while it handles a call-out.
#pragma once

#include <cstdint>
#include <functional>

#include "protocol/pt_api.h"
#include "exchange/pt_module.h"

class HostInterposer {
 public:
  // What a call-out gets: the hook's result is the host callback's.
  using Hook = std::function<int32_t(tPTHandle handle, uint32_t code, void* block, int32_t* errOut)>;

  // Takes over the module's PT_Initialize so that the callback it stores is this one's. One
  // interposer at a time; the module must outlive it or be finalized first.
  explicit HostInterposer(PtModule& module);
  ~HostInterposer();
  HostInterposer(const HostInterposer&) = delete;
  HostInterposer& operator=(const HostInterposer&) = delete;

  // An empty hook passes everything on.
  void SetHook(Hook hook) { FHook = std::move(hook); }
  // The host's own answer to a call-out.
  int32_t PassOn(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) const;

 private:
  static int32_t PT_API Initialize(uint32_t hostWindow, int32_t* typeIdOut,
                                   const char** typeNameOut, tHostCallback hostCallback,
                                   int32_t* errOut);
  static int32_t PT_API Route(int32_t paymentTypeId, tPTHandle handle, uint32_t code, void* block,
                              int32_t* errOut);

  static HostInterposer* current;
  PtModule& FModule;
  PtModule::InitializeFn FModuleInitialize;
  tHostCallback FHostCallback = nullptr;
  int32_t FPaymentTypeId = 0;
  Hook FHook;
};
