// The steps of an order's life: the model first, then the messages in a workstation's order.
#include "scenario/order_scenario.h"

#include <algorithm>
#include <cstring>

#include "exchange/host_key_codes.h"
#include "protocol/blank_property_ids.h"
#include "protocol/message_codes.h"
#include "protocol/result_codes.h"

namespace {
constexpr tPTHandle kFirstConnection = 0x40001;
}  // namespace

tPTHandle OrderScenario::OpenBlank(PtHost& host, tPTHandle record, tPTHandle session,
                                   int64_t blankId, const std::string& storedText) {
  // The record and session are entered first, as the module may ask for them while it creates the
  // blank. The reference is used again after Send, so the record must not move or go away
  // meanwhile.
  ExchangeModel::BlankRecord& kept = host.Model().AddBlank(record);
  if (session != 0) host.Model().AddSession(session);
  BlockBuilder create = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
  create.SetInt("hostHandle", record);
  create.SetInt("sessionHandle", session);
  create.SetInt("blankId", blankId);
  if (!storedText.empty()) create.PutArea("data", storedText);
  if (!host.Send(0, PTM_OBJECT_CREATE, create).result) return 0;
  kept.moduleHandle = tPTHandle(create.Int("blankHandle"));
  return kept.moduleHandle;
}

OrderScenario::OrderScenario(PtHost& host, tPTHandle blank, tPTHandle record, tPTHandle connection)
    : FHost(host), FBlank(blank), FRecord(record), FConnection(connection) {
  Record().moduleHandle = blank;
  if (FConnection == 0) FConnection = Model().FreeHandle(kFirstConnection);
}

// Makes the record again if the model no longer has it; the const queries use FindBlank so that
// asking never creates one.
ExchangeModel::BlankRecord& OrderScenario::Record() { return Model().AddBlank(FRecord); }

tPTHandle OrderScenario::CallOf(char party) const {
  const ExchangeModel::BlankRecord* record = FHost.Model().FindBlank(FRecord);
  if (record) {
    auto attached = record->calls.find(party);
    if (attached != record->calls.end()) return attached->second;
  }
  // After Detach the record no longer lists the call, but the messages that follow still have to
  // name it.
  auto last = FLastCalls.find(party);
  return last == FLastCalls.end() ? 0 : last->second;
}

ExchangeModel::Call* OrderScenario::ModelCall(char party) {
  const tPTHandle call = CallOf(party);
  return call ? Model().FindCall(call) : nullptr;
}

ExchangeModel::Connection* OrderScenario::ModelConnection() {
  const tPTHandle connection = Record().connection;
  return connection ? Model().FindConnection(connection) : nullptr;
}

bool OrderScenario::Talking() const {
  const ExchangeModel::BlankRecord* record = FHost.Model().FindBlank(FRecord);
  if (!record || record->connection == 0) return false;
  const ExchangeModel::Connection* connection = FHost.Model().FindConnection(record->connection);
  return connection && connection->state == kConnectionTalking;
}

OrderScenario::Outcome OrderScenario::Notify(uint32_t code) {
  return {FHost.Send(FBlank, code, nullptr), std::nullopt, {}};
}

OrderScenario::Outcome OrderScenario::SendBlock(uint32_t code, BlockBuilder& block) {
  Outcome outcome{FHost.Send(FBlank, code, block), std::nullopt, {}};
  // Some answers overwrite what was sent: a refused message leaves the sent value there.
  if (outcome.reply.result && block.Layout()->Field("answer")) outcome.answer = block.Int("answer");
  return outcome;
}

OrderScenario::Outcome OrderScenario::SendCall(uint32_t code, char party) {
  BlockBuilder block = BlockBuilder::ToModule(code);
  block.SetInt("call", CallOf(party));
  return SendBlock(code, block);
}

