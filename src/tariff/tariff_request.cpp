// Tariff requests through the tariff channel: header, envelope and outcome.
#include "tariff/tariff_request.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>

#include "boundary/param_block.h"
#include "proxies/tariff_channel.h"

namespace {
constexpr int32_t kErrorBadRecord = 4;
constexpr int32_t kErrorNoAnswer = 1;
constexpr int32_t kPresetStatus = 3;
constexpr int32_t kPresetError = 1;
constexpr int32_t kHeaderSize = int32_t(sizeof(tTarRequestHeader));
}  // namespace

void SetTarError(int32_t* errOut, int32_t code) {
  if (errOut) *errOut = code;
}

void* InitTarRequest(void* record, int32_t size) {
  if (!record || size < int32_t(sizeof(int32_t))) return nullptr;
  std::memset(record, 0, size_t(size));
  BlockPut<int32_t>(record, offsetof(tTarRequestHeader, recSize), size);
  return record;
}

int32_t CheckTarRequest(const void* record, int32_t minimum, int32_t* errOut) {
  if (!record || BlockGet<int32_t>(record, offsetof(tTarRequestHeader, recSize)) < minimum) {
    SetTarError(errOut, kErrorBadRecord);
    return kTarBadRecord;
  }
  SetTarError(errOut, 0);
  return kTarDone;
}

int32_t SendTariffRequest(int32_t requestCode, void* record, int32_t timeout, int64_t blankId,
                          int32_t* errOut) {
  const int32_t checked = CheckTarRequest(record, kHeaderSize, errOut);
  if (checked != kTarDone) return checked;
  BlockPut<int32_t>(record, offsetof(tTarRequestHeader, requestCode), requestCode);
  BlockPut<int32_t>(record, offsetof(tTarRequestHeader, timeout), timeout);
  BlockPut<int64_t>(record, offsetof(tTarRequestHeader, blankId), blankId);
  BlockPut<int32_t>(record, offsetof(tTarRequestHeader, tarStatus), kPresetStatus);
  BlockPut<int32_t>(record, offsetof(tTarRequestHeader, tarError), kPresetError);
  const int32_t recSize = BlockGet<int32_t>(record, offsetof(tTarRequestHeader, recSize));
  bool answered = false;
  try {
    answered = SendTariffEnvelope(record, uint32_t(recSize));
  } catch (const std::exception&) {
    // Only the envelope's memory can fail here; the record has not been touched.
    answered = false;
  }
  // The host rewrites the whole record, its size field included; the record's size is the
  // module's, and a later request on the same record must not trust the host's figure.
  BlockPut<int32_t>(record, offsetof(tTarRequestHeader, recSize), recSize);
  if (!answered) {
    SetTarError(errOut, kErrorNoAnswer);
    return kTarNoAnswer;
  }
  SetTarError(errOut, BlockGet<int32_t>(record, offsetof(tTarRequestHeader, tarError)));
  return BlockGet<int32_t>(record, offsetof(tTarRequestHeader, tarStatus));
}

std::string GetTariffErrorText(int32_t baseIndex, int32_t errorCode) {
  return HostTariffErrorText(baseIndex, errorCode, nullptr);
}

TDateTime CutToSecond(TDateTime time) { return std::trunc(time * 86400.0) / 86400.0; }

TDateTime MiddleOfMinute(TDateTime time) { return (std::trunc(time * 1440.0) + 0.5) / 1440.0; }
