// OrderScenario: one order's life as a workstation leads it, step by step. Each step first
// puts the exchange model where the step leaves the exchange (the call, its link, the blank
// record's calls and connection, the talk seconds), then sends the blank the messages a
// workstation sends for that step, in their order, and gives back what the module answered.
// Steps that make no sense (an answer before the dial, a second detach, anything after the
// destroy) are sent all the same: a workstation may do so, and the module must cope.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "protocol/pt_api.h"
#include "exchange/pt_host.h"

class OrderScenario {
 public:
  // The exchange's call, link and connection states, and its calls as they come.
  static constexpr int32_t kCallWaiting = ExchangeModel::kCallWaiting;
  static constexpr int32_t kCallOnChannel = ExchangeModel::kCallOnChannel;
  static constexpr int32_t kCallReleased = ExchangeModel::kCallReleased;
  static constexpr int32_t kCallFailed = ExchangeModel::kCallFailed;
  static constexpr uint8_t kLinkIdle = ExchangeModel::kLinkIdle;
  static constexpr uint8_t kLinkRinging = ExchangeModel::kLinkRinging;
  static constexpr uint8_t kLinkConnected = ExchangeModel::kLinkConnected;
  static constexpr int32_t kConnectionIdle = ExchangeModel::kConnectionIdle;
  static constexpr int32_t kConnectionTalking = ExchangeModel::kConnectionTalking;
  using CallSetup = ExchangeModel::CallSetup;

  // What the module answered a step: the reply to the step's last message, and the
  // message's answer field when it has one and the module answered true.
  struct Outcome {
    PtHost::Reply reply;
    std::optional<int64_t> answer;
    std::string said;  // what the module showed the operator meanwhile (Windows-1251)
  };

  // Opens a blank for record on the host, as a workstation opens a new order: the
  // module's handle of the new blank, 0 when the module made none.
  static tPTHandle OpenBlank(PtHost& host, tPTHandle record, tPTHandle session, int64_t blankId = 1,
                             const std::string& storedText = {});

  // The order of the module's blank, kept by the host as record (made when the model has
  // none). Its connection has the handle connection, or one the model does not use yet
  // when that is 0.
  OrderScenario(PtHost& host, tPTHandle blank, tPTHandle record, tPTHandle connection = 0);

  // The operator executes the order: the blank is shown in the module's window
  // (PTM_BLANK_SHOW), unless window names the one that shows it, and PgUp pressed there on
  // the host's keyboard. When its checks pass the
  // module asks the host to execute the order (HCM_BLANK_EXECUTE), and the exchange places
  // its calls before it answers. Outcome: true when the host executed the order during the
  // key; false with PTE_ERROR when the module or the exchange refused, with PTE_NO_OBJECT
  // when there was no window to press the key in.
  Outcome Execute(uint32_t window = 0);
  // The call comes to the order as the party's. Once both parties have a call the host
  // links them: the record gets its connection (state 0). An incoming party-A call gives
  // the record its caller number.
  Outcome AttachCall(char party, tPTHandle call, const CallSetup& setup);
  Outcome AttachCall(char party, tPTHandle call) { return AttachCall(party, call, CallSetup{}); }
  // The call gets a channel and rings: PTM_BLANK_CALL_STATE_CHANGED.
  Outcome Dial(char party, int32_t channel);
  // The party answers (link state 2): PTM_BLANK_CALL_ANSWERED, whose answer says whether
  // the talk may go on.
  Outcome Answer(char party);
  // The host calls dialText for the party on channel and the party answers: AttachCall of
  // an outgoing call, Dial and Answer, unasked by the module (a hostile host's step).
  // Outcome: the answer's.
  Outcome Connect(char party, tPTHandle call, const std::string& dialText, int32_t channel);
  // The talk runs (connection state 1) or ends (0).
  Outcome StartTalk();
  Outcome StopTalk();
  // PTM_BLANK_CHECK_TALK_LIMIT on its own.
  Outcome CheckTalkLimit();
  // seconds ticks of the workstation's clock. In each: while the talk runs, the talk
  // seconds grow by one and the blank is told them (PTM_BLANK_SET_PROPERTY, property 4);
  // while the blank has a connection, every LimitCheckPeriod-th tick checks the talk limit;
  // then PTM_BLANK_TIMER. Seconds first, so that the check and the timer see them; the check
  // before the timer, so that a call the check re-points is dialled by the same tick.
  // Outcome: the last timer's reply, the answer of the last tick's limit check.
  Outcome Tick(int seconds = 1);
  // The party's call ends with state (0 or 11), link state 0, keeping its channel. A talk
  // that runs stops first (PTM_BLANK_TALK_STOPPED), then PTM_BLANK_CALL_RELEASED.
  Outcome Release(char party, int32_t state = kCallReleased);
  // The call leaves the order (it keeps its letter, as the host still knows it); the last
  // call takes the connection with it.
  Outcome Detach(char party);
  // PTM_BLANK_CALL_CHANGED with value; dialText, when given, is what the call dials now.
  Outcome Change(char party, int32_t value, std::optional<std::string> dialText = {});
  // The call's four tariff values change: PTM_BLANK_CALL_TAR_CHANGED.
  Outcome ChangeTariffData(char party, const ExchangeModel::Call::TariffData& data);
  Outcome Event25();
  // The blank's window shows the calls as they are now, as a host with a window asks after
  // its call events: PTM_BLANK_UPDATE_VIEW (the source sign and which fields may change),
  // then PTM_BLANK_REFRESH (every field). Outcome: the refresh's.
  Outcome UpdateView();
  Outcome Event26(uint8_t value);
  Outcome Event27(int32_t kind, uint8_t value);
  Outcome Event2C();
  Outcome Archive();
  Outcome Annul();
  // PTM_OBJECT_DESTROY; later steps still name the blank's old handle.
  Outcome Destroy();

  // Called at the start of each tick, before the blank hears of it: the host's clock moves
  // a second there.
  void SetBeforeEachTick(std::function<void()> beforeEachTick) {
    FBeforeEachTick = std::move(beforeEachTick);
  }
  // The limit check's period in ticks (1 at first); 0: Tick never checks.
  void SetLimitCheckPeriod(int ticks) { FLimitCheckPeriod = ticks; }

  tPTHandle Blank() const { return FBlank; }
  tPTHandle Connection() const { return FConnection; }
  // The call attached for the party, else the last one it had (0: never one).
  tPTHandle CallOf(char party) const;
  bool Talking() const;
  ExchangeModel::BlankRecord& Record();

 private:
  ExchangeModel& Model() { return FHost.Model(); }
  // The model's record of the party's call (attached or last), or nullptr.
  ExchangeModel::Call* ModelCall(char party);
  ExchangeModel::Connection* ModelConnection();
  Outcome Notify(uint32_t code);
  Outcome SendBlock(uint32_t code, BlockBuilder& block);
  Outcome SendCall(uint32_t code, char party);
  Outcome TellTalkSeconds();

  PtHost& FHost;
  tPTHandle FBlank;
  tPTHandle FRecord;
  tPTHandle FConnection;
  std::map<char, tPTHandle> FLastCalls;
  std::function<void()> FBeforeEachTick;
  int FLimitCheckPeriod = 1;
  int64_t FTicks = 0;
};
