// dynamic_library.h with dlopen: each library loaded with its own symbols, resolved at once.
#include <dlfcn.h>

#include "support/dynamic_library.h"

const char kDynamicLibraryExtension[] = ".so";

void* LoadDynamicLibrary(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibraryEntry(void* library, const char* name) { return dlsym(library, name); }

void FreeDynamicLibrary(void* library) { dlclose(library); }

std::string DynamicLibraryError() {
  const char* error = dlerror();
  return error ? error : "";
}

void* LoadedDynamicLibrary(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}
