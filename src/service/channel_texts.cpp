// Channel predicates over the host's channel texts.
#include "service/channel_texts.h"

#include "proxies/host_services.h"

namespace {
// The values go to HostChannelText unchanged as its kind argument, so renumbering one would
// request a different text.
enum tChannelTextKind : int32_t { ctOwnNumber = 1, ctType = 2, ctDirection = 3 };

// Whether the host gives the text; an empty answer gives none.
bool Ask(int32_t channel, tChannelTextKind kind, std::string& text) {
  return HostChannelText(channel, kind, text) && !text.empty();
}
}  // namespace

// A failed request returns a fresh empty string, whatever the call left in text.
std::string ChannelOwnNumber(int32_t channel) {
  std::string text;
  return Ask(channel, ctOwnNumber, text) ? text : std::string();
}

// The comparison is bytewise, so these literals must share the encoding of the texts
// HostChannelText returns.
bool IsSelfDialChannel(int32_t channel) {
  std::string type;
  if (!Ask(channel, ctType, type)) return false;
  return type == "ПА" || type == "МГЛ" || type == "АДАСЭ(д)";
}

bool IsSlmChannel(int32_t channel) {
  std::string type;
  return Ask(channel, ctType, type) && type == "СЛМ";
}

bool IsOutgoingChannel(int32_t channel) {
  std::string direction;
  return Ask(channel, ctDirection, direction) && direction == "исход";
}

// Wider than IsOutgoingChannel: a third direction text gives true here and false there, while a
// missing direction gives false in both.
bool IsNotIncomingChannel(int32_t channel) {
  std::string direction;
  return Ask(channel, ctDirection, direction) && direction != "входящ";
}
