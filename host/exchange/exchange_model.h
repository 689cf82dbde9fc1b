// ExchangeModel: the host's picture of the exchange in memory, from which it answers
// the module's questions: operator sessions, channels, calls, connections, the values of
// HostValue, and what the module told the host (keys offered, templates, tariff requests).
// Its database keeps the blank store and the tariff engine: in memory unless UseDatabase
// opens a file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/host_values.h"
#include "protocol/pt_api.h"
#include "messages/block_view.h"
#include "protocol/call_info_record.h"
#include "store/blank_store.h"
#include "store/database.h"
#include "exchange/tariff_endpoint.h"

class ExchangeModel {
 public:
  // The call states of this exchange. The module relies only on 0, 11 and 12 being calls
  // without a channel; the rest is the exchange's own choice.
  static constexpr int32_t kCallWaiting = 12;   // attached, no channel yet
  static constexpr int32_t kCallOnChannel = 1;  // dialled, ringing or talking
  static constexpr int32_t kCallReleased = 0;   // ended after its talk
  static constexpr int32_t kCallFailed = 11;    // ended without one (busy, no answer)
  // Link states: the module tests 0 (not connected) and 2 (connected).
  static constexpr uint8_t kLinkIdle = 0;
  static constexpr uint8_t kLinkRinging = 1;
  static constexpr uint8_t kLinkConnected = 2;
  // Connection states: the module tests 0 and 1; 1 is the talk running.
  static constexpr int32_t kConnectionIdle = 0;
  static constexpr int32_t kConnectionTalking = 1;

  // A call as it comes to an order.
  struct CallSetup {
    int32_t channel = -1;  // -1: it waits for a channel
    bool incoming = false;
    std::string callerNumber;  // Windows-1251, as every text of the model
    std::string dialText;      // the number the call dials
    std::string infoText;

    // A call that rings in on channel from callerNumber.
    static CallSetup Incoming(int32_t channel, std::string callerNumber) {
      CallSetup setup;
      setup.channel = channel;
      setup.incoming = true;
      setup.callerNumber = std::move(callerNumber);
      return setup;
    }
    // A call the exchange makes to dialText, on channel, or on the one it gets later.
    static CallSetup Outgoing(std::string dialText, int32_t channel = -1) {
      CallSetup setup;
      setup.channel = channel;
      setup.dialText = std::move(dialText);
      return setup;
    }
  };

  struct Channel {
    int32_t number = 0;
    std::string ownNumber;  // HostChannelText kind 1
    std::string type;       // kind 2: "ПА", "МГЛ", ...
    std::string direction;  // kind 3: "исход", "входящ"
  };

  struct Call {
    int32_t state = 0;
    uint8_t linkState = 0;
    uint8_t returnFlag = 0;
    char letter = ' ';
    int32_t value0B = 0;
    double time = 0;
    int32_t channel = -1;
    std::string dialText;
    int32_t value0F = 0;
    int32_t value10 = 0;
    int32_t value13 = 0;
    std::optional<int32_t> value14;  // what the module last set
    std::optional<tCallInfoRecord> dialAddress;
    std::optional<int32_t> flag18;
    int32_t incoming = 0;
    std::optional<int32_t> value1C;
    std::optional<int32_t> flag1D;
    bool disconnected = false;
    int action1F = 0;
    int32_t lastChannel = -1;  // the line the exchange last cleared the call from
    std::string text22;
    int32_t value23 = 0;
    std::string callerNumber;
    // The four tariff values; answered only when present.
    struct TariffData {
      int32_t a = 0, b = 0;
      int64_t c = 0, d = 0;
    };
    std::optional<TariffData> tariffData;
    std::string infoText;  // may hold zero bytes: answered as it is
  };

  struct Session {
    tPTHandle currentCall = 0;
    tPTHandle selectedCall = 0;
    bool released = false;
    int enterCount = 0;
    int leaveCount = 0;
    int returnedToQueue = 0;
    std::vector<tPTHandle> takenCalls;
    std::vector<std::pair<tPTHandle, char>> attachedCalls;  // call, party letter
  };

  struct Connection {
    int32_t state = 0;
    std::optional<bool> limitNear;
    bool released = false;
  };

  // The channels that serve a phone, and the host's form of the phone.
  struct Route {
    std::vector<int32_t> channels;
    std::string phoneText;
  };

  struct KeyAnswer {
    uint16_t key = 0;  // the key code the host gives back
    bool handled = false;
  };

  // The host's record of a blank: what it answers the blank's questions with, and what
  // the blank told it.
  struct BlankRecord {
    int32_t orderNo = 0;
    double orderTime = 0;
    double dateTime = 0;
    int64_t blankId = -1;
    std::string data;                 // the stored blank data
    std::map<char, tPTHandle> calls;  // attached calls by party letter
    tPTHandle connection = 0;
    int32_t talkSeconds = 0;  // the talk's length as the host counts it
    int32_t tarError = 0;
    int32_t inputZone = -1;
    std::string callerNumber;
    tPTHandle duplicate = 0;     // the module's handle of the duplicate the host made
    tPTHandle moduleHandle = 0;  // the module's handle of this blank, once created
    std::vector<std::string> shownMessages;
    std::vector<std::string> operations;  // "archive", "annul", "postpone", "execute", ...
  };

