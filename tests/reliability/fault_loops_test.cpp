// Fault loops: a whole service order runs again and again on a host that fails its N-th
// call-out, for N = 1, 2, ... until an order completes without reaching N. Failing means
// answering 0 with an error code (that call-out, or every one from there on), raising from
// the callback, destroying the blank from inside the callback before answering, or leading
// another step of the order (a call answered, released or detached, the talk started) from
// inside the callback before answering (the order archived or annulled among them), as a
// workstation may while it handles a call-out. The module is linked into the test, so that the
// sanitizers see all of it and the handle table can be looked at. Every N: the tariff
// services the module created are finished exactly once (a finish the host refused is sent
// again; one that a host refusing everything never takes is left to it), and once the host has
// destroyed its objects the handle table is empty and nothing waits to be freed; a blank that the
// host destroyed tells it nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "exchange/pt_host.h"
#include "host_interposer.h"
#include "operator_steps.h"
#include "scenario/order_scenario.h"
#include "service_ledger.h"
#include "service_order.h"

namespace {
using service_order::Ending;

// Refuse, Raise, DestroyBlank and Reenter fail the N-th call-out only; RefuseFromThereOn
// every one from the N-th on, as a host whose other side went away.
enum class Fault { Refuse, Raise, DestroyBlank, RefuseFromThereOn, Reenter };

struct LoopCase {
  const char* name;
  Fault fault;
  Ending ending;
  // Reenter: the step the host leads from inside the N-th call-out.
  void (*step)(OrderScenario& order) = nullptr;
};

void PrintTo(const LoopCase& loop, std::ostream* out) { *out << loop.name; }

struct Outcome {
  int callOuts = 0;
  int servicesCreated = 0;
  bool executed = false;
};

// One order with the fault at call-out failAt (0: none).
Outcome RunOrder(const LoopCase& loop, int failAt) {
  PtHost host(std::make_unique<PtModule>(
      "linked", PtModule::EntryPoints{PT_Initialize, PT_Finalize, PT_ProcessMessage}));
  HostInterposer interposer(*host.Module());
  ServiceLedger ledger;
  int callOuts = 0;
  tPTHandle blank = 0;     // once the host knows it
  bool blankGone = false;  // once the host destroyed it
  interposer.SetHook([&](tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
    EXPECT_FALSE(blankGone && handle == service_order::kRecord)
        << "call-out " << code << " about a blank after its destroy returned";
    const auto request = ledger.Sent(code, block);
    int32_t result = 0;
    ++callOuts;
    const bool failing = loop.fault == Fault::RefuseFromThereOn ? failAt > 0 && callOuts >= failAt
                                                                : callOuts == failAt;
    if (!failing) {
      result = interposer.PassOn(handle, code, block, errOut);
    } else if (loop.fault == Fault::Refuse || loop.fault == Fault::RefuseFromThereOn) {
      SetResultCode(errOut, PTE_ERROR);
    } else if (loop.fault == Fault::Raise) {
      if (request) ledger.Answered(*request, block, false);
      throw std::runtime_error("the host failed");
    } else if (loop.fault == Fault::Reenter) {
      if (blank != 0 && !blankGone) {
        OrderScenario order(host, blank, service_order::kRecord);
        loop.step(order);
      }
      result = interposer.PassOn(handle, code, block, errOut);
    } else {
      // A destroy that finds no blank (its own destroy is ending it now) changes nothing.
      if (blank != 0 && !blankGone && host.Send(blank, PTM_OBJECT_DESTROY, nullptr).result)
        blankGone = true;
      result = interposer.PassOn(handle, code, block, errOut);
    }
    if (request) ledger.Answered(*request, block, (result & 0xFF) != 0);
    return result;
  });

  EXPECT_EQ(host.Initialize().result, 1);
  service_order::SetUpExchange(host);
  blank = service_order::Open(host);
  if (blank != 0) {
    service_order::Plan plan;
    plan.ending = loop.ending;
    plan.operate = TypePhonesAndExecute;
    service_order::Run(host, blank, plan);
    service_order::Save(host, blank);
  }
  service_order::EndHostObjects(host, blank);
  blankGone = true;
  EXPECT_EQ(ObjectManager->Count(), 0) << "objects left in the handle table";
  EXPECT_EQ(ObjectManager->DeferredCount(), 0) << "objects waiting to be freed";
  EXPECT_TRUE(host.Finalize().result);
  EXPECT_EQ(ObjectManager, nullptr);
  EXPECT_EQ(ledger.Faults(loop.fault == Fault::RefuseFromThereOn), std::vector<std::string>{});
  const std::vector<std::string>& operations =
      host.Model().blanks[service_order::kRecord].operations;
  EXPECT_LE(std::count(operations.begin(), operations.end(), "archive") +
                std::count(operations.begin(), operations.end(), "annul"),
            1)
      << "an order ends once";
  return {callOuts, ledger.Created(),
          std::find(operations.begin(), operations.end(), "execute") != operations.end()};
}

class FaultLoop : public ::testing::TestWithParam<LoopCase> {};

// How many call-outs an order of each ending makes today, each of which its loop faults: a
// change that makes the order ask the host less, or ends a loop early, shows here.
int CallOutsToday(Ending ending) {
  switch (ending) {
    case Ending::Archive:
      return 291;
    case Ending::Annul:
      return 302;
    case Ending::DropMidTalk:
      return 249;
    case Ending::ArchiveMidTalk:
      return 276;
  }
  return 0;
}

TEST_P(FaultLoop, EveryFailedCallOutLeavesNothingOpen) {
  const LoopCase& loop = GetParam();
  const Outcome clean = RunOrder(loop, 0);
  ASSERT_TRUE(clean.executed) << "the operator should execute the order";
  ASSERT_GE(clean.servicesCreated, 2) << "the order should charge both parties";
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE("fault at call-out " + std::to_string(n));
    const int made = RunOrder(loop, n).callOuts;
    if (HasFailure() || made < n) break;
  }
  std::printf(
      "fault loop %s: %d orders, the fault at call-out 1 to %d; %d call-outs without "
      "a fault\n",
      loop.name, n, n - 1, clean.callOuts);
  EXPECT_GE(n - 1, CallOutsToday(loop.ending)) << "call-outs faulted";
}

