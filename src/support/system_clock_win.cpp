// system_clock.h on Windows.
#include <windows.h>

#include "support/system_clock.h"

TDateTime SystemNow() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  TDateTime result = 0;
  if (!TryEncodeDateTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                         local.wSecond, local.wMilliseconds, result))
    return 0;
  return result;
}
