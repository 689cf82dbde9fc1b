// HostClock: the wall clock that a module reads while pt-host leads it. On Linux pt-host
// defines the process's clock_gettime (exported to the modules it loads), so that
// CLOCK_REALTIME tells the host's clock once one is set; on Windows the modules it loads read
// their local time from it. A run sets it to the second it began and each tick of a scenario
// moves it a second on, so that the module's stamps follow the scenario's time and a replay
// shows the module the very clock the recording saw. Other clocks, and the real time while
// none is set, pass through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Trace;

namespace HostClock {
// Seconds since 1970 (UTC); a trace, when given, notes the change as a "host clock" entry.
void Set(int64_t unixSeconds, Trace* trace = nullptr);
// Nothing while no clock is set.
void Advance(int64_t seconds, Trace* trace = nullptr);
// Back to the real time.
void Release();
std::optional<int64_t> Value();
// The real time, whole seconds.
int64_t RealSeconds();
// The second a run's clock starts at: PT_HOST_CLOCK_START (seconds since 1970) when the
// environment sets it, so that two runs see the same times, else the real time.
int64_t StartSeconds();

// The trace entry's name, and its note's value (nullopt: not a number).
extern const char* const kTraceName;
std::optional<int64_t> SecondsOfNote(const std::string& note);
}  // namespace HostClock
