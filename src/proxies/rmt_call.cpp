// The call proxy: one host message per question about the call.
#include "proxies/rmt_call.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "proxies/send_to_host.h"

namespace {
// The time block: the header and a double at offset 9.
constexpr uint32_t kTimeBlockSize = 17;

// Text block: the room, the text area, and an int32 the module sends as 0.
constexpr uint32_t kTextBlockSize = 146;
constexpr size_t kTextRoomField = 9, kText = 13, kTextReserved = 142;
constexpr int32_t kTextRoom = 128;

// Address block: the empty byte and the record.
constexpr uint32_t kAddressBlockSize = 411;
constexpr size_t kAddressEmpty = 9, kAddressRecord = 10;

constexpr uint32_t kTariffBlockSize = 33;
constexpr size_t kTariffA = 9, kTariffB = 13, kTariffC = 17, kTariffD = 25;

// Long text block: the host is told the room at offset 9 and answers the length there.
constexpr size_t kInfoLength = 9, kInfoText = 13;
constexpr int32_t kInfoRoom = 32782;
// The block announces only its fixed part; the room travels at offset 9.
constexpr uint32_t kInfoBlockSize = 14;

bool HasNoChannel(int32_t state) { return state == 0 || state == 11 || state == 12; }
}  // namespace

tRMTCall::tRMTCall(tPTHandle handle) : tInternalClass(handle) {}

bool tRMTCall::Send(uint32_t code, void* block) {
  return SendToHostFor(*this, code, block, nullptr);
}

int32_t tRMTCall::AskInt32(uint32_t code, int32_t fallback) {
  return int32_t(AskOneValue(this, code).value_or(uint32_t(fallback)));
}

// The value's first byte, as the host writes a byte answer.
uint8_t tRMTCall::AskByte(uint32_t code, uint8_t fallback) {
  return uint8_t(AskOneValue(this, code).value_or(fallback) & 0xFF);
}

void tRMTCall::TellInt32(uint32_t code, int32_t value) {
  TellOneValue(this, code, uint32_t(value));
}

std::string tRMTCall::AskText(uint32_t code) {
  std::array<uint8_t, kTextBlockSize> block{};
  SetBlockSize(block.data(), kTextBlockSize);
  BlockPut<int32_t>(block.data(), kTextRoomField, kTextRoom);
  BlockPut<int32_t>(block.data(), kTextReserved, 0);
  if (!Send(code, block.data())) return {};
  return ReadZText(block.data(), kText, kTextRoom);
}

int32_t tRMTCall::GetState() { return AskInt32(HCM_CALL_GET_STATE, 0); }
uint8_t tRMTCall::GetLinkState() { return AskByte(HCM_CALL_GET_LINK_STATE, 0); }
uint8_t tRMTCall::GetReturnFlag() { return AskByte(HCM_CALL_GET_RETURN_FLAG, 0); }
char tRMTCall::GetLetter() { return char(AskByte(HCM_CALL_GET_LETTER, ' ')); }
int32_t tRMTCall::GetValue0B() { return AskInt32(HCM_CALL_GET_VALUE_0B, -1); }

double tRMTCall::GetTime() {
  std::array<uint8_t, kTimeBlockSize> block{};
  SetBlockSize(block.data(), kTimeBlockSize);
  if (!Send(HCM_CALL_GET_TIME, block.data())) return -1.0;
  return BlockGet<double>(block.data(), kOneValueOffset);
}

int32_t tRMTCall::GetChannel() { return AskInt32(HCM_CALL_GET_CHANNEL, -1); }
std::string tRMTCall::GetDialText() { return AskText(HCM_CALL_GET_DIAL_TEXT); }
int32_t tRMTCall::GetValue0F() { return AskInt32(HCM_CALL_GET_VALUE_0F, -1); }
int32_t tRMTCall::GetValue10() { return AskInt32(HCM_CALL_GET_VALUE_10, -1); }
int32_t tRMTCall::GetValue13() { return AskInt32(HCM_CALL_GET_VALUE_13, -1); }
void tRMTCall::SetValue14(int32_t value) { TellInt32(HCM_CALL_SET_VALUE_14, value); }

