// Saving and loading a blank whose history holds 10, 1,000 and 100,000 entries, in bytes of
// stored text per second; both grow linearly with the text (the fitted complexity, N, is
// printed).
#include <benchmark/benchmark.h>

#include "boundary/object_manager.h"
#include "support/date_time.h"
#include "test_blank.h"

namespace {
const TestBlankClass blankClass;

// A blank whose history spans n entries, several to an hour and a few to a second.
void FillHistory(TestBlank& blank, int64_t n) {
  const TDateTime start = EncodeDateTime(2005, 8, 10, 14, 0, 0, 0);
  for (int64_t i = 0; i < n; ++i)
    blank.History().Add("Присоединен вызов [Канал=" + std::to_string(i % 97) + ",АОН=4951234567]",
                        start + double(i / 3) * 17.0 / 86400.0);
}

void BM_SaveToText(benchmark::State& state) {
  TestBlank blank(blankClass, 0, 0, 1);
  FillHistory(blank, state.range(0));
  std::string text;
  for (auto _ : state) {
    blank.SaveToText(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_SaveToText)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);

void BM_LoadFromText(benchmark::State& state) {
  TestBlank source(blankClass, 0, 0, 1);
  FillHistory(source, state.range(0));
  std::string text;
  source.SaveToText(text);
  for (auto _ : state) {
    TestBlank blank(blankClass, 0, 0, 1);
    blank.LoadFromText(text);
    benchmark::DoNotOptimize(blank.History().Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadFromText)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);
}  // namespace
