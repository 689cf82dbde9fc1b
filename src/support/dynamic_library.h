// Loading a dynamic library and finding its entries by name: dlopen on Linux, LoadLibrary on
// Windows (dynamic_library_unix.cpp, dynamic_library_win.cpp).
#pragma once

#include <string>

// The file name ending of a dynamic library here: ".so" or ".dll".
extern const char kDynamicLibraryExtension[];

// The loaded library, or nullptr when it cannot be loaded (DynamicLibraryError says why).
void* LoadDynamicLibrary(const std::string& path);
// The address of the library's entry of that name, or nullptr.
void* DynamicLibraryEntry(void* library, const char* name);
void FreeDynamicLibrary(void* library);
// Why the last load failed, as the system tells it; may be empty.
std::string DynamicLibraryError();
// The library when it is loaded already, counted as one more load (FreeDynamicLibrary it), or
// nullptr without loading it.
void* LoadedDynamicLibrary(const std::string& path);
