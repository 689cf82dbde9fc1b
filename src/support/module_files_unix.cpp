// module_files.h on Linux: /proc/self/exe and dladdr of a function of the module's own.
#include <dlfcn.h>

#include <filesystem>

#include "support/module_files.h"

namespace fs = std::filesystem;

std::string HostExePath() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

std::string ModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return {};
  std::error_code error;
  const fs::path path = fs::canonical(info.dli_fname, error);
  return error ? std::string(info.dli_fname) : path.string();
}
