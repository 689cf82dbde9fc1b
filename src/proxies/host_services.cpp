// Global host services: key offer, activation check, current session, channel texts and
// host values.
#include "proxies/host_services.h"

#include <array>

#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "proxies/proxy_lookup.h"
#include "proxies/send_to_host.h"

namespace {
constexpr uint32_t kKeyBlockSize = 16;
constexpr size_t kKeyCode = 9, kKeyShift = 11, kKeyHandled = 15;

constexpr uint32_t kChannelTextBlockSize = 32794;
constexpr size_t kChannelNumber = 9, kChannelKind = 13, kChannelRoom = 17, kChannelText = 21;
constexpr int32_t kChannelTextRoom = 32768;
// A zero int32 here before reading bounds the text to 32769 characters whatever the host
// wrote.
constexpr size_t kChannelTextStop = 32790;

constexpr uint32_t kValueBlockSize = 21;
constexpr size_t kValueId = 9, kValueSize = 13, kValue = 17;
}  // namespace

bool HostKey(uint16_t& key, int32_t shift) {
  std::array<uint8_t, kKeyBlockSize> block{};
  SetBlockSize(block.data(), kKeyBlockSize);
  BlockPut<uint16_t>(block.data(), kKeyCode, key);
  BlockPut<int32_t>(block.data(), kKeyShift, shift);
  if (!SendToHost(0, HCM_GLOBAL_KEY, block.data(), nullptr)) return false;
  key = BlockGet<uint16_t>(block.data(), kKeyCode);
  return block[kKeyHandled] != 0;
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
  std::array<uint8_t, kChannelTextBlockSize> block{};
  SetBlockSize(block.data(), kChannelTextBlockSize);
  BlockPut<int32_t>(block.data(), kChannelNumber, channel);
  BlockPut<int32_t>(block.data(), kChannelKind, kind);
  BlockPut<int32_t>(block.data(), kChannelRoom, kChannelTextRoom);
  if (!SendToHost(0, HCM_GLOBAL_GET_CHANNEL_TEXT, block.data(), nullptr)) return false;
  BlockPut<int32_t>(block.data(), kChannelTextStop, 0);
  text = ReadZText(block.data(), kChannelText, kChannelTextStop - kChannelText);
  return true;
}

int32_t HostValue(int32_t id, int32_t def) {
  std::array<uint8_t, kValueBlockSize> block{};
  SetBlockSize(block.data(), kValueBlockSize);
  BlockPut<int32_t>(block.data(), kValueId, id);
  BlockPut<int32_t>(block.data(), kValueSize, int32_t(sizeof(int32_t)));
  if (!SendToHost(0, HCM_GLOBAL_GET_VALUE, block.data(), nullptr)) return def;
  return BlockGet<int32_t>(block.data(), kValue);
}
