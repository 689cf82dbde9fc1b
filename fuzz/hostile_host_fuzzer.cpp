// A hostile host: the fuzzer's bytes decide every answer of the host callback (whether it
// answers, its result's bytes, the error code, any bytes of the block it writes back, the
// tariff records' status, error, length and answer values, a callback that raises, a blank
// destroyed from inside the callback, another step of the order led from inside the callback)
// while a whole service order runs through the module's entry points. Once the bytes run out, the exchange model answers. The module's promises,
// each a trap when broken:
//   - every tariff service the module saw created is finished exactly once, and none is
//     named again after it was finished;
//   - once the host's destroy of the blank has returned, no call-out is about it (it ended,
//     its services finished, inside the destroy);
//   - once the host destroyed its objects the blank is out of the handle table and nothing
//     waits to be freed; proxies of handles the host made up are freed when the host destroys
//     them, or by PT_Finalize, which succeeds, when an input asks for a reload;
//   - the stored text saved at the end loads back and saves to the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "fuzz_support.h"
#include "host_application.h"
#include "host_interposer.h"
#include "operator_steps.h"
#include "scenario/order_scenario.h"
#include "exchange/pt_host.h"
#include "service/service_blank.h"
#include "service_ledger.h"
#include "service_order.h"
#include "scratch_database.h"
#include "store/sqlite/sqlite_database.h"
#include "store/tariff_engine.h"
#include "protocol/tariff_records.h"

namespace {
constexpr size_t kEnvelopeLength = offsetof(tPTLengthAndBytesBlock, length);
constexpr size_t kEnvelopeRecord = offsetof(tPTLengthAndBytesBlock, bytes);
constexpr int kReloadOn = 21;

using fuzz_support::Check;

class HostileHost {
 public:
  HostileHost(PtHost& host, HostInterposer& interposer, const uint8_t* data, size_t size)
      : FHost(host), FInterposer(interposer), FBytes(data, size) {}

  tPTHandle blank = 0;       // the module's handle, once the host has it
  bool blankGone = false;    // the host destroyed it
  bool hostile = true;       // false: the model answers everything
  ServiceLedger ledger;

  // One input in 64 reloads the module after its order: building the module's window anew
  // was a tenth of the time at one in sixteen, and the load cycles are tested on their own.
  // Not on 0, which an empty input reads and which the fuzzer's inputs often end in: a
  // grown corpus had reloaded one input in seven.
  bool AsksForReload() { return FBytes.ConsumeIntegralInRange<int>(0, 63) == kReloadOn; }

  int32_t Answer(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
    // A destroyed blank tells the host nothing more about itself, nor asks anything.
    Check(!(blankGone && handle == service_order::kRecord));
    const auto request = ledger.Sent(code, block);
    int32_t result = 0;
    try {
      result = Decide(handle, code, block, errOut, request.has_value());
    } catch (...) {
      // A request sent is a request counted, also when the host raised.
      if (request) ledger.Answered(*request, block, false);
      throw;
    }
    if (request) ledger.Answered(*request, block, (result & 0xFF) != 0);
    return result;
  }

 private:
  int32_t Decide(tPTHandle handle, uint32_t code, void* block, int32_t* errOut, bool tariff) {
    if (!hostile || FBytes.remaining_bytes() == 0)
      return FInterposer.PassOn(handle, code, block, errOut);
    const uint32_t blockSize = block ? BlockGet<uint32_t>(block, 0) : 0;
    switch (FBytes.ConsumeIntegralInRange<int>(0, 8)) {
      case 0:  // any result, any error code, the block untouched
        if (errOut) *errOut = FBytes.ConsumeIntegral<int32_t>();
        return FBytes.ConsumeIntegral<int32_t>();
      case 1:  // the model's answer with some of its bytes overwritten
      case 2: {
        const int32_t result = FInterposer.PassOn(handle, code, block, errOut);
        Patch(block, blockSize);
        return result;
      }
      case 3:  // the whole block past its size field from the fuzzer, and true
        if (blockSize > 4) {
          const std::vector<uint8_t> bytes = FBytes.ConsumeBytes<uint8_t>(blockSize - 4);
          if (!bytes.empty()) std::memcpy(static_cast<uint8_t*>(block) + 4, bytes.data(), bytes.size());
        }
        return 1;
      case 4:  // a tariff answer with the status, error, length and answers chosen
        if (tariff) return TariffAnswer(handle, code, block, errOut, blockSize);
        return FInterposer.PassOn(handle, code, block, errOut);
      case 5:  // the callback raises
        throw std::runtime_error("hostile host");
      case 6:  // the blank is destroyed while the call-out runs, then the host answers
        DestroyBlank();
        return FInterposer.PassOn(handle, code, block, errOut);
      case 7:  // another step of the order while the call-out runs, then the host answers
        LeadStep();
        return FInterposer.PassOn(handle, code, block, errOut);
      default:
        return FInterposer.PassOn(handle, code, block, errOut);
    }
  }

