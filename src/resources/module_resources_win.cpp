// On Windows the resources are the PE resources of the module's own file (the DLL, or the
// program that links the layers in), which the build compiles from module_resources.rc.
#include <windows.h>

#include <string>

#include "resources/module_resources.h"

namespace {
HMODULE OwnModule() {
  HMODULE self = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&OwnModule), &self);
  return self;
}
}  // namespace

// The system compares resource names and types without regard to case. A resource's memory
// stays valid while the module is loaded.
std::optional<std::string_view> FindModuleResource(std::string_view type, std::string_view name) {
  const HMODULE module = OwnModule();
  if (!module) return std::nullopt;
  const std::string typeText(type), nameText(name);
  HRSRC found = FindResourceA(module, nameText.c_str(), typeText.c_str());
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found));
}
