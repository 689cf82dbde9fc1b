// The call proxy: one host message per question about the call.
#include "proxies/rmt_call.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "proxies/send_to_host.h"

namespace {
using TextBlock = tPTCallTextBlock;
// One byte less than the field, both as the room told to the host and as the reading limit, so the
// field's last byte is never taken as text.
constexpr int32_t kTextRoom = sizeof TextBlock::text - 1;

using AddressBlock = tPTDialAddressBlock;
constexpr size_t kAddressEmpty = offsetof(AddressBlock, empty);
constexpr size_t kAddressRecord = offsetof(AddressBlock, record);

using TariffBlock = tPTTariffDataBlock;

// Long text block: the host is told the room in the length field and answers the length
// there. The block announces only its fixed fields.
using InfoBlock = tPTLengthAndBytesBlock;
constexpr size_t kInfoLength = offsetof(InfoBlock, length), kInfoText = offsetof(InfoBlock, bytes);
constexpr int32_t kInfoRoom = 32782;

// State 0 is also GetState's fallback, so a call whose host does not answer counts as one without
// a channel.
bool HasNoChannel(int32_t state) { return state == 0 || state == 11 || state == 12; }
}  // namespace

tRMTCall::tRMTCall(tPTHandle handle) : tInternalClass(handle) {}

// Every question that carries its own block, and each bare command, goes through here; false means
// the host did not carry the message out, and the block then holds no answer to read.
bool tRMTCall::Send(uint32_t code, void* block) {
  return SendToHostFor(*this, code, block, nullptr);
}

int32_t tRMTCall::AskInt32(uint32_t code, int32_t fallback) {
  // The fallback passes through uint32_t and back unchanged: -1 becomes 0xFFFFFFFF and returns as
  // -1.
  return int32_t(AskOneValue(this, code).value_or(uint32_t(fallback)));
}

// The value's first byte, as the host writes a byte answer.
uint8_t tRMTCall::AskByte(uint32_t code, uint8_t fallback) {
  // The upper three bytes are dropped because only the low one belongs to the answer: 0x00000141
  // gives 0x41, the letter 'A'.
  return uint8_t(AskOneValue(this, code).value_or(fallback) & 0xFF);
}

// Drops the result, so the void setters cannot tell a refused message from a delivered one;
// SetValue1C calls TellOneValue itself to keep it.
void tRMTCall::TellInt32(uint32_t code, int32_t value) {
  TellOneValue(this, code, uint32_t(value));
}

// An empty result means either an empty text or no answer; callers cannot tell the two apart.
std::string tRMTCall::AskText(uint32_t code) {
  std::array<uint8_t, sizeof(TextBlock)> block{};
  SetBlockSize(block.data(), sizeof(TextBlock));
  BlockPut<int32_t>(block.data(), offsetof(TextBlock, room), kTextRoom);
  BlockPut<int32_t>(block.data(), offsetof(TextBlock, reserved), 0);
  if (!Send(code, block.data())) return {};
  return ReadZText(block.data(), offsetof(TextBlock, text), kTextRoom);
}

int32_t tRMTCall::GetState() { return AskInt32(HCM_CALL_GET_STATE, 0); }
uint8_t tRMTCall::GetLinkState() { return AskByte(HCM_CALL_GET_LINK_STATE, 0); }
uint8_t tRMTCall::GetReturnFlag() { return AskByte(HCM_CALL_GET_RETURN_FLAG, 0); }
char tRMTCall::GetLetter() { return char(AskByte(HCM_CALL_GET_LETTER, ' ')); }
int32_t tRMTCall::GetValue0B() { return AskInt32(HCM_CALL_GET_VALUE_0B, -1); }

double tRMTCall::GetTime() { return AskTime(this, HCM_CALL_GET_TIME).value_or(-1.0); }

