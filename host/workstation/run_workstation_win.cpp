// The Windows build has no workstation window (it is Qt's): pt-host window says so.
#include <cstdio>

#include "run_workstation.h"

int RunWorkstation(int, char**) {
  std::fputs("pt-host: the workstation window is not part of the Windows build\n", stderr);
  return 2;
}
