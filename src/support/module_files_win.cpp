// module_files.h on Windows: GetModuleFileName of the process and of the module that holds
// this function, found by its address with GetModuleHandleEx.
#include <windows.h>

#include "support/module_files.h"

namespace {
// Module file names are read with room for 1024 characters.
std::string FileNameOf(HMODULE module) {
  char name[1024];
  const DWORD length = GetModuleFileNameA(module, name, sizeof name);
  return length == 0 || length >= sizeof name ? std::string() : std::string(name, length);
}
}  // namespace

std::string HostExePath() { return FileNameOf(nullptr); }

std::string ModulePath() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&ModulePath), &self))
    return {};
  return FileNameOf(self);
}
