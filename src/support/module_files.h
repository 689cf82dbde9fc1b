// Where the program and this module lie: the host executable's path and the path of the
// module's own file (the DLL or shared library that holds this code, or the program when it
// is linked in). One implementation per platform (module_files_unix.cpp, module_files_win.cpp).
#pragma once

#include <string>

// The full path of the process's executable; empty when the system does not tell.
std::string HostExePath();
// The full path of the file that holds this code; empty when the system does not tell.
std::string ModulePath();
