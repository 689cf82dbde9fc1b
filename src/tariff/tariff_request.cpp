// Tariff requests through the tariff channel: header, envelope and outcome; the time cuts.
#include "tariff/tariff_request.h"

#include <cstddef>
#include <cstring>
#include <exception>

#include "protocol/param_block.h"
#include "proxies/tariff_channel.h"

namespace {
constexpr int32_t kErrorBadRecord = 4;
constexpr int32_t kErrorNoAnswer = 1;
constexpr int32_t kPresetStatus = 3;
constexpr int32_t kPresetError = 1;
constexpr int32_t kHeaderSize = int32_t(sizeof(tTarRequestHeader));

// The parts' date, hour and minute at the given second, built as the date plus the time of
// day (EncodeDateTime), so that a whole second comes back bit for bit.
TDateTime AtSecond(const DateTimeParts& p, int second) {
  return EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, second, 0);
}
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

// Both cuts read the time through DecodeDateTime, which rounds to the millisecond first: a
// whole second that the double holds a hair below itself stays that second rather than
// falling to the one before (and a whole minute to the minute before).
TDateTime CutToSecond(TDateTime time) {
  const DateTimeParts p = DecodeDateTime(time);
  return AtSecond(p, p.second);
}

TDateTime MiddleOfMinute(TDateTime time) { return AtSecond(DecodeDateTime(time), 30); }
