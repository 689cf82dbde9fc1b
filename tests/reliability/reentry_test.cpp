// Re-entry at every call-out: an order is led to one of its steps (an archive, an annulment,
// the start of its talk, a timer tick that updates both services) on the host's real tariff
// engine, and while the module makes the step's N-th call-out the host first leads a step of
// its own (an archive, an annulment, a talk start, a timer tick, or the blank's destroy), for
// N = 1, 2, ... until the step makes fewer call-outs. Every N:
// - the order's talk (125 s at 5.00 a minute) and its ordered service X (30.00) are charged at
//   most once: each side's services report each talk second and X once, what the ledger
//   posted and still holds stays within the order's 45.00, and an archive the host's step did
//   not end pays it whole;
// - no request 30 of a party goes out while one of that party's is on its way, and every
//   created service is finished exactly once;
// - the order ends once, and an archive or annulment that the host's own one ended meanwhile
//   answers as that one did;
// - once the host's destroy has returned, nothing more goes out for the blank but the window's
//   HCM_FORM_HIDDEN, and the request 60 of a service whose request 30 the host answered only
//   after the destroy (its reservation would otherwise be charged when it expires).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "exchange/pt_host.h"
#include "host_interposer.h"
#include "scenario/order_scenario.h"
#include "service_ledger.h"
#include "service/service_blank.h"
#include "service_order.h"
#include "store/tariff_engine.h"
#include "protocol/tariff_records.h"

namespace {
using namespace service_order;
constexpr int64_t kUnit = 10000;
constexpr int64_t kOrderPrice = 45 * kUnit;  // X and three started minutes
constexpr int kTalkSeconds = 125;
constexpr size_t kEnvelopeRecord = 13;

enum class Phase { Archive, Annul, TalkStart, Timer };
enum class HostStep { Archive, Annul, TalkStart, Timer, Destroy };

struct ReentryCase {
  const char* name;
  Phase phase;
  HostStep step;
};

void PrintTo(const ReentryCase& c, std::ostream* out) { *out << c.name; }

// A tariff request in an HCM_TARIFF_REQUEST block: its code and the int32 at offset.
int32_t RecordInt(const void* block, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t*>(block) + kEnvelopeRecord + offset, sizeof value);
  return value;
}
int32_t RequestCode(const void* block) {
  return RecordInt(block, offsetof(tTarRequestHeader, requestCode));
}

// What one order with the host's step at the phase's call-out stepAt (0: none) did.
struct OrderRun {
  int phaseCallOuts = 0;  // the phase's own, without those of the host's step
  std::optional<int64_t> phaseAnswer, stepAnswer;
  int32_t status = 0;
  bool destroyed = false;
};

class Reentry : public ::testing::TestWithParam<ReentryCase> {
 protected:
  OrderRun RunOrder(int stepAt);
};

