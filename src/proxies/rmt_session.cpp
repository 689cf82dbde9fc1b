// The session proxy: questions about an operator session, and the channel lookup.
#include "proxies/rmt_session.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"
#include "proxies/send_to_host.h"

namespace {
constexpr uint32_t kAttachBlockSize = 14;
constexpr size_t kAttachLetter = 9, kAttachCall = 10;

// Channel lookup block: fixed part, then room int32 channel numbers.
constexpr size_t kPhone = 9, kLookupArg1 = 74, kLookupArg2 = 78, kChannelCount = 82,
                 kChannelOffset = 86, kPhoneText = 90, kChannels = 155;
constexpr size_t kPhoneRoom = 64;
// The host's form of the phone: a zero-terminated text in the 65 bytes from 90.
constexpr size_t kPhoneTextMax = kChannels - kPhoneText;
}  // namespace

tRMTSession::tRMTSession(tPTHandle handle) : tInternalClass(handle) {}

tRMTSession::~tRMTSession() {
  try {
    if (FHandle != 0) SendToHostFor(*this, HCM_SESSION_RELEASE, nullptr, nullptr);
  } catch (...) {
  }
}

tRMTCall* tRMTSession::AskCall(uint32_t code) {
  const std::optional<uint32_t> call = AskOneValue(this, code);
  return call ? CallProxy(*call) : nullptr;
}

tRMTCall* tRMTSession::CurrentCall() { return AskCall(HCM_SESSION_GET_CALL); }
tRMTCall* tRMTSession::GetSelectedCall() { return AskCall(HCM_SESSION_GET_SELECTED_CALL); }

bool tRMTSession::TakeCall(tRMTCall* call) {
  return TellOneValue(this, HCM_SESSION_TAKE_CALL, call ? call->Handle() : 0);
}

bool tRMTSession::Enter() { return SendToHostFor(*this, HCM_SESSION_ENTER, nullptr, nullptr); }
bool tRMTSession::Leave() { return SendToHostFor(*this, HCM_SESSION_LEAVE, nullptr, nullptr); }
bool tRMTSession::ReturnToQueue() {
  return SendToHostFor(*this, HCM_SESSION_RETURN_TO_QUEUE, nullptr, nullptr);
}

void tRMTSession::AttachCall(tRMTCall* call, char letter) {
  std::array<uint8_t, kAttachBlockSize> block{};
  SetBlockSize(block.data(), kAttachBlockSize);
  block[kAttachLetter] = uint8_t(letter);
  BlockPut<uint32_t>(block.data(), kAttachCall, call ? call->Handle() : 0);
  SendToHostFor(*this, HCM_SESSION_ATTACH_CALL, block.data(), nullptr);
}

void tRMTSession::FindChannels(std::string_view phone, int32_t lookupArg1, int32_t lookupArg2,
                               int32_t& count, int32_t* channels, std::string& phoneText) {
  phoneText = std::string(phone);
  // A negative room is no room: the block then has no array at all.
  const int32_t room = std::max(count, 0);
  std::vector<uint8_t> block(kChannels + 4 * size_t(room), 0);
  SetBlockSize(block.data(), uint32_t(block.size()));
  WriteShortText(block.data(), kPhone, phone, kPhoneRoom);
  BlockPut<int32_t>(block.data(), kLookupArg1, lookupArg1);
  BlockPut<int32_t>(block.data(), kLookupArg2, lookupArg2);
  BlockPut<int32_t>(block.data(), kChannelCount, room);
  BlockPut<int32_t>(block.data(), kChannelOffset, int32_t(kChannels));
  if (!SendToHostFor(*this, HCM_SESSION_FIND_CHANNELS, block.data(), nullptr)) {
    count = 0;
    return;
  }
  // The array is read where the module put it: the offset field is the module's own, and
  // a count beyond the room is the host's error.
  count = std::clamp(BlockGet<int32_t>(block.data(), kChannelCount), 0, room);
  if (channels && count > 0) std::memcpy(channels, block.data() + kChannels, 4 * size_t(count));
  phoneText = ReadZText(block.data(), kPhoneText, kPhoneTextMax);
}
