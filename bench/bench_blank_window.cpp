// What the operator waits for when the host shows a blank: binding a blank with a long
// history to the blank window and showing it, and the first show after the window is made
// (construction, translation, layout and the first paint). Qt runs on the offscreen platform.
// Goals: binding with 1,000 history entries at most 20 ms, the first show at most 300 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "support/date_time.h"
#include "test_blank_form.h"

namespace {
constexpr TDateTime kFirstDay = 46000;

void AddHistory(tRMTBlank& blank, int entries) {
  // A few entries an hour over several days, as a long-running order collects them.
  for (int i = 0; i < entries; ++i)
    blank.History().Add("Вызов на канал " + std::to_string(i % 40) + ", абонент 7-495-123-45-67",
                        kFirstDay + i / 24.0 / 4);
}

// Runs first, so that its one iteration is the process's first window: fonts, style and
// platform window made from cold, as when the host shows the first blank.
void BM_FirstShowOfANewWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto world = std::make_unique<BlankWindowWorld>();
    TestBlank* blank = world->AddBlank(500, 42, kFirstDay, true);
    AddHistory(*blank, 20);
    blank->Show(0);
    QApplication::processEvents();
    state.PauseTiming();
    world.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstShowOfANewWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BindBlankWithHistory(benchmark::State& state) {
  BlankWindowWorld world;
  TestBlank* blank = world.AddBlank(500, 42, kFirstDay, true);
  AddHistory(*blank, int(state.range(0)));
  for (auto _ : state) {
    blank->Show(0);
    QApplication::processEvents();  // layout and paint of the shown window
    state.PauseTiming();
    world.form->SetBlank(nullptr);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BindBlankWithHistory)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The usual report, then each benchmark's real time per iteration against its goal.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      FMilliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();  // in the run's unit
  }
  bool PrintGoals(const std::map<std::string, double>& goals) {
    bool met = true;
    for (const auto& [name, atMost] : goals) {
      auto it = FMilliseconds.find(name);
      if (it == FMilliseconds.end()) {
        std::printf("%-44s not run\n", name.c_str());
        continue;
      }
      const bool ok = it->second <= atMost;
      met = met && ok;
      std::printf("%-44s %8.2f ms  goal <= %.0f ms  %s\n", name.c_str(), it->second, atMost,
                  ok ? "met" : "MISSED");
    }
    return met;
  }

 private:
  std::map<std::string, double> FMilliseconds;
};
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintGoals({{"BM_BindBlankWithHistory/1000/real_time", 20},
                                        {"BM_FirstShowOfANewWindow/iterations:1/real_time", 300}});
  benchmark::Shutdown();
  return met ? 0 : 1;
}