int32_t tRMTCall::GetChannel() { return AskInt32(HCM_CALL_GET_CHANNEL, -1); }
std::string tRMTCall::GetDialText() { return AskText(HCM_CALL_GET_DIAL_TEXT); }
int32_t tRMTCall::GetValue0F() { return AskInt32(HCM_CALL_GET_VALUE_0F, -1); }
int32_t tRMTCall::GetValue10() { return AskInt32(HCM_CALL_GET_VALUE_10, -1); }
int32_t tRMTCall::GetValue13() { return AskInt32(HCM_CALL_GET_VALUE_13, -1); }
void tRMTCall::SetValue14(int32_t value) { TellInt32(HCM_CALL_SET_VALUE_14, value); }

const tCallInfoRecord* tRMTCall::GetDialAddress() {
  std::array<uint8_t, sizeof(AddressBlock)> block{};
  SetBlockSize(block.data(), sizeof(AddressBlock));
  if (!Send(HCM_CALL_GET_DIAL_ADDRESS, block.data())) return nullptr;
  // A call that the host destroyed while it answered has no address any more.
  if (block[kAddressEmpty] != 0 || IsDestroyed()) return nullptr;
  // Copied only after both checks, so a failed question leaves the last known address intact.
  std::memcpy(&FDialAddress, block.data() + kAddressRecord, sizeof FDialAddress);
  // Points into the proxy itself: the next successful GetDialAddress, or a SetDialAddress with a
  // record, overwrites what the caller sees, and the pointer must not outlive the proxy.
  return &FDialAddress;
}

void tRMTCall::SetDialAddress(tCallInfoRecord* record) {
  std::array<uint8_t, sizeof(AddressBlock)> block{};
  SetBlockSize(block.data(), sizeof(AddressBlock));
  // With the empty mark set, the record bytes stay zero and FDialAddress keeps its earlier
  // address.
  block[kAddressEmpty] = record ? 0 : 1;
  if (record) {
    // GetChannel only for a call that has one: a state that says none costs no question.
    const bool noChannel = HasNoChannel(GetState());
    if (IsDestroyed()) return;  // destroyed while it answered: nothing more to tell it
    // Filled in before the two copies below, so that the host, FDialAddress and the caller's
    // record all carry the same channel. It is -1 as well when GetChannel gets no answer.
    record->channel = noChannel ? -1 : GetChannel();
    std::memcpy(block.data() + kAddressRecord, record, sizeof *record);
    // Taken before sending, so DialAddress() shows the new record even if the host does not carry
    // the message out.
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
  std::array<uint8_t, sizeof(TariffBlock)> block{};
  SetBlockSize(block.data(), sizeof(TariffBlock));
  if (!Send(HCM_CALL_GET_TARIFF_DATA, block.data())) return false;
  a = BlockGet<int32_t>(block.data(), offsetof(TariffBlock, a));
  b = BlockGet<int32_t>(block.data(), offsetof(TariffBlock, b));
  c = BlockGet<int64_t>(block.data(), offsetof(TariffBlock, c));
  d = BlockGet<int64_t>(block.data(), offsetof(TariffBlock, d));
  return true;
}

std::string tRMTCall::GetCallInfoText() {
  // Sized for the fixed fields up to the text plus the full room, and kept on the heap because it
  // exceeds 32 KB.
  std::vector<uint8_t> block(kInfoText + kInfoRoom, 0);
  SetBlockSize(block.data(), sizeof(InfoBlock));
  BlockPut<int32_t>(block.data(), kInfoLength, kInfoRoom);
  if (!Send(HCM_CALL_GET_INFO_TEXT, block.data())) return {};
  // The host's length is not relied on: -5 becomes 0 and gives an empty text, 40000 becomes 32782,
  // so reading stays inside the block.
  const int32_t length = std::clamp(BlockGet<int32_t>(block.data(), kInfoLength), 0, kInfoRoom);
  return ReadZText(block.data(), kInfoText, size_t(length));
}
