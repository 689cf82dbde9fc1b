// Handle table lookups and turnover with few and with many live entries: a lookup
// must cost about the same whatever the table's size.
#include <benchmark/benchmark.h>

#include "boundary/object_manager.h"

namespace {
class Entry : public tInternalClass {
 public:
  using tInternalClass::tInternalClass;
};

void Fill(int n) {
  for (int i = 1; i <= n; ++i) ObjectManager->AddEntry(okCall, tPTHandle(i * 7), new Entry(i * 7));
}

void BM_FindObject(benchmark::State& state) {
  ObjectManager = new tObjectManager();
  const int n = int(state.range(0));
  Fill(n);
  tPTHandle h = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ObjectManager->FindItem(h, okCall));
    h = h + 7 > tPTHandle(n * 7) ? 7 : h + 7;
  }
  delete ObjectManager;
  ObjectManager = nullptr;
}
BENCHMARK(BM_FindObject)->Arg(10)->Arg(1000)->Arg(100000);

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
