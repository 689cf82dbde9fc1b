// The host's clock and the process's clock_gettime that tells it.
#include "cli/host_clock.h"

#include <dlfcn.h>
#include <time.h>

#include <atomic>

#include "support/text.h"
#include "messages/trace.h"

namespace {
constexpr int64_t kNotSet = INT64_MIN;
std::atomic<int64_t> hostSeconds{kNotSet};

using ClockGetTime = int (*)(clockid_t, timespec*);

int RealClockGetTime(clockid_t clock, timespec* time) {
  // The next definition after this program's: the C library's (or a sanitizer's wrapper).
  static const ClockGetTime real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real ? real(clock, time) : -1;
}

void Note(Trace* trace) {
  if (!trace) return;
  TraceEntry entry;
  entry.entryPoint = true;
  entry.SetLastingName(HostClock::kTraceName);
  entry.result = true;
  entry.note = std::to_string(hostSeconds.load());
  trace->Add(entry);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int clock_gettime(clockid_t clock,
                                                                    timespec* time) noexcept {
  const int64_t seconds = hostSeconds.load(std::memory_order_relaxed);
  if (clock != CLOCK_REALTIME || seconds == kNotSet) return RealClockGetTime(clock, time);
  time->tv_sec = time_t(seconds);
  time->tv_nsec = 0;
  return 0;
}

namespace HostClock {
const char* const kTraceName = "host clock";

void Set(int64_t unixSeconds, Trace* trace) {
  hostSeconds = unixSeconds;
  Note(trace);
}

void Advance(int64_t seconds, Trace* trace) {
  if (hostSeconds.load() == kNotSet) return;
  hostSeconds += seconds;
  Note(trace);
}

void Release() { hostSeconds = kNotSet; }

std::optional<int64_t> Value() {
  const int64_t seconds = hostSeconds.load();
  return seconds == kNotSet ? std::nullopt : std::optional<int64_t>(seconds);
}

int64_t RealSeconds() {
  timespec now{};
  RealClockGetTime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

std::optional<int64_t> SecondsOfNote(const std::string& note) {
  int64_t seconds = 0;
  return TryStrToInt(note, seconds) ? std::optional<int64_t>(seconds) : std::nullopt;
}
}  // namespace HostClock
