// The benchmarks' console report with the ratios they are run for.
#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdio>

namespace {
// The name that goals use: the function and its arguments, without the run's settings.
// "BM_Name", with "/args" and "/threads:N" when the benchmark has them.
std::string NameOf(const benchmark::BenchmarkReporter::Run& run) {
  // Settings such as the repetition count or the real-time mark stay out of the name, so changing
  // them does not break a goal. Runs that differ only in those settings share one entry in FTimes.
  const benchmark::BenchmarkName& name = run.run_name;
  std::string text = name.function_name;
  if (!name.args.empty()) text += "/" + name.args;
  if (!name.threads.empty()) text += "/" + name.threads;
  return text;
}
}  // namespace

RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

// The library may call this many times during a run, so the times add up in FTimes and the Print
// methods read them afterwards.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Means, medians and deviations arrive as runs too, and adding them would count the
    // repetitions twice. A failed run makes no entry, which is how a goal comes to be "not
    // measured".
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    Timing& t = FTimes[NameOf(run)];
    // A loop timed by the clock (it waits for a sync or a lock) is compared by the clock.
    const bool realTime = !run.run_name.time_type.empty();
    // The adjusted time is for one iteration, in the run's own unit, and the multiplier is that
    // unit's count in a second: 2.5 ms gives 2.5 * 1e9 / 1e3 = 2,500,000 ns.
    t.totalNs += (realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * 1e9 /
                 benchmark::GetTimeUnitMultiplier(run.time_unit);
    ++t.runs;
    for (const auto& [counter, value] : run.counters) t.counters[counter] += value.value;
  }
}

bool RatioReporter::PrintRatios(const std::vector<RatioGoal>& goals) {
  bool allMet = true;
  std::printf("\n");
  for (const RatioGoal& goal : goals) {
    const auto slower = FTimes.find(goal.slower);
    const auto faster = FTimes.find(goal.faster);
    // A pair with either side absent leaves allMet as it was, so true does not prove that every
    // goal was measured.
    if (slower == FTimes.end() || faster == FTimes.end()) {
      std::printf("%s / %s: not measured\n", goal.slower.c_str(), goal.faster.c_str());
      continue;
    }
    // An entry is made only together with its first run, so runs is at least 1 here.
    const double slowerNs = slower->second.totalNs / slower->second.runs;
    const double fasterNs = faster->second.totalNs / faster->second.runs;
    const double ratio = slowerNs / fasterNs;
    std::printf("%s / %s = %.1f ns / %.1f ns = %.2f", goal.slower.c_str(), goal.faster.c_str(),
                slowerNs, fasterNs, ratio);
    if (goal.atMost > 0) {
      // With 120 ns against 100 ns the ratio is 1.20, which misses an atMost of 1.1.
      const bool met = ratio <= goal.atMost;
      allMet = allMet && met;
      std::printf("  (goal <= %g: %s)", goal.atMost, met ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  return allMet;
}

bool RatioReporter::PrintRates(const std::vector<RateGoal>& goals) {
  bool allMet = true;
  for (const RateGoal& goal : goals) {
    const double perSecond = PerSecond(goal.name);
    if (perSecond <= 0) {
      std::printf("%s: not measured\n", goal.name.c_str());
      continue;
    }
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

double RatioReporter::PerSecond(const std::string& name) const {
  const auto timing = FTimes.find(name);
  // Zero doubles as "not measured" for the callers, and the check on totalNs keeps the division
  // below from a zero divisor.
  if (timing == FTimes.end() || timing->second.totalNs <= 0) return 0;
  // The rate of the mean time, not the mean of the rates: 4 runs totalling 2000 ns give 1e9 * 4 /
  // 2000 = 2,000,000 a second.
  return 1e9 * timing->second.runs / timing->second.totalNs;
}

bool RatioReporter::PrintRateRatios(const std::vector<RateRatioGoal>& goals) {
  bool allMet = true;
  for (const RateRatioGoal& goal : goals) {
    const double rate = PerSecond(goal.name), reference = PerSecond(goal.reference);
    if (rate <= 0 || reference <= 0) {
      std::printf("%s against %s: not measured\n", goal.name.c_str(), goal.reference.c_str());
      continue;
    }
    const double ratio = rate / reference;
    std::printf("%s: %.0f a second = %.2f x %s (%.0f a second)", goal.name.c_str(), rate, ratio,
                goal.reference.c_str(), reference);
    if (goal.atLeast > 0) {
      const bool met = ratio >= goal.atLeast;
      allMet = allMet && met;
      std::printf("  (goal >= %g x: %s)", goal.atLeast, met ? "met" : "MISSED");
    }
    if (!goal.perIteration.empty()) {
      // The entry exists, since PerSecond gave a rate above 0 for this name.
      const Timing& timing = FTimes.at(goal.name);
      // A counter the benchmark never set is left out of the line without a word.
      const auto counter = timing.counters.find(goal.perIteration);
      if (counter != timing.counters.end())
        std::printf(", %s %.3f an iteration", goal.perIteration.c_str(),
                    counter->second / timing.runs);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  return allMet;
}

int RunBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals,
                            const std::vector<RateGoal>& rates,
                            const std::vector<RateRatioGoal>& rateRatios) {
  // Takes the library's own flags out of argv, so whatever remains is unrecognised and ends the
  // program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatios(goals);
  reporter.PrintRates(rates);
  reporter.PrintRateRatios(rateRatios);
  return 0;
}
