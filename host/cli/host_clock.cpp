// The host's clock. How the modules read it is the platform's (host_clock_unix.cpp,
// host_clock_win.cpp).
#include "cli/host_clock.h"

#include <atomic>
#include <cstdlib>

#include "support/text.h"
#include "messages/trace.h"

namespace {
// Defines the program's own clock_gettime, which tells a chosen second for CLOCK_REALTIME while
// one is set and passes other requests to the next definition. Set and Advance change that second
// and note the new value in a trace when given one; Release goes back to the real clock. INT64_MIN
// marks a clock that is not set, so 0 remains a valid time.
constexpr int64_t kNotSet = INT64_MIN;
std::atomic<int64_t> hostSeconds{kNotSet};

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

namespace HostClock {
const char* const kTraceName = "host clock";

void Set(int64_t unixSeconds, Trace* trace) {
  hostSeconds = unixSeconds;
  Note(trace);
}

void Advance(int64_t seconds, Trace* trace) {
  // Without this test, adding to the INT64_MIN marker would make an unset clock look set.
  if (hostSeconds.load() == kNotSet) return;
  hostSeconds += seconds;
  Note(trace);
}

void Release() { hostSeconds = kNotSet; }

std::optional<int64_t> Value() {
  const int64_t seconds = hostSeconds.load();
  return seconds == kNotSet ? std::nullopt : std::optional<int64_t>(seconds);
}

int64_t StartSeconds() {
  int64_t seconds = 0;
  const char* start = std::getenv("PT_HOST_CLOCK_START");
  return start && TryStrToInt(start, seconds) ? seconds : RealSeconds();
}

std::optional<int64_t> SecondsOfNote(const std::string& note) {
  int64_t seconds = 0;
  return TryStrToInt(note, seconds) ? std::optional<int64_t>(seconds) : std::nullopt;
}
}  // namespace HostClock