const tCallInfoRecord* tRMTCall::GetDialAddress() {
  std::array<uint8_t, kAddressBlockSize> block{};
  SetBlockSize(block.data(), kAddressBlockSize);
  if (!Send(HCM_CALL_GET_DIAL_ADDRESS, block.data())) return nullptr;
  // A call that the host destroyed while it answered has no address any more.
  if (block[kAddressEmpty] != 0 || IsDestroyed()) return nullptr;
  std::memcpy(&FDialAddress, block.data() + kAddressRecord, sizeof FDialAddress);
  return &FDialAddress;
}

void tRMTCall::SetDialAddress(tCallInfoRecord* record) {
  std::array<uint8_t, kAddressBlockSize> block{};
  SetBlockSize(block.data(), kAddressBlockSize);
  block[kAddressEmpty] = record ? 0 : 1;
  if (record) {
    // GetChannel only for a call that has one: a state that says none costs no question.
    const bool noChannel = HasNoChannel(GetState());
    if (IsDestroyed()) return;  // destroyed while it answered: nothing more to tell it
    record->channel = noChannel ? -1 : GetChannel();
    std::memcpy(block.data() + kAddressRecord, record, sizeof *record);
    FDialAddress = *record;
  }
  Send(HCM_CALL_SET_DIAL_ADDRESS, block.data());
}

void tRMTCall::SetFlag18(uint8_t flag) { TellInt32(HCM_CALL_SET_FLAG_18, flag); }
int32_t tRMTCall::IsIncoming() { return AskInt32(HCM_CALL_IS_INCOMING, 0); }

bool tRMTCall::SetValue1C(int32_t value) {
  return TellOneValue(this, HCM_CALL_SET_VALUE_1C, uint32_t(value));
}

void tRMTCall::SetFlag1D(uint8_t flag) { TellInt32(HCM_CALL_SET_FLAG_1D, flag); }
bool tRMTCall::Disconnect() { return Send(HCM_CALL_DISCONNECT, nullptr); }
bool tRMTCall::Action1F() { return Send(HCM_CALL_ACTION_1F, nullptr); }
std::string tRMTCall::GetText22() { return AskText(HCM_CALL_GET_TEXT_22); }
int32_t tRMTCall::GetValue23() { return AskInt32(HCM_CALL_GET_VALUE_23, -1); }
std::string tRMTCall::GetCallerNumber() { return AskText(HCM_CALL_GET_CALLER_NUMBER); }

bool tRMTCall::GetTariffData(int32_t& a, int32_t& b, int64_t& c, int64_t& d) {
  a = b = 0;
  c = d = 0;
  std::array<uint8_t, kTariffBlockSize> block{};
  SetBlockSize(block.data(), kTariffBlockSize);
  if (!Send(HCM_CALL_GET_TARIFF_DATA, block.data())) return false;
  a = BlockGet<int32_t>(block.data(), kTariffA);
  b = BlockGet<int32_t>(block.data(), kTariffB);
  c = BlockGet<int64_t>(block.data(), kTariffC);
  d = BlockGet<int64_t>(block.data(), kTariffD);
  return true;
}

std::string tRMTCall::GetCallInfoText() {
  std::vector<uint8_t> block(kInfoText + kInfoRoom, 0);
  SetBlockSize(block.data(), kInfoBlockSize);
  BlockPut<int32_t>(block.data(), kInfoLength, kInfoRoom);
  if (!Send(HCM_CALL_GET_INFO_TEXT, block.data())) return {};
  const int32_t length = std::clamp(BlockGet<int32_t>(block.data(), kInfoLength), 0, kInfoRoom);
  return ReadZText(block.data(), kInfoText, size_t(length));
}
