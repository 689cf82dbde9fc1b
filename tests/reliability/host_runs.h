// pt-host as a child process of a test: started with posix_spawn (no shell), its stdout and
// stderr written to a file of its own, its environment the test's with Qt's offscreen platform;
// waited for, or killed with SIGKILL where it happens to be.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one order of the demo or the talk scenario costs: the ordered service X (30.00) and
// three begun minutes of talk (15.00).
constexpr int64_t kOrderPrice = 450000;
// Room for the reservations a run holds beyond what its order ends up costing, so that no
// run is refused for money while others hold theirs.
constexpr int64_t kRoomPerRun = 1000000;

using HostClock = std::chrono::steady_clock;
inline double SecondsSince(HostClock::time_point start) {
  return std::chrono::duration<double>(HostClock::now() - start).count();
}

struct HostRun {
  pid_t pid = -1;  // -1: it could not be started
  std::string outputPath;
};

struct HostExit {
  bool exited = false;  // false: a signal ended it (or it never started)
  int status = -1;      // the exit status when it exited
  int signal = 0;
  std::string output;  // stdout and stderr, interleaved as written
  bool Succeeded() const { return exited && status == 0; }
  // "exit 1", "signal 9", and the output's last lines: a fault's readable detail.
  std::string Describe() const;
};

// What a demo run says it stored: the line "stored blank: record R, blank id B, ..., order N".
struct StoredOrder {
  int64_t recordHandle = 0;
  int64_t blankId = 0;
  int32_t orderNo = 0;
};

HostRun StartHost(const std::vector<std::string>& arguments, const std::string& outputPath);
// Waits for the run and reads its output.
HostExit WaitHost(const HostRun& run);
HostExit RunHost(const std::vector<std::string>& arguments, const std::string& outputPath);
// `pt-host demo MODULE --db database`'s arguments.
std::vector<std::string> DemoArguments(const std::string& database);
std::optional<StoredOrder> StoredOrderOf(const std::string& output);
// The shipped talk scenario (host/scenario/talk_125s.pts) for the account and phone given (the
// shipped one's are 1 and 111): one order of kOrderPrice.
std::string ScenarioFor(int32_t account, const std::string& phone);
// The database's reservations that no run finished are charged as expired, as the engine
// charges them once the longest reservation timeout has passed.
void ExpireAsMuchLater(const std::string& database);