OrderScenario::Outcome OrderScenario::Execute(uint32_t window) {
  if (window == 0) {
    BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
    show.SetInt("mode", 0);
    if (FHost.Send(FBlank, PTM_BLANK_SHOW, show).result) window = uint32_t(show.Int("window"));
  }
  const Trace& trace = FHost.GetTrace();
  const size_t from = trace.Forgotten() + trace.Size();
  if (window == 0 || !FHost.PressKey(window, kKeyPageUp)) return {{false, PTE_NO_OBJECT}, {}, {}};
  bool executed = false;
  for (size_t i = std::max(from, trace.Forgotten()); i < trace.Forgotten() + trace.Size(); ++i) {
    const TraceEntry& e = trace.Entries()[i - trace.Forgotten()];
    executed = executed || (!e.entryPoint && e.direction == MessageDirection::ToHost &&
                            e.code == HCM_BLANK_EXECUTE && e.handle == FRecord && e.result);
  }
  return {{executed, executed ? PTE_OK : PTE_ERROR}, {}, {}};
}

OrderScenario::Outcome OrderScenario::AttachCall(char party, tPTHandle call,
                                                 const CallSetup& setup) {
  Model().AttachCall(FRecord, party, call, setup, FConnection);
  FLastCalls[party] = call;
  return SendCall(PTM_BLANK_CALL_ATTACHED, party);
}

OrderScenario::Outcome OrderScenario::Connect(char party, tPTHandle call,
                                              const std::string& dialText, int32_t channel) {
  // The call the operator places comes with its channel and the number it reaches.
  CallSetup setup = CallSetup::Outgoing(dialText, channel);
  setup.callerNumber = dialText;
  // This reply and Dial's are dropped, and the answer is sent even if the module refused the
  // earlier messages.
  AttachCall(party, call, setup);
  Dial(party, channel);
  return Answer(party);
}

OrderScenario::Outcome OrderScenario::Dial(char party, int32_t channel) {
  if (ExchangeModel::Call* c = ModelCall(party)) ExchangeModel::Dial(*c, channel);
  return SendCall(PTM_BLANK_CALL_STATE_CHANGED, party);
}

OrderScenario::Outcome OrderScenario::Answer(char party) {
  if (ExchangeModel::Call* c = ModelCall(party)) c->linkState = kLinkConnected;
  return SendCall(PTM_BLANK_CALL_ANSWERED, party);
}

OrderScenario::Outcome OrderScenario::StartTalk() {
  // Without a connection the state has nowhere to go, so Talking stays false and Tick counts no
  // seconds.
  if (ExchangeModel::Connection* connection = ModelConnection())
    connection->state = kConnectionTalking;
  return Notify(PTM_BLANK_TALK_STARTED);
}

OrderScenario::Outcome OrderScenario::StopTalk() {
  if (ExchangeModel::Connection* connection = ModelConnection())
    connection->state = kConnectionIdle;
  return Notify(PTM_BLANK_TALK_STOPPED);
}

OrderScenario::Outcome OrderScenario::CheckTalkLimit() {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_CHECK_TALK_LIMIT);
  return SendBlock(PTM_BLANK_CHECK_TALK_LIMIT, block);
}

OrderScenario::Outcome OrderScenario::TellTalkSeconds() {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_SET_PROPERTY);
  block.SetInt("propertyId", BP_TALK_SECONDS);
  // The total so far, not the second just added: at 3 seconds the area holds 03 00 00 00.
  const int32_t seconds = Record().talkSeconds;
  char bytes[sizeof seconds];
  std::memcpy(bytes, &seconds, sizeof seconds);  // little-endian, as every block integer
  block.PutArea("value", std::string_view(bytes, sizeof bytes));
  return SendBlock(PTM_BLANK_SET_PROPERTY, block);
}