  // Up to four runs of bytes anywhere inside the block, its size field included.
  void Patch(void* block, uint32_t blockSize) {
    if (!block || blockSize == 0) return;
    const int runs = FBytes.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < runs && FBytes.remaining_bytes() > 0; ++i) {
      const uint32_t offset = FBytes.ConsumeIntegralInRange<uint32_t>(0, blockSize - 1);
      const std::vector<uint8_t> bytes =
          FBytes.ConsumeBytes<uint8_t>(FBytes.ConsumeIntegralInRange<uint32_t>(1, 8));
      const size_t n = std::min<size_t>(bytes.size(), blockSize - offset);
      if (n > 0) std::memcpy(static_cast<uint8_t*>(block) + offset, bytes.data(), n);
    }
  }

  int32_t TariffAnswer(tPTHandle handle, uint32_t code, void* block, int32_t* errOut,
                       uint32_t blockSize) {
    const int32_t result = FInterposer.PassOn(handle, code, block, errOut);
    const size_t record = kEnvelopeRecord;
    auto put = [&](size_t offset, int32_t value) {
      if (record + offset + sizeof value <= blockSize) BlockPut<int32_t>(block, record + offset, value);
    };
    put(offsetof(tTarRequestHeader, tarStatus), FBytes.ConsumeIntegralInRange<int32_t>(0, 3));
    put(offsetof(tTarRequestHeader, tarError), FBytes.ConsumeIntegralInRange<int32_t>(-1, 300));
    for (size_t i = 0; i < 5; ++i)
      put(offsetof(tTarCreateServiceRequest, answer) + i * 4, FBytes.ConsumeIntegral<int8_t>());
    if (FBytes.ConsumeBool())
      BlockPut<int32_t>(block, kEnvelopeLength, FBytes.ConsumeIntegral<int32_t>());
    return FBytes.ConsumeBool() ? result : 1;
  }

  // A step a workstation may take while it handles a call-out: a call answered, released or
  // detached, the talk started or stopped, a clock tick, a host event. Two levels deep at most,
  // so that an input's steps end.
  void LeadStep() {
    if (blank == 0 || blankGone || FStepDepth >= 2) return;
    ++FStepDepth;
    OrderScenario order(FHost, blank, service_order::kRecord);
    const char party = FBytes.ConsumeBool() ? 'A' : 'B';
    switch (FBytes.ConsumeIntegralInRange<int>(0, 7)) {
      case 0: order.Answer(party); break;
      case 1: order.Release(party); break;
      case 2: order.Detach(party); break;
      case 3: order.StartTalk(); break;
      case 4: order.StopTalk(); break;
      case 5: order.Tick(); break;
      case 6: order.Event25(); break;
      default: order.Event26(1); break;
    }
    --FStepDepth;
  }

  void DestroyBlank() {
    if (blank == 0 || blankGone) return;
    // A destroy that finds no blank (its own destroy is ending it now) changes nothing.
    if (FHost.Send(blank, PTM_OBJECT_DESTROY, nullptr).result) blankGone = true;
  }

  PtHost& FHost;
  HostInterposer& FInterposer;
  FuzzedDataProvider FBytes;
  int FStepDepth = 0;
};

