// ServiceOrder: one whole service order led through the module's entry points as a
// workstation leads it, on a host whose exchange and tariffication can serve it: the blank
// is created from stored text, shown, handed to the operator (typing phones and executing,
// where the test can reach the blank), connected, talked through with timer ticks and host
// events, archived or annulled (or dropped in the middle of the talk), saved, destroyed with
// every host object the module was told of.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/pt_api.h"
#include "exchange/pt_host.h"
#include "store/tariff_engine.h"

namespace service_order {

constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001, kCallA = 0x7001, kCallB = 0x7002;
constexpr int64_t kBlankId = 0x200000457;
constexpr const char* kStoredText =
    "localPhones=111\r\ndestPhones=84951234567\r\nServNotes=X\r\nnumLKA=4\r\nnumLKB=5\r\n";

// ArchiveMidTalk: archived while both calls are attached and connected, so that the module
// disconnects them itself.
enum class Ending { Archive, Annul, DropMidTalk, ArchiveMidTalk };

struct Plan {
  Ending ending = Ending::Archive;
  int talkSeconds = 5;
  // What the operator does in the window with the blank of this handle; empty: nothing.
  std::function<void(tPTHandle blank)> operate;
};

// Accounts, prices, channels and the blank's record, so that the order charges:
// SetUpLedger and SetUpModel.
void SetUpExchange(PtHost& host);
// The paying account, the ordered service's price, the blank's session phone and the update
// period, in the tariff engine's database.
void SetUpLedger(TariffEngine& tariff);
// The engine answering tariff requests, the channels, the session and the blank's record.
void SetUpModel(PtHost& host);
// PTM_OBJECT_CREATE from stored text: the module's handle, 0 when it made none.
tPTHandle Open(PtHost& host, const std::string& storedText = kStoredText);
// Leads the open order through its life up to its ending; the blank stays listed.
void Run(PtHost& host, tPTHandle blank, const Plan& plan);
// The blank's stored text (PTM_BLANK_SAVE_DATA); empty when the module answered false.
std::string Save(PtHost& host, tPTHandle blank);
// PTM_OBJECT_DESTROY for the blank (unless 0) and for every call, connection and session of
// the host.
void EndHostObjects(PtHost& host, tPTHandle blank);
// The whole order on a set-up host: Open, Run, Save, EndHostObjects. The saved text, or
// empty when nothing was saved.
std::string RunWhole(PtHost& host, const Plan& plan);

}  // namespace service_order
