// Handle table lookups (Find, as the dispatchers use it) and turnover with 10, 1,000 and
// 100,000 live entries: a lookup must cost about the same whatever the table's size (goal: at
// 100,000 entries at most 1.5 times the cost at 10).
//
// Two lookup patterns: the host asking about one blank again and again (the usual case:
// every message of a shown blank names it), and the host asking about every entry in turn,
// in a shuffled order, which also pays for the memory that a big table spreads over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "boundary/object_manager.h"
#include "ratio_reporter.h"

namespace {
class Entry : public tInternalClass {
 public:
  using tInternalClass::tInternalClass;
};

// A table of n call entries with the handles 7, 14, ..., answered in a shuffled order.
std::vector<tPTHandle> Fill(int n) {
  std::vector<tPTHandle> handles;
  for (int i = 1; i <= n; ++i) {
    ObjectManager->AddEntry(okCall, tPTHandle(i * 7), new Entry(i * 7));
    handles.push_back(tPTHandle(i * 7));
  }
  std::shuffle(handles.begin(), handles.end(), std::mt19937(12345));
  return handles;
}

void BM_FindItemOneHandle(benchmark::State& state) {
  ObjectManager = new tObjectManager();
  const std::vector<tPTHandle> handles = Fill(int(state.range(0)));
  const tPTHandle h = handles[handles.size() / 2];
  for (auto _ : state) benchmark::DoNotOptimize(ObjectManager->Find<Entry>(h, okCall));
  delete ObjectManager;
  ObjectManager = nullptr;
}
BENCHMARK(BM_FindItemOneHandle)->Arg(10)->Arg(1000)->Arg(100000);

void BM_FindItemEveryHandle(benchmark::State& state) {
  ObjectManager = new tObjectManager();
  const std::vector<tPTHandle> handles = Fill(int(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ObjectManager->Find<Entry>(handles[i], okCall));
    i = i + 1 == handles.size() ? 0 : i + 1;
  }
  delete ObjectManager;
  ObjectManager = nullptr;
}
BENCHMARK(BM_FindItemEveryHandle)->Arg(10)->Arg(1000)->Arg(100000);

// A blank created and destroyed while n other entries live.
void BM_CreateAndReleaseBlank(benchmark::State& state) {
  ObjectManager = new tObjectManager();
  Fill(int(state.range(0)));
  for (auto _ : state) {
    const tPTHandle h = ObjectManager->IssueBlankHandle();
    ObjectManager->AddEntry(okBlank, h, new Entry(1));
    ObjectManager->ReleaseHandle(h);
  }
  delete ObjectManager;
  ObjectManager = nullptr;
}
BENCHMARK(BM_CreateAndReleaseBlank)->Arg(10)->Arg(1000)->Arg(100000);
}  // namespace

int main(int argc, char** argv) {
  std::vector<RatioGoal> goals;
  for (const char* lookup : {"BM_FindItemOneHandle", "BM_FindItemEveryHandle"}) {
    const std::string name = lookup;
    goals.push_back({name + "/1000", name + "/10", 0});
    goals.push_back({name + "/100000", name + "/10", 1.5});
  }
  goals.push_back({"BM_CreateAndReleaseBlank/100000", "BM_CreateAndReleaseBlank/10", 0});
  return RunBenchmarksWithRatios(argc, argv, goals);
}