OrderScenario::Outcome OrderScenario::Tick(int seconds) {
  Outcome last;
  for (int i = 0; i < seconds; ++i) {
    if (FBeforeEachTick) FBeforeEachTick();
    ++FTicks;
    if (Talking()) {
      ++Record().talkSeconds;
      TellTalkSeconds();
    }
    // Fresh for each tick, so only the last tick's check is returned: on a new scenario with a
    // connection, Tick(4) with period 3 checks on tick 3 and returns no answer.
    std::optional<int64_t> checked;
    // FTicks runs on across calls and through ticks without a connection. The test for a positive
    // period also keeps the remainder from dividing by zero.
    if (Record().connection != 0 && FLimitCheckPeriod > 0 && FTicks % FLimitCheckPeriod == 0)
      checked = CheckTalkLimit().answer;
    last = Notify(PTM_BLANK_TIMER);
    last.answer = checked;
  }
  return last;
}

OrderScenario::Outcome OrderScenario::Release(char party, int32_t state) {
  // Read before the model changes, because it decides on the stop message. Either party's release
  // ends the talk, and both the idle connection and the ended call are in the model before the
  // first message goes out.
  const bool talking = Talking();
  if (talking) ModelConnection()->state = kConnectionIdle;
  if (ExchangeModel::Call* c = ModelCall(party)) {
    c->state = state;
    c->linkState = kLinkIdle;
  }
  if (talking) Notify(PTM_BLANK_TALK_STOPPED);
  return SendCall(PTM_BLANK_CALL_RELEASED, party);
}

OrderScenario::Outcome OrderScenario::Detach(char party) {
  // The call the exchange placed is the party's last one too, once it has left.
  if (const tPTHandle call = CallOf(party)) FLastCalls[party] = call;
  ExchangeModel::BlankRecord& record = Record();
  record.calls.erase(party);
  if (record.calls.empty()) record.connection = 0;
  return SendCall(PTM_BLANK_CALL_DETACHED, party);
}

OrderScenario::Outcome OrderScenario::Change(char party, int32_t value,
                                             std::optional<std::string> dialText) {
  // An empty text still counts as a new one; only an absent text leaves the dialled number alone.
  if (ExchangeModel::Call* c = ModelCall(party); c && dialText) c->dialText = std::move(*dialText);
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_CALL_CHANGED);
  block.SetInt("call", CallOf(party));
  block.SetInt("value", value);
  return SendBlock(PTM_BLANK_CALL_CHANGED, block);
}

OrderScenario::Outcome OrderScenario::ChangeTariffData(
    char party, const ExchangeModel::Call::TariffData& data) {
  // The message itself names only the call, so the new values have to be in the model before it
  // goes.
  if (ExchangeModel::Call* c = ModelCall(party)) c->tariffData = data;
  return SendCall(PTM_BLANK_CALL_TAR_CHANGED, party);
}

OrderScenario::Outcome OrderScenario::Event25() { return Notify(PTM_BLANK_EVENT_25); }

OrderScenario::Outcome OrderScenario::UpdateView() {
  Notify(PTM_BLANK_UPDATE_VIEW);
  return Notify(PTM_BLANK_REFRESH);
}

OrderScenario::Outcome OrderScenario::Event26(uint8_t value) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_EVENT_26);
  block.SetInt("value", value);
  return SendBlock(PTM_BLANK_EVENT_26, block);
}

OrderScenario::Outcome OrderScenario::Event27(int32_t kind, uint8_t value) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_EVENT_27);
  // The names cross here: kind goes into the field value, and the parameter value into flag.
  block.SetInt("value", kind);
  block.SetInt("flag", value);
  return SendBlock(PTM_BLANK_EVENT_27, block);
}

OrderScenario::Outcome OrderScenario::Event2C() { return Notify(PTM_BLANK_EVENT_2C); }

OrderScenario::Outcome OrderScenario::Archive() {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_ARCHIVE);
  return SendBlock(PTM_BLANK_ARCHIVE, block);
}

OrderScenario::Outcome OrderScenario::Annul() {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_ANNUL);
  return SendBlock(PTM_BLANK_ANNUL, block);
}

OrderScenario::Outcome OrderScenario::Destroy() {
  // Only the record forgets the handle; FBlank keeps it for this message and any later step.
  Record().moduleHandle = 0;
  return Notify(PTM_OBJECT_DESTROY);
}
