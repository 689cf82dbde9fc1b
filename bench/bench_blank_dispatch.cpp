// What the host pays for a message: PTM_BLANK_GET_EXTRA_VALUE on a live blank through the
// module's entry point (header check, the handle table, the blank dispatcher's row, the
// answer written back) against a direct virtual call of the same getter. Goal: the message
// costs at most 10 times the direct call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "blank/blank_registration.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/pt_api.h"
#include "exchange/pt_host.h"
#include "ratio_reporter.h"
#include "test_blank.h"

namespace {
constexpr tPTHandle kRecord = 1, kSession = 2;

// The test payment type started through PT_Initialize with one blank made by
// PTM_OBJECT_CREATE, as a host does it.
class Module {
 public:
  Module() {
    RegisterBlankPaymentType(&FBlankClass, nullptr);
    int32_t typeId = 0;
    const char* typeName = nullptr;
    PT_Initialize(0, &typeId, &typeName, PtHost::Callback(), nullptr);
    FHost.Model().AddSession(kSession);
    FHost.Model().AddBlank(kRecord);
    BlockBuilder create = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
    create.SetInt("hostHandle", kRecord);
    create.SetInt("sessionHandle", kSession);
    create.SetInt("blankId", 5);
    PT_ProcessMessage(0, PTM_OBJECT_CREATE, create.Data(), nullptr);
    FBlank = tPTHandle(create.Int("blankHandle"));
  }
  ~Module() {
    PT_ProcessMessage(FBlank, PTM_OBJECT_DESTROY, nullptr, nullptr);
    PT_Finalize(nullptr);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  tPTHandle Blank() const { return FBlank; }

 private:
  TestBlankClass FBlankClass;
  PtHost FHost;
  tPTHandle FBlank = 0;
};

void BM_MessageGetExtraValue(benchmark::State& state) {
  Module module;
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_GET_EXTRA_VALUE);
  int32_t errOut = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        PT_ProcessMessage(module.Blank(), PTM_BLANK_GET_EXTRA_VALUE, block.Data(), &errOut));
    benchmark::ClobberMemory();
  }
  if (errOut != 0) state.SkipWithError("the message was refused");
}
BENCHMARK(BM_MessageGetExtraValue);

void BM_DirectGetExtraValue(benchmark::State& state) {
  Module module;
  tRMTBlank* blank = ObjectManager->Find<tRMTBlank>(module.Blank(), okBlank);
  for (auto _ : state) {
    // The compiler may not know the blank's type, so the call stays virtual.
    benchmark::DoNotOptimize(blank);
    benchmark::DoNotOptimize(blank->GetExtraValue());
  }
}
BENCHMARK(BM_DirectGetExtraValue);
}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(argc, argv,
                                 {{"BM_MessageGetExtraValue", "BM_DirectGetExtraValue", 10}});
}
