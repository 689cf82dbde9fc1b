// Global host services: key offer, activation check, current session, channel texts and
// host values.
#include "proxies/host_services.h"

#include <array>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "proxies/proxy_lookup.h"
#include "proxies/send_to_host.h"

namespace {
using KeyBlock = tPTKeyBlock;
using ChannelBlock = tPTChannelTextBlock;
constexpr int32_t kChannelTextRoom = sizeof ChannelBlock::text - 1;
// A zero int32 after the text's field before reading bounds the text to 32769 characters
// whatever the host wrote.
constexpr size_t kChannelTextStop = offsetof(ChannelBlock, textStop);
using ValueBlock = tPTHostValueBlock;
}  // namespace

bool HostKey(uint16_t& key, int32_t shift) {
  std::array<uint8_t, sizeof(KeyBlock)> block{};
  SetBlockSize(block.data(), sizeof(KeyBlock));
  BlockPut<uint16_t>(block.data(), offsetof(KeyBlock, key), key);
  BlockPut<int32_t>(block.data(), offsetof(KeyBlock, shift), shift);
  if (!SendToHost(0, HCM_GLOBAL_KEY, block.data(), nullptr)) return false;
  key = BlockGet<uint16_t>(block.data(), offsetof(KeyBlock, key));
  return block[offsetof(KeyBlock, handled)] != 0;
}

int32_t HostActivateCheck() {
  return int32_t(AskOneValue(nullptr, HCM_GLOBAL_ACTIVATE_CHECK).value_or(0));
}

tRMTSession* HostSession() {
  const std::optional<uint32_t> session = AskOneValue(nullptr, HCM_GLOBAL_GET_SESSION);
  return session ? SessionProxy(*session) : nullptr;
}

bool HostChannelText(int32_t channel, int32_t kind, std::string& text) {
  text.clear();
  // Fixed size, so on the stack as every fixed block is; static would not survive a host
  // that asks again from inside its answer.
  std::array<uint8_t, sizeof(ChannelBlock)> block{};
  SetBlockSize(block.data(), sizeof(ChannelBlock));
  BlockPut<int32_t>(block.data(), offsetof(ChannelBlock, channel), channel);
  BlockPut<int32_t>(block.data(), offsetof(ChannelBlock, kind), kind);
  BlockPut<int32_t>(block.data(), offsetof(ChannelBlock, room), kChannelTextRoom);
  if (!SendToHost(0, HCM_GLOBAL_GET_CHANNEL_TEXT, block.data(), nullptr)) return false;
  BlockPut<int32_t>(block.data(), kChannelTextStop, 0);
  text = ReadZText(block.data(), offsetof(ChannelBlock, text), sizeof ChannelBlock::text);
  return true;
}

int32_t HostValue(int32_t id, int32_t def) {
  std::array<uint8_t, sizeof(ValueBlock)> block{};
  SetBlockSize(block.data(), sizeof(ValueBlock));
  BlockPut<int32_t>(block.data(), offsetof(ValueBlock, id), id);
  BlockPut<int32_t>(block.data(), offsetof(ValueBlock, size), int32_t(sizeof ValueBlock::value));
  if (!SendToHost(0, HCM_GLOBAL_GET_VALUE, block.data(), nullptr)) return def;
  return BlockGet<int32_t>(block.data(), offsetof(ValueBlock, value));
}
