// What the service blank asks of the exchange's channels: their type and direction, as
// texts the host keeps for each channel. The texts compare exactly.
#pragma once

#include <cstdint>
#include <string>

// The channel's own number as the host shows it; empty when the host gives none.
std::string ChannelOwnNumber(int32_t channel);
// Type "ПА", "МГЛ" or "АДАСЭ(д)": the operator dials on it. False when the host gives no type.
bool IsSelfDialChannel(int32_t channel);
// Type "СЛМ".
bool IsSlmChannel(int32_t channel);
// Direction "исход".
bool IsOutgoingChannel(int32_t channel);
// The host gives a direction and it is not "входящ".
bool IsNotIncomingChannel(int32_t channel);
