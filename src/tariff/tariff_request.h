// Tariff requests: preparing a request record, checking it, sending it to the host's
// tariffication through the tariff channel and reading its outcome, and the small helpers
// every request shares (blank identifiers, error texts, time cuts).
#pragma once

#include <cstdint>
#include <string>

#include "blank/blank_id.h"
#include "support/date_time.h"
#include "protocol/tariff_records.h"

// The time-out every request carries.
constexpr int32_t kTarTimeout = 0x7FFFFFFF;
// The identifier of requests that concern no blank: number -1 in database 0.
constexpr int64_t kTarNoBlankId = int64_t(0xFFFFFFFFu);
// Results of CheckTarRequest and SendTariffRequest besides the host's own tarStatus.
constexpr int32_t kTarDone = 0;
constexpr int32_t kTarBadRecord = 1;  // with error 4
constexpr int32_t kTarNoAnswer = 3;   // with error 1

// Stores code through errOut when it is given.
void SetTarError(int32_t* errOut, int32_t code);

// Zero-fills size bytes of record and sets its recSize. Answers record, or nullptr for no
// record or a size that cannot hold recSize (nothing is written then).
void* InitTarRequest(void* record, int32_t size);
template <typename Record>
Record* InitTarRequest(Record& record) {
  return static_cast<Record*>(InitTarRequest(&record, int32_t(sizeof(Record))));
}

// 0 with error 0 when record is given and its recSize is at least minimum; 1 with error 4
// otherwise.
int32_t CheckTarRequest(const void* record, int32_t minimum, int32_t* errOut);

// Fills in the header (code, timeout, blankId, tarStatus 3, tarError 1) and sends the
// recSize bytes of record to the host. With an answer: the record holds what the host wrote
// back (never beyond recSize, and recSize itself stays), errOut gets tarError and the result
// is tarStatus, 0 meaning done. A record shorter than the header is not sent: 1, error 4.
// No answer: 3, error 1.
int32_t SendTariffRequest(int32_t requestCode, void* record, int32_t timeout, int64_t blankId,
                          int32_t* errOut);

// The host's text for an error of its tariffication in a database; empty when the host does
// not answer.
std::string GetTariffErrorText(int32_t baseIndex, int32_t errorCode);

// The times requests carry: cut down to the whole second (requests 30, 40, 50, 60), or set
// to the middle of their minute (31, 71, 72, 80) so that queries within one minute match.
// The time is first rounded to the millisecond, as DecodeDateTime reads it, so a whole
// second or minute is never taken for the one before. A value that DecodeDateTime cannot
// place (not finite, outside years 1..9999) is read as 30 December 1899 00:00.
TDateTime CutToSecond(TDateTime time);
TDateTime MiddleOfMinute(TDateTime time);
