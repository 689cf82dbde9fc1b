// The service order's steps, on top of OrderScenario.
#include "service_order.h"

#include <vector>

#include "protocol/message_codes.h"
#include "paying_account.h"
#include "scenario/order_scenario.h"
#include "store/tariff_engine.h"

namespace service_order {

namespace {
constexpr int32_t kSaveRoom = 8000;
}  // namespace

void SetUpLedger(TariffEngine& tariff) {
  // The LL suffix is needed: the product is 10,000,000,000, beyond a 32-bit int.
  AddPayingAccount(tariff, 1, "111", 1000000 * 10000LL);
  AddPricedService(tariff, "X", 30 * 10000);
  // The same 111 is given to AddPayingAccount, stands in kStoredText and is party A's number in
  // Run, so change them together.
  tariff.SetSessionPhone(kBlankId, "111");
  tariff.Authorize(kBlankId, false);  // granted in full, as an execution does
  tariff.SetUpdatePeriod(2);
}

void SetUpExchange(PtHost& host) {
  SetUpLedger(host.Model().tariff.Engine());
  SetUpModel(host);
}

void SetUpModel(PtHost& host) {
  ExchangeModel& model = host.Model();
  model.tariff.UseEngine();
  // Channels 4 and 5 are the numLKA and numLKB of kStoredText and the ones Run connects the
  // parties on.
  model.AddChannel(4, "7004", "ПА", "входящ");
  model.AddChannel(5, "7005", "МГЛ", "исход");
  model.AddSession(kSession);
  model.currentSession = kSession;
  // The record carries the id that SetUpLedger authorized and that Open passes on; all three must
  // agree.
  model.AddBlank(kRecord).blankId = kBlankId;
}

tPTHandle Open(PtHost& host, const std::string& storedText) {
  return OrderScenario::OpenBlank(host, kRecord, kSession, kBlankId, storedText);
}

void Run(PtHost& host, tPTHandle blank, const Plan& plan) {
  BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
  host.Send(blank, PTM_BLANK_SHOW, show);
  if (plan.operate) plan.operate(blank);
  BlockBuilder parse = BlockBuilder::ToModule(PTM_BLANK_PARSE_NUMBER);
  parse.SetText("number", "84951234567");
  host.Send(blank, PTM_BLANK_PARSE_NUMBER, parse);

  OrderScenario order(host, blank, kRecord);
  order.Connect('A', kCallA, "111", 4);
  order.Connect('B', kCallB, "84951234567", 5);
  order.StartTalk();
  order.Event25();
  order.Tick(plan.talkSeconds);
  order.Event26(1);
  order.ChangeTariffData('B', {1, 2, 3, 4});
  order.CheckTalkLimit();
  // Leaves both calls attached and the blank shown, so ending them falls to the caller's
  // EndHostObjects.
  if (plan.ending == Ending::DropMidTalk) return;
  if (plan.ending == Ending::ArchiveMidTalk) {
    order.Archive();
    host.Send(blank, PTM_BLANK_HIDE, nullptr);
    return;
  }
  order.StopTalk();
  order.Release('A');
  order.Release('B');
  order.Detach('B');
  order.Detach('A');
  // Only Archive and Annul get this far, since both mid-talk endings returned above.
  if (plan.ending == Ending::Archive)
    order.Archive();
  else
    order.Annul();
  host.Send(blank, PTM_BLANK_HIDE, nullptr);
}

std::string Save(PtHost& host, tPTHandle blank) {
  // One constant both sizes the block and is announced as dataSize, so the module is not told of
  // more room than was asked for.
  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, kSaveRoom);
  save.SetInt("dataSize", kSaveRoom);
  if (!host.Send(blank, PTM_BLANK_SAVE_DATA, save).result) return {};
  return save.Text("data");
}

void EndHostObjects(PtHost& host, tPTHandle blank) {
  // Handles are gathered before the first destroy is sent, so the loop does not walk the model's
  // maps while the module handles a message and may call the host back. The blank goes first,
  // ahead of its calls, connections and session.
  std::vector<tPTHandle> handles;
  if (blank != 0) handles.push_back(blank);
  const ExchangeModel& model = host.Model();
  for (const auto& [handle, call] : model.calls) handles.push_back(handle);
  for (const auto& [handle, connection] : model.connections) handles.push_back(handle);
  for (const auto& [handle, session] : model.sessions) handles.push_back(handle);
  for (tPTHandle handle : handles) host.Send(handle, PTM_OBJECT_DESTROY, nullptr);
}

// The text is saved before the objects are destroyed, as the blank must still exist to answer.
// When Open gives 0 it returns at once and sends no destroys, so the host's session stays.
std::string RunWhole(PtHost& host, const Plan& plan) {
  const tPTHandle blank = Open(host);
  if (blank == 0) return {};
  Run(host, blank, plan);
  const std::string saved = Save(host, blank);
  EndHostObjects(host, blank);
  return saved;
}

}  // namespace service_order
