// Tariff channel envelopes: request record out and back, error text.
#include "proxies/tariff_channel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "proxies/send_to_host.h"

namespace {
constexpr size_t kEnvelopeLength = 9, kEnvelopeRecord = 13;
// Header, the length field and one spare byte after the record.
constexpr uint32_t kEnvelopeOverhead = 14;

constexpr uint32_t kErrorTextBlockSize = 1046;
constexpr size_t kErrorDbIndex = 9, kErrorCode = 13, kErrorText = 17, kErrorReserved = 1042;
constexpr size_t kErrorTextMax = 1024;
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
  const uint32_t n = written <= 0 ? 0 : std::min(uint32_t(written), recSize);
  std::memcpy(record, block.data() + kEnvelopeRecord, n);
  return true;
}

std::string HostTariffErrorText(int32_t dbIndex, int32_t errorCode, bool* sent) {
  if (sent) *sent = false;
  std::array<uint8_t, kErrorTextBlockSize> block{};
  SetBlockSize(block.data(), kErrorTextBlockSize);
  BlockPut<int32_t>(block.data(), kErrorDbIndex, dbIndex);
  BlockPut<int32_t>(block.data(), kErrorCode, errorCode);
  BlockPut<int32_t>(block.data(), kErrorReserved, 0);
  if (!SendToHost(0, HCM_TARIFF_ERROR_TEXT, block.data(), nullptr)) return {};
  if (sent) *sent = true;
  return ReadZText(block.data(), kErrorText, kErrorTextMax);
}
