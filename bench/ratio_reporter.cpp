// The benchmarks' console report with the ratios they are run for.
#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdio>

namespace {
// The name that goals use: the function and its arguments, without the run's settings.
// "BM_Name", with "/args" and "/threads:N" when the benchmark has them.
std::string NameOf(const benchmark::BenchmarkReporter::Run& run) {
  const benchmark::BenchmarkName& name = run.run_name;
  std::string text = name.function_name;
  // Each part comes without its leading slash, so the slash is added here. A loop registered with
  // Threads(4) and UseRealTime becomes "BM_ChargeUpdate4WritersFull/threads:4", with its
  // "real_time" part left out, and goals must spell it that way.
  if (!name.args.empty()) text += "/" + name.args;
  if (!name.threads.empty()) text += "/" + name.threads;
  return text;
}
}  // namespace

RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Aggregates such as the mean or median would count the same repetitions twice. Since failed
    // runs are skipped too, a name gets an entry in FTimes only with at least one good run, so the
    // averages below never divide by zero runs.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    Timing& t = FTimes[NameOf(run)];
    // A loop timed by the clock (it waits for a sync or a lock) is compared by the clock.
    const bool realTime = !run.run_name.time_type.empty();
    // The adjusted time is per iteration in the run's own unit, and the multiplier is that unit's
    // count in a second: 2.5 ms gives 2.5 * 1e9 / 1e3 = 2,500,000 ns. Benchmarks reported in
    // different units can therefore be compared.
    t.totalNs += (realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * 1e9 /
                 benchmark::GetTimeUnitMultiplier(run.time_unit);
    ++t.runs;
  }
}

bool RatioReporter::PrintRatios(const std::vector<RatioGoal>& goals) {
  bool allMet = true;
  std::printf("\n");
  for (const RatioGoal& goal : goals) {
    const auto slower = FTimes.find(goal.slower);
    const auto faster = FTimes.find(goal.faster);
    if (slower == FTimes.end() || faster == FTimes.end()) {
      std::printf("%s / %s: not measured\n", goal.slower.c_str(), goal.faster.c_str());
      // An unmeasured pair leaves allMet as it was, so a filtered run can still return true.
      continue;
    }
    const double slowerNs = slower->second.totalNs / slower->second.runs;
    const double fasterNs = faster->second.totalNs / faster->second.runs;
    const double ratio = slowerNs / fasterNs;
    std::printf("%s / %s = %.1f ns / %.1f ns = %.2f", goal.slower.c_str(), goal.faster.c_str(),
                slowerNs, fasterNs, ratio);
    if (goal.atMost > 0) {
      const bool met = ratio <= goal.atMost;
      allMet = allMet && met;
      std::printf("  (goal <= %.1f: %s)", goal.atMost, met ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  return allMet;
}

bool RatioReporter::PrintRates(const std::vector<RateGoal>& goals) {
  bool allMet = true;
  for (const RateGoal& goal : goals) {
    const auto timing = FTimes.find(goal.name);
    if (timing == FTimes.end() || timing->second.totalNs <= 0) {
      std::printf("%s: not measured\n", goal.name.c_str());
      continue;
    }
    // The inverse of the mean time: 3 runs totalling 1,500,000 ns give 1e9 * 3 / 1,500,000 = 2000
    // a second.
    const double perSecond = 1e9 * timing->second.runs / timing->second.totalNs;
    std::printf("%s: %.0f a second", goal.name.c_str(), perSecond);
    if (goal.perSecond > 0) {
      const bool met = perSecond >= goal.perSecond;
      allMet = allMet && met;
      std::printf("  (goal >= %.0f: %s)", goal.perSecond, met ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  return allMet;
}

int RunBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals,
                            const std::vector<RateGoal>& rates) {
  // Initialize takes the flags it knows out of argv, so whatever remains is reported as
  // unrecognized and ends the program before anything runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatios(goals);
  reporter.PrintRates(rates);
  return 0;
}
