// PtModule: a payment-type module loaded by the host. It resolves the three entry
// points and calls them as the workstation does.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "protocol/pt_api.h"

class PtModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PtModule {
 public:
  using InitializeFn = decltype(&PT_Initialize);
  using FinalizeFn = decltype(&PT_Finalize);
  using ProcessMessageFn = decltype(&PT_ProcessMessage);

  // Loads the module file and resolves its entry points; PtModuleError when either fails.
  explicit PtModule(const std::string& path);
  // A module linked into the program: its entry points as they are, nothing to unload.
  struct EntryPoints {
    InitializeFn initialize;
    FinalizeFn finalize;
    ProcessMessageFn processMessage;
  };
  PtModule(const std::string& name, EntryPoints entryPoints);
  // Finalizes the module if it is still initialized, then unloads it.
  ~PtModule();
  PtModule(const PtModule&) = delete;
  PtModule& operator=(const PtModule&) = delete;

  struct InitResult {
    int32_t result = 0;
    int32_t errOut = -1;
    int32_t typeId = 0;
    std::string typeName;
  };
  InitResult Initialize(uint32_t hostWindow, tHostCallback callback);
  int32_t Finalize(int32_t* errOut);
  int32_t ProcessMessage(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);

  // The raw entry points, for callers that pass what a careless host would.
  InitializeFn initialize = nullptr;
  FinalizeFn finalize = nullptr;
  ProcessMessageFn processMessage = nullptr;

  const std::string& Path() const { return FPath; }

  // Runs with each library that a PtModule loads, before its entry points are resolved: on
  // Windows the host's clock points the module's reading of the local time at itself.
  using LoadedHook = void (*)(void* library);
  static void SetLoadedHook(LoadedHook hook);

 private:
  std::string FPath;
  void* FLibrary = nullptr;
  bool FInitialized = false;
};
