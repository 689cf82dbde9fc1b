// Loading a module (dlopen, LoadLibrary) and calling its entry points.
#include "exchange/pt_module.h"

#include "support/dynamic_library.h"

namespace {
// One hook serves the whole program; null means none is set.
PtModule::LoadedHook loadedHook = nullptr;

void* Resolve(void* library, const char* name, const std::string& path) {
  void* symbol = DynamicLibraryEntry(library, name);
  if (!symbol) throw PtModuleError(path + ": no entry point " + name);
  return symbol;
}
}  // namespace

PtModule::PtModule(const std::string& path) : FPath(path) {
  FLibrary = LoadDynamicLibrary(path);
  if (!FLibrary) {
    // dlerror names the file itself when it could not be opened.
    const std::string error = DynamicLibraryError();
    const std::string why = error.empty() ? "cannot load" : error;
    // The path is put in front only when the reason lacks it: for "a.so", the error "a.so: cannot
    // open" stays as it is, while "bad format" becomes "a.so: bad format".
    throw PtModuleError(why.compare(0, path.size(), path) == 0 ? why : path + ": " + why);
  }
  if (loadedHook) loadedHook(FLibrary);
  try {
    initialize = reinterpret_cast<InitializeFn>(Resolve(FLibrary, "PT_Initialize", path));
    finalize = reinterpret_cast<FinalizeFn>(Resolve(FLibrary, "PT_Finalize", path));
    processMessage =
        reinterpret_cast<ProcessMessageFn>(Resolve(FLibrary, "PT_ProcessMessage", path));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the library is
    // released here.
    FreeDynamicLibrary(FLibrary);
    throw;
  }
}

void PtModule::SetLoadedHook(LoadedHook hook) { loadedHook = hook; }

PtModule::PtModule(const std::string& name, EntryPoints entryPoints)
    : initialize(entryPoints.initialize),
      finalize(entryPoints.finalize),
      processMessage(entryPoints.processMessage),
      FPath(name) {}

PtModule::~PtModule() {
  // Must come before the unloading, as finalize points into the library. A module linked into the
  // program has no FLibrary and is only finalized.
  if (FInitialized) finalize(nullptr);
  if (FLibrary) FreeDynamicLibrary(FLibrary);
}

PtModule::InitResult PtModule::Initialize(uint32_t hostWindow, tHostCallback callback) {
  InitResult out;
  const char* name = nullptr;
  out.result = initialize(hostWindow, &out.typeId, &name, callback, &out.errOut);
  // Copied into a string of the host's own, which outlasts the module's memory; a null name leaves
  // it empty.
  if (name) out.typeName = name;
  // The module made its handle table even when it refused; finalize frees it.
  FInitialized = true;
  return out;
}

int32_t PtModule::Finalize(int32_t* errOut) {
  // Cleared before the call, so that the destructor does not finalize a second time if it throws.
  FInitialized = false;
  return finalize(errOut);
}

int32_t PtModule::ProcessMessage(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
  return processMessage(handle, code, block, errOut);
}
