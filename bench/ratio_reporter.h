// RatioReporter: the console report of Google Benchmark, followed by the ratios between
// benchmarks that a program exists to show (e.g. a dispatched call against a direct one),
// each against its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// slower / faster, by benchmark name with its arguments and threads ("BM_FindItem/100000",
// "BM_Writers/threads:4"). A goal of 0 only prints the ratio.
struct RatioGoal {
  std::string slower;
  std::string faster;
  double atMost = 0;
};

// A benchmark whose iterations must run at least perSecond times a second (CPU time, or the
// clock's for a loop run with UseRealTime); a goal
// of 0 only prints the rate.
struct RateGoal {
  std::string name;
  double perSecond = 0;
};

// A benchmark's rate against another's (e.g. the ledger's charge updates against pgbench's
// transactions on the same server): both rates, their ratio and whether it reaches atLeast (0:
// only printed), and the benchmark's counter perIteration when one is named.
struct RateRatioGoal {
  std::string name;
  std::string reference;
  double atLeast = 0;
  std::string perIteration;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints every goal's ratio of CPU time per iteration (steadier than real time on a shared
  // machine, and the same for one-thread loops that never wait; a loop run with UseRealTime
  // is taken by the clock), and whether it is met; a goal
  // whose benchmarks did not run (filtered out, or failed) says so. False when one is missed.
  bool PrintRatios(const std::vector<RatioGoal>& goals);
  // Prints every rate goal's iterations per second and whether it is met, as PrintRatios.
  bool PrintRates(const std::vector<RateGoal>& goals);
  bool PrintRateRatios(const std::vector<RateRatioGoal>& goals);

 private:
  struct Timing {
    double totalNs = 0;
    int runs = 0;
    std::map<std::string, double> counters;  // summed over the runs
  };
  // Iterations a second, or 0 when the benchmark did not run.
  double PerSecond(const std::string& name) const;
  std::map<std::string, Timing> FTimes;  // repetitions are averaged
};

// The main of a benchmark program with ratios: runs the benchmarks the command line
// chooses, then prints the ratios. Exits 0 whether or not a goal is met, as timings on a
// shared machine vary; the verdict is in the output.
int RunBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals,
                            const std::vector<RateGoal>& rates = {},
                            const std::vector<RateRatioGoal>& rateRatios = {});
