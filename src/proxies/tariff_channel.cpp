// Tariff channel envelopes: request record out and back, error text.
#include "proxies/tariff_channel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "proxies/send_to_host.h"

namespace {
using Envelope = tPTLengthAndBytesBlock;
constexpr size_t kEnvelopeLength = offsetof(Envelope, length);
constexpr size_t kEnvelopeRecord = offsetof(Envelope, bytes);
// Header, the length field and one spare byte after the record.
constexpr uint32_t kEnvelopeOverhead = sizeof(Envelope);

using ErrorTextBlock = tPTTariffErrorTextBlock;
// Leaves out the field's last byte, so the read below never depends on the host having terminated
// a completely filled text.
constexpr size_t kErrorTextMax = sizeof ErrorTextBlock::text - 1;
}  // namespace

bool SendTariffEnvelope(void* record, uint32_t recSize) {
  // The length travels as an int32; a record that cannot be described so is not sent.
  if (!record || recSize > uint32_t(INT32_MAX) - kEnvelopeOverhead) return false;
  std::vector<uint8_t> block(size_t(recSize) + kEnvelopeOverhead, 0);
  SetBlockSize(block.data(), uint32_t(block.size()));
  BlockPut<int32_t>(block.data(), kEnvelopeLength, int32_t(recSize));
  std::memcpy(block.data() + kEnvelopeRecord, record, recSize);
  if (!SendToHost(0, HCM_TARIFF_REQUEST, block.data(), nullptr)) return false;
  const int32_t written = BlockGet<int32_t>(block.data(), kEnvelopeLength);
  // The sign is tested before the cast, since -1 as uint32_t would be huge and min would then pick
  // all of recSize. For a recSize of 100, a written length of 250 copies 100 bytes; one of 40
  // copies 40 and leaves the record's last 60 as they were.
  const uint32_t n = written <= 0 ? 0 : std::min(uint32_t(written), recSize);
  std::memcpy(record, block.data() + kEnvelopeRecord, n);
  return true;
}

std::string HostTariffErrorText(int32_t dbIndex, int32_t errorCode, bool* sent) {
  // Cleared first so that an empty result can be told apart: false means no answer, true means the
  // host answered with an empty text.
  if (sent) *sent = false;
  std::array<uint8_t, sizeof(ErrorTextBlock)> block{};
  SetBlockSize(block.data(), sizeof(ErrorTextBlock));
  BlockPut<int32_t>(block.data(), offsetof(ErrorTextBlock, dbIndex), dbIndex);
  BlockPut<int32_t>(block.data(), offsetof(ErrorTextBlock, errorCode), errorCode);
  BlockPut<int32_t>(block.data(), offsetof(ErrorTextBlock, reserved), 0);
  if (!SendToHost(0, HCM_TARIFF_ERROR_TEXT, block.data(), nullptr)) return {};
  if (sent) *sent = true;
  return ReadZText(block.data(), offsetof(ErrorTextBlock, text), kErrorTextMax);
}