  struct TemplateOutput {
    uint32_t code = 0;
    tPTHandle blankHandle = 0;  // the host's handle the message came with
    tPTHandle blank = 0;        // the module's handle of the blank
    int32_t templateId = 0;
  };

  // The blank store and the tariff engine keep their data in the database, or in one of
  // their own in memory: a program with its own opens no other.
  explicit ExchangeModel(std::shared_ptr<Database> database = nullptr);

  Channel& AddChannel(int32_t number, std::string ownNumber, std::string type,
                      std::string direction);
  Call& AddCall(tPTHandle handle);
  Session& AddSession(tPTHandle handle);
  Connection& AddConnection(tPTHandle handle);
  BlankRecord& AddBlank(tPTHandle handle);

  const Channel* FindChannel(int32_t number) const;
  // A handle from `from` on that no call, session, connection or blank record has.
  tPTHandle FreeHandle(tPTHandle from) const;
  Call* FindCall(tPTHandle handle);
  Session* FindSession(tPTHandle handle);
  Connection* FindConnection(tPTHandle handle);
  BlankRecord* FindBlank(tPTHandle handle);

  // From now on the blank store and the tariff engine keep their data in the database
  // (DatabaseError when it cannot be opened); what the one before held stays there.
  void UseDatabase(std::shared_ptr<Database> database);
  // What the module answered a message the host sent: a blank it created enters the store
  // with the text it was given, a blank it saved has its record's text replaced.
  void OnAnswered(uint32_t code, tPTHandle handle, const BlockView& block, bool result);

  std::map<int32_t, Channel> channels;
  std::map<tPTHandle, Call> calls;
  std::map<tPTHandle, Session> sessions;
  std::map<tPTHandle, Connection> connections;
  std::map<tPTHandle, BlankRecord> blanks;  // by the host's handle of its record
  std::map<std::string, Route> routes;      // by phone
  // Routes of the phones that begin so, when the phone has none of its own; the longest
  // beginning that fits counts ("" fits every phone).
  std::map<std::string, Route> routesByPrefix;
  const Route* RouteOf(const std::string& phone) const;

  // What the exchange's steps of an order do to the model (the blank is told of each by the
  // one who takes the step). The call comes to the blank of record as the party's: set up
  // as it comes, attached to the record. Once the order has a call of each party the
  // exchange links them (Link, with connection). An incoming party-A call gives the record
  // its caller number.
  Call& AttachCall(tPTHandle record, char party, tPTHandle call, const CallSetup& setup,
                   tPTHandle connection);
  // The order's calls in a connection of that handle, idle, unless it has one already.
  void Link(BlankRecord& record, tPTHandle connection);
  // The call gets the channel and rings.
  static void Dial(Call& call, int32_t channel);
  // Whether a call attached to an order holds the channel.
  bool ChannelInUse(int32_t channel) const;
  // The channel the exchange takes for a call to phone: asked when it is free (and one of
  // the exchange's, when it lists them), else the first free one that serves the phone
  // (RouteOf); -1 when none is free.
  int32_t FreeChannelFor(const std::string& phone, int32_t asked) const;
  // The record the call is attached to and the call's party there; nullptr when none.
  BlankRecord* RecordOfCall(tPTHandle call, char* party = nullptr);
  tPTHandle currentSession = 0;             // 0: the host has none to give

  // The operator of the workstation's session, as the host answers HostValue 1 (the host's
  // setting; a number such as an exchange gives its operators).
  static constexpr int32_t kDefaultOperator = 107;
  std::map<int32_t, int32_t> hostValues = {{HV_OPERATOR, kDefaultOperator}};  // HostValue ids the host knows
  std::map<uint16_t, KeyAnswer> keys;     // keys the host takes
  std::vector<std::pair<uint16_t, int32_t>> offeredKeys;
  std::optional<int32_t> activateCheck;
  int formShown = 0;
  int formHidden = 0;
  std::vector<TemplateOutput> templateOutputs;

  // Tariff channel: every request record as it came, and the outcome written into it.
  std::vector<std::string> tariffRequests;
  int32_t tariffStatus = 0;
  int32_t tariffError = 0;
  std::map<std::pair<int32_t, int32_t>, std::string> tariffErrorTexts;  // (db, code)
  int32_t paymentType = 0;  // the module's, once it is initialized
  // What the host's database failed to do (a write refused, locked past its deadline, or a
  // record of another order), in order: a run that has any did not keep everything.
  std::vector<std::string> databaseFailures;
  std::shared_ptr<Database> database;
  BlankStore store;
  // Scripted answers per request code, every request decoded by field name, and the engine.
  TariffEndpoint tariff;
};
