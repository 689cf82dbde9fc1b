// The host's global services: messages that concern no host object and go out with
// handle 0. Each builds its block on the stack and falls back to a fixed value when the
// host does not carry the message out.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/host_values.h"

class tRMTSession;

// Offers a key to the host. When sent, key becomes the host's key code (it may change
// it) and the result is whether the host handled it; otherwise key stays, false.
// shift: 1 Shift, 2 Alt, 4 Ctrl, 8/16/32 left/right/middle button, 64 double click.
bool HostKey(uint16_t& key, int32_t shift);
// The host's answer on the blank window's activation; 0 when not carried out.
int32_t HostActivateCheck();
// The proxy of the current operator session; nullptr when the host does not answer.
tRMTSession* HostSession();
// A text about a channel (kind 1 its own number, 2 its type, 3 its direction). text is
// emptied first and set only when the result is true; at most 32769 characters are read.
bool HostChannelText(int32_t channel, int32_t kind, std::string& text);
// The host's value of id, or def when not carried out.
int32_t HostValue(int32_t id, int32_t def);
// The same for a value of the table, with its default.
inline int32_t HostValue(tHostValueId id) { return HostValue(id, HostValueDefault(id)); }
