// dynamic_library.h with LoadLibrary: a library that cannot be loaded shows no error box.
#include <windows.h>

#include "support/dynamic_library.h"

const char kDynamicLibraryExtension[] = ".dll";

void* LoadDynamicLibrary(const std::string& path) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryA(path.c_str());
  SetErrorMode(previous);
  return reinterpret_cast<void*>(library);
}

void* DynamicLibraryEntry(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeDynamicLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string DynamicLibraryError() {
  const DWORD code = GetLastError();
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

void* LoadedDynamicLibrary(const std::string& path) {
  HMODULE library = nullptr;
  return GetModuleHandleExA(0, path.c_str(), &library) ? reinterpret_cast<void*>(library) : nullptr;
}
