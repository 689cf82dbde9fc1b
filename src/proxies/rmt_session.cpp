// The session proxy: questions about an operator session, and the channel lookup.
#include "proxies/rmt_session.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"
#include "proxies/send_to_host.h"

namespace {
using AttachBlock = tPTLetterCallBlock;

// Channel lookup block: fixed part, then room int32 channel numbers.
using LookupBlock = tPTFindChannelsBlock;
constexpr size_t kChannelCount = offsetof(LookupBlock, channelCount);
constexpr size_t kChannels = sizeof(LookupBlock);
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
  std::array<uint8_t, sizeof(AttachBlock)> block{};
  SetBlockSize(block.data(), sizeof(AttachBlock));
  BlockPut<char>(block.data(), offsetof(AttachBlock, letter), letter);
  BlockPut<uint32_t>(block.data(), offsetof(AttachBlock, call), call ? call->Handle() : 0);
  SendToHostFor(*this, HCM_SESSION_ATTACH_CALL, block.data(), nullptr);
}

void tRMTSession::FindChannels(std::string_view phone, int32_t lookupArg1, int32_t lookupArg2,
                               int32_t& count, int32_t* channels, std::string& phoneText) {
  phoneText = std::string(phone);
  // A negative room is no room: the block then has no array at all.
  const int32_t room = std::max(count, 0);
  std::vector<uint8_t> block(kChannels + 4 * size_t(room), 0);
  SetBlockSize(block.data(), uint32_t(block.size()));
  WriteShortText(block.data(), offsetof(LookupBlock, phone), phone, sizeof LookupBlock::phone - 1);
  BlockPut<int32_t>(block.data(), offsetof(LookupBlock, lookupArg1), lookupArg1);
  BlockPut<int32_t>(block.data(), offsetof(LookupBlock, lookupArg2), lookupArg2);
  BlockPut<int32_t>(block.data(), kChannelCount, room);
  BlockPut<int32_t>(block.data(), offsetof(LookupBlock, channelOffset), int32_t(kChannels));
  if (!SendToHostFor(*this, HCM_SESSION_FIND_CHANNELS, block.data(), nullptr)) {
    count = 0;
    return;
  }
  // The array is read where the module put it: the offset field is the module's own, and
  // a count beyond the room is the host's error.
  count = std::clamp(BlockGet<int32_t>(block.data(), kChannelCount), 0, room);
  if (channels && count > 0) std::memcpy(channels, block.data() + kChannels, 4 * size_t(count));
  // The host's form of the phone: a zero-terminated text in its field.
  phoneText =
      ReadZText(block.data(), offsetof(LookupBlock, phoneText), sizeof LookupBlock::phoneText);
}