INSTANTIATE_TEST_SUITE_P(
    ServiceOrder, FaultLoop,
    ::testing::Values(LoopCase{"RefuseArchive", Fault::Refuse, Ending::Archive},
                      LoopCase{"RefuseAnnul", Fault::Refuse, Ending::Annul},
                      LoopCase{"RefuseMidTalk", Fault::Refuse, Ending::DropMidTalk},
                      LoopCase{"RefuseFromThereOnArchive", Fault::RefuseFromThereOn,
                               Ending::Archive},
                      LoopCase{"RaiseArchive", Fault::Raise, Ending::Archive},
                      LoopCase{"DestroyArchive", Fault::DestroyBlank, Ending::Archive},
                      LoopCase{"DestroyMidTalk", Fault::DestroyBlank, Ending::DropMidTalk},
                      LoopCase{"DetachAWithinArchiveMidTalk", Fault::Reenter,
                               Ending::ArchiveMidTalk, [](OrderScenario& o) { o.Detach('A'); }},
                      LoopCase{"ReleaseBWithinArchive", Fault::Reenter, Ending::Archive,
                               [](OrderScenario& o) { o.Release('B'); }},
                      LoopCase{"AnswerBWithinArchive", Fault::Reenter, Ending::Archive,
                               [](OrderScenario& o) { o.Answer('B'); }},
                      LoopCase{"TalkStartsWithinArchive", Fault::Reenter, Ending::Archive,
                               [](OrderScenario& o) { o.StartTalk(); }},
                      LoopCase{"ArchiveWithinArchive", Fault::Reenter, Ending::Archive,
                               [](OrderScenario& o) { o.Archive(); }},
                      LoopCase{"AnnulWithinAnnul", Fault::Reenter, Ending::Annul,
                               [](OrderScenario& o) { o.Annul(); }}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
