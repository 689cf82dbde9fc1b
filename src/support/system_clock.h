// The system's local date and time, to the millisecond: clock_gettime and localtime_r on
// Linux, GetLocalTime on Windows (system_clock_unix.cpp, system_clock_win.cpp). The module
// reads it through Now() (clock.h), which tests can fix.
#pragma once

#include "support/date_time.h"

// 0 when the system's time cannot be encoded.
TDateTime SystemNow();
