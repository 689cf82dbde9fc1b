// On Linux, pt-host defines the process's clock_gettime (exported to the modules it loads),
// so that CLOCK_REALTIME tells the host's clock once one is set.
#include <dlfcn.h>
#include <time.h>

#include "cli/host_clock.h"

namespace {
using ClockGetTime = int (*)(clockid_t, timespec*);

int RealClockGetTime(clockid_t clock, timespec* time) {
  // The next definition after this program's: the C library's (or a sanitizer's wrapper).
  static const ClockGetTime real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real ? real(clock, time) : -1;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int clock_gettime(clockid_t clock,
                                                                    timespec* time) noexcept {
  const std::optional<int64_t> seconds = HostClock::Value();
  if (clock != CLOCK_REALTIME || !seconds) return RealClockGetTime(clock, time);
  time->tv_sec = time_t(*seconds);
  time->tv_nsec = 0;
  return 0;
}

int64_t HostClock::RealSeconds() {
  timespec now{};
  RealClockGetTime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}