// The saved text loads into a fresh service blank and saves to the same text. The blank has
// neither a host record nor an identifier, so that it asks the host nothing (an input zone,
// say) and keeps what it loaded.
void CheckStoredText(const std::string& saved) {
  tServiceExMTF again(ServiceExClass(), 0, 0, -1);
  again.LoadFromText(saved);
  std::string savedAgain;
  again.SaveToText(savedAgain);
  if (savedAgain != saved)
    std::fprintf(stderr, "saved:\n%s\nloaded and saved again:\n%s\n", saved.c_str(),
                 savedAgain.c_str());
  Check(savedAgain == saved);
}
}  // namespace

// The workstation, made once for the fuzzing process as a host is made once for a shift: its
// application, the module linked in and initialized behind the interposer, and a ledger in
// memory, migrated and set up for the order once, whose changes each input undoes.
struct Workstation {
  PtHost host{std::make_unique<PtModule>(
      "linked", PtModule::EntryPoints{PT_Initialize, PT_Finalize, PT_ProcessMessage})};
  HostInterposer interposer{*host.Module()};
  std::shared_ptr<ScratchDatabase> ledger;
};

Workstation* workstation = nullptr;

namespace {
std::shared_ptr<ScratchDatabase> OrderLedger() {
  const std::shared_ptr<SqliteDatabase> ready = SqliteDatabase::Open(":memory:");
  TariffEngine engine(ready);
  service_order::SetUpLedger(engine);
  return std::make_shared<ScratchDatabase>(ready);
}

// The host destroys what it still has in the module's table: proxies of handles it made up in
// its answers. Whether that emptied the table.
bool DestroyLeftovers(PtHost& host) {
  for (tPTHandle handle : ObjectManager->Handles()) host.Send(handle, PTM_OBJECT_DESTROY, nullptr);
  return ObjectManager->Count() == 0 && ObjectManager->DeferredCount() == 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::MakeHostApplication(argc, argv);
  // Never destroyed: Qt ends its own globals before a static of ours would end the module's
  // windows, and the process's end frees it.
  workstation = new Workstation;
  workstation->ledger = OrderLedger();
  Database::SetPrivateOpener([] { return workstation->ledger; });
  Check(workstation->host.Initialize().result == 1);
  return 0;
}

// One whole order on a fresh exchange. The module stays initialized from input to input, as
// it does for a workstation's shift. One input in 64 ends with PT_Finalize and
// PT_Initialize, which must free whatever the module still holds; the others end with the host
// destroying the proxies of handles it made up, each of which the module must free.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PtHost& host = workstation->host;
  const int32_t paymentType = host.Model().paymentType;
  workstation->ledger->Restart();
  host.Model() = ExchangeModel();
  host.Model().paymentType = paymentType;
  host.GetTrace().Clear();
  HostileHost hostile(host, workstation->interposer, data, size);
  workstation->interposer.SetHook([&](tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
    return hostile.Answer(handle, code, block, errOut);
  });
  const bool reload = hostile.AsksForReload();
  service_order::SetUpModel(host);
  hostile.blank = service_order::Open(host);
  std::string saved;
  if (hostile.blank != 0) {
    service_order::Plan plan;
    plan.talkSeconds = 3;
    plan.operate = TypePhonesAndExecute;
    service_order::Run(host, hostile.blank, plan);
    saved = service_order::Save(host, hostile.blank);
  }
  hostile.hostile = false;
  service_order::EndHostObjects(host, hostile.blank);
  hostile.blankGone = true;
  // The blank is gone and nothing waits to be freed.
  Check(ObjectManager->FindItem(hostile.blank) == nullptr && ObjectManager->DeferredCount() == 0);
  if (reload) {
    Check(host.Finalize().result);
    Check(host.Initialize().result == 1);
  } else {
    Check(DestroyLeftovers(host));
  }
  workstation->interposer.SetHook(nullptr);
  // Each broken promise named before the trap, so that a finding says which.
  const std::vector<std::string> faults = hostile.ledger.Faults(/*hostMayRefuseForGood=*/true);
  for (const std::string& fault : faults) std::fprintf(stderr, "tariff services: %s\n", fault.c_str());
  Check(faults.empty());
  if (!saved.empty()) CheckStoredText(saved);
  return 0;
}
