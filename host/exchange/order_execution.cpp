// The exchange's side of an order's execution: its calls made from the blank's dial
// addresses, each step told to the blank.
#include "exchange/order_execution.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/pt_host.h"
#include "protocol/message_codes.h"

namespace {
constexpr tPTHandle kFirstCall = 0x7001, kFirstConnection = 0x40001;
// The slots of a dial address list's image.
constexpr int32_t kListSlots = 11;

// The blank's dial addresses for the party, as far as its answer holds them.
std::vector<tCallInfoRecord> DialAddresses(PtHost& host, tPTHandle blank, char party) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_GET_DIAL_ADDRESSES);
  block.SetInt("letter", uint8_t(party));
  if (!host.Send(blank, PTM_BLANK_GET_DIAL_ADDRESSES, block).result) return {};
  const std::span<uint8_t> list = block.Bytes("list");
  int32_t count = 0;
  std::memcpy(&count, list.data(), sizeof count);
  std::vector<tCallInfoRecord> records(size_t(std::clamp(count, 0, kListSlots)));
  for (size_t i = 0; i < records.size(); ++i)
    std::memcpy(&records[i], list.data() + sizeof count + i * sizeof(tCallInfoRecord),
                sizeof(tCallInfoRecord));
  return records;
}

// The number a dial address dials: its short text, cut to its room.
std::string PhoneOf(const tCallInfoRecord& address) {
  const size_t length = std::min<size_t>(address.dialString[0], sizeof address.dialString - 1);
  return std::string(reinterpret_cast<const char*>(address.dialString + 1), length);
}

void TellBlank(PtHost& host, tPTHandle blank, uint32_t code, tPTHandle call) {
  BlockBuilder block = BlockBuilder::ToModule(code);
  block.SetInt("call", call);
  host.Send(blank, code, block);
}

// The party's call to its first dial address, attached to the order and dialled.
void PlaceCall(PtHost& host, tPTHandle recordHandle, tPTHandle blank, char party,
               const tCallInfoRecord& address) {
  ExchangeModel& model = host.Model();
  const std::string phone = PhoneOf(address);
  const int32_t channel = model.FreeChannelFor(phone, address.channel);
  ExchangeModel::CallSetup setup = ExchangeModel::CallSetup::Outgoing(phone, channel);
  // The exchange shows the number the call reaches as its number.
  setup.callerNumber = phone;
  const tPTHandle call = model.FreeHandle(kFirstCall);
  model.AttachCall(recordHandle, party, call, setup, model.FreeHandle(kFirstConnection))
      .dialAddress = address;
  TellBlank(host, blank, PTM_BLANK_CALL_ATTACHED, call);
  ExchangeModel::Call* placed = model.FindCall(call);
  if (channel < 0 || !placed || placed->channel != channel) return;
  ExchangeModel::Dial(*placed, channel);
  TellBlank(host, blank, PTM_BLANK_CALL_STATE_CHANGED, call);
}
}  // namespace

bool ExecuteOrder(PtHost& host, tPTHandle recordHandle) {
  ExchangeModel& model = host.Model();
  for (const char party : {'A', 'B'}) {
    // Looked up again for each party: the blank hears of every step, and the host may be
    // asked anything meanwhile.
    const ExchangeModel::BlankRecord* record = model.FindBlank(recordHandle);
    if (!record || record->moduleHandle == 0) return false;
    if (record->calls.count(party)) continue;
    const tPTHandle blank = record->moduleHandle;
    const std::vector<tCallInfoRecord> addresses = DialAddresses(host, blank, party);
    if (!addresses.empty()) PlaceCall(host, recordHandle, blank, party, addresses.front());
  }
  ExchangeModel::BlankRecord* record = model.FindBlank(recordHandle);
  if (!record || !record->calls.count('B')) return false;
  // An order whose caller dials by himself has no party-A call to wait for.
  model.Link(*record, model.FreeHandle(kFirstConnection));
  return true;
}

void DialWaitingCall(PtHost& host, tPTHandle callHandle) {
  ExchangeModel& model = host.Model();
  const ExchangeModel::BlankRecord* record = model.RecordOfCall(callHandle);
  ExchangeModel::Call* call = model.FindCall(callHandle);
  if (!record || record->moduleHandle == 0 || !call || call->channel >= 0) return;
  const std::string phone = call->dialAddress ? PhoneOf(*call->dialAddress) : call->dialText;
  if (phone.empty()) return;
  int32_t channel =
      model.FreeChannelFor(phone, call->dialAddress ? call->dialAddress->channel : -1);
  if (channel < 0) channel = model.FreeChannelFor(phone, call->lastChannel);
  if (channel < 0) return;
  call->dialText = phone;
  if (!call->incoming) call->callerNumber = phone;
  ExchangeModel::Dial(*call, channel);
  TellBlank(host, record->moduleHandle, PTM_BLANK_CALL_STATE_CHANGED, callHandle);
}