OrderRun Reentry::RunOrder(int stepAt) {
  const ReentryCase& c = GetParam();
  PtHost host(std::make_unique<PtModule>(
      "linked", PtModule::EntryPoints{PT_Initialize, PT_Finalize, PT_ProcessMessage}));
  HostInterposer interposer(*host.Module());
  ServiceLedger ledger;
  OrderRun run;
  tPTHandle blank = 0;
  bool inPhase = false, inStep = false, stepDone = false, checking = true;
  bool opening[3] = {false, false, false};  // request 30 on its way, by side (0 and 2)
  std::set<int32_t> answeredAfterDestroy;   // services whose request 30 outlived the destroy

  const auto hostStep = [&] {
    OrderScenario order(host, blank, kRecord);
    switch (c.step) {
      case HostStep::Archive:
        run.stepAnswer = order.Archive().answer;
        break;
      case HostStep::Annul:
        run.stepAnswer = order.Annul().answer;
        break;
      case HostStep::TalkStart:
        order.StartTalk();
        break;
      case HostStep::Timer:
        order.Tick();
        break;
      case HostStep::Destroy:
        order.Destroy();
        run.destroyed = true;
        break;
    }
  };

  interposer.SetHook([&](tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
    const bool tariff = code == HCM_TARIFF_REQUEST && block;
    const int32_t request = tariff ? RequestCode(block) : 0;
    if (checking && run.destroyed) {
      const bool lateFinish =
          request == kTarFinishService &&
          answeredAfterDestroy.count(RecordInt(block, offsetof(tTarFinishServiceRequest, serviceId)));
      EXPECT_TRUE(code == HCM_FORM_HIDDEN || lateFinish)
          << "call-out " << code << " (request " << request << ") after the blank's destroy";
    }
    int side = -1;
    if (request == kTarCreateService) {
      side = RecordInt(block, offsetof(tTarCreateServiceRequest, side)) == 2 ? 2 : 0;
      EXPECT_FALSE(opening[side]) << "request 30 of side " << side << " while one is on its way";
      opening[side] = true;
    }
    const auto sent = ledger.Sent(code, block);
    if (inPhase && !inStep && ++run.phaseCallOuts == stepAt && !stepDone) {
      stepDone = true;
      inStep = true;
      hostStep();
      inStep = false;
    }
    const int32_t result = interposer.PassOn(handle, code, block, errOut);
    if (sent) ledger.Answered(*sent, block, (result & 0xFF) != 0);
    if (side >= 0) {
      opening[side] = false;
      if (run.destroyed)
        answeredAfterDestroy.insert(RecordInt(block, offsetof(tTarCreateServiceRequest, answer)));
    }
    return result;
  });

  EXPECT_EQ(host.Initialize().result, 1);
  SetUpExchange(host);
  TariffEngine& engine = host.Model().tariff.Engine();
  engine.AddNumberZone({"8495", 495, "Москва"});
  engine.SetRate(495, 5 * kUnit);
  engine.SetBalance(1, 500 * kUnit);
  engine.SetUpdatePeriod(10);  // the timer updates both services at talk seconds 11, 21, ...
  blank = Open(host);
  EXPECT_NE(blank, 0u);
  OrderScenario order(host, blank, kRecord);

  order.Connect('A', kCallA, "111", 4);
  const auto phase = [&](const std::function<std::optional<int64_t>()>& steps) {
    inPhase = true;
    run.phaseAnswer = steps();
    inPhase = false;
  };
  switch (c.phase) {
    case Phase::Archive:
      order.Connect('B', kCallB, "84951234567", 5);
      order.StartTalk();
      order.Event25();
      order.Tick(kTalkSeconds);
      phase([&] { return order.Archive().answer; });
      break;
    case Phase::Annul:
      order.Connect('B', kCallB, "84951234567", 5);
      phase([&] { return order.Annul().answer; });
      break;
    case Phase::TalkStart:
      order.AttachCall('B', kCallB, OrderScenario::CallSetup::Outgoing("84951234567"));
      order.Dial('B', 5);
      phase([&] {
        order.Answer('B');
        order.StartTalk();
        return order.Event25().answer;
      });
      order.Tick(kTalkSeconds);
      order.Archive();
      break;
    case Phase::Timer:
      order.Connect('B', kCallB, "84951234567", 5);
      order.StartTalk();
      order.Event25();
      order.Tick(60);
      phase([&] { return order.Tick().answer; });
      order.Tick(kTalkSeconds - 61);
      order.Archive();
      break;
  }
  if (tServiceExMTF* b = ObjectManager->Find<tServiceExMTF>(blank, okBlank))
    run.status = b->GetStatus();
  checking = false;
  EndHostObjects(host, blank);

  EXPECT_EQ(ledger.Faults(), std::vector<std::string>{});
  // What the module reported: each side's ended services, one after another, report each talk
  // second and each mark once (a voided one reports nothing). The ledger charges an order once
  // whatever its services report, so its money alone would not tell.
  std::map<int32_t, int64_t> secondsOfSide;
  int marks = 0;
  const std::map<int32_t, TariffEngine::Service> services = engine.Services();
  for (const TariffEngine::UsageRecord& usage : engine.UsageRecords()) {
    if (usage.outcome == "voided") continue;
    secondsOfSide[services.at(usage.serviceId).side] += usage.seconds;
    marks += int(std::count(usage.notes.begin(), usage.notes.end(), 'X'));
  }
  const int32_t talk = host.Model().blanks[kRecord].talkSeconds;
  for (const auto& [side, seconds] : secondsOfSide)
    EXPECT_LE(seconds, talk) << "the talk reported twice on side " << side;
  EXPECT_LE(marks, 1) << "X reported twice";
  EXPECT_LE(engine.Balance(TariffEngine::kRevenueAccount) + engine.Held(1), kOrderPrice);
  EXPECT_EQ(engine.PostingsSum(), 0);
  EXPECT_LE(host.Model().tariff.Count(kTarRegisterRefusal), 1u) << "X refused twice";
  const std::vector<std::string>& operations = host.Model().blanks[kRecord].operations;
  EXPECT_LE(std::count(operations.begin(), operations.end(), "archive") +
                std::count(operations.begin(), operations.end(), "annul"),
            1)
      << "an order ends once";
  const bool stepEnded = run.stepAnswer.value_or(0) == 1;
  const bool phaseEnds = c.phase == Phase::Archive || c.phase == Phase::Annul;
  if (phaseEnds && stepEnded && !run.destroyed) {
    const bool sameOperation = (c.phase == Phase::Archive) == (c.step == HostStep::Archive);
    EXPECT_EQ(run.phaseAnswer.value_or(0), sameOperation ? 1 : 0)
        << "the operation the host's own one ended answers as it did";
  }
  if (!run.destroyed && !stepEnded && c.phase != Phase::Annul) {
    EXPECT_EQ(run.status, bsArchived);
    EXPECT_EQ(engine.Balance(TariffEngine::kRevenueAccount), kOrderPrice) << "the order paid whole";
  }
  EXPECT_EQ(ObjectManager->Count(), 0);
  EXPECT_EQ(ObjectManager->DeferredCount(), 0);
  EXPECT_TRUE(host.Finalize().result);
  return run;
}

TEST_P(Reentry, EveryCallOutOfTheStepKeepsTheOrdersMoneyAndEnd) {
  const OrderRun clean = RunOrder(0);
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(clean.phaseCallOuts, 0);
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE("the host's step at call-out " + std::to_string(n) + " of " +
                 std::to_string(clean.phaseCallOuts));
    if (HasFailure() || RunOrder(n).phaseCallOuts < n) break;
  }
  EXPECT_GE(n, clean.phaseCallOuts) << "every call-out of the step had the host's step";
  std::printf("re-entry %s: the host's step at call-out 1 to %d of the step\n", GetParam().name,
              n - 1);
}

const ReentryCase kCases[] = {
    {"ArchiveWithinArchive", Phase::Archive, HostStep::Archive},
    {"AnnulWithinArchive", Phase::Archive, HostStep::Annul},
    {"TalkStartWithinArchive", Phase::Archive, HostStep::TalkStart},
    {"TimerWithinArchive", Phase::Archive, HostStep::Timer},
    {"DestroyWithinArchive", Phase::Archive, HostStep::Destroy},
    {"AnnulWithinAnnul", Phase::Annul, HostStep::Annul},
    {"ArchiveWithinAnnul", Phase::Annul, HostStep::Archive},
    {"TalkStartWithinAnnul", Phase::Annul, HostStep::TalkStart},
    {"DestroyWithinAnnul", Phase::Annul, HostStep::Destroy},
    {"TalkStartWithinTalkStart", Phase::TalkStart, HostStep::TalkStart},
    {"ArchiveWithinTalkStart", Phase::TalkStart, HostStep::Archive},
    {"AnnulWithinTalkStart", Phase::TalkStart, HostStep::Annul},
    {"DestroyWithinTalkStart", Phase::TalkStart, HostStep::Destroy},
    {"TimerWithinTimer", Phase::Timer, HostStep::Timer},
    {"ArchiveWithinTimer", Phase::Timer, HostStep::Archive},
    {"DestroyWithinTimer", Phase::Timer, HostStep::Destroy},
};

INSTANTIATE_TEST_SUITE_P(Order, Reentry, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
