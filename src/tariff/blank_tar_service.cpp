// A blank's tariff service: the bodies of requests 30, 40, 50 and 60 and what their answers
// change.
#include "tariff/blank_tar_service.h"

#include <bit>

#include "support/clock.h"
#include "tariff/tar_blank.h"
#include "tariff/tariff_request.h"

tBlankTarService::tBlankTarService(tTarBlank& blank, int32_t channel, const std::string& notes,
                                   const std::string& callText, const std::string& phone,
                                   TDateTime time, int32_t kind, int32_t side)
    : FBlank(&blank) {
  tTarCreateServiceRequest r;
  InitTarRequest(r);
  r.side = side;
  r.kind = kind;
  r.startTime = CutToSecond(time);
  PutTarText(r.phone, phone);
  PutTarText(r.notes, notes);
  r.channel = channel;
  PutTarText(r.callText, callText);
  if (Send(kTarCreateService, &r) != kTarDone) return;
  FServiceId = r.answer[0];
  // The owner divides talk seconds by the period; a period below 1 means no updates.
  const int32_t period = r.answer[1];
  FUpdatePeriod = period > 0 ? period : 0;
  FValue3 = r.answer[2];
  FValue4 = r.answer[3];
  FBalance = r.answer[4];
  FState = tTarServiceState::Created;
  FLastTime = r.startTime;
  FChangedAt = Now();
}

int32_t tBlankTarService::Send(int32_t requestCode, void* record) {
  // The blank's id is asked once, for request 30: a later request goes out at once, with no
  // call-out before it in which the host could end the service or its blank.
  if (requestCode == kTarCreateService) FBlankId = FBlank->GetBlankId();
  if (requestCode != kTarFinishService && FBlank->IsOrderClosed()) return kTarNoAnswer;
  return SendTariffRequest(requestCode, record, kTarTimeout, FBlankId, nullptr);
}

bool tBlankTarService::Start(int32_t channel, int32_t value, bool noStartStamp,
                             const std::string& notes, const std::string& phone, TDateTime time) {
  if (FState != tTarServiceState::Created) return false;
  tTarStartServiceRequest r;
  InitTarRequest(r);
  r.serviceId = FServiceId;
  r.startStamp = noStartStamp ? -1.0 : CutToSecond(Now());
  r.channel = channel;
  r.callerTime = CutToSecond(time);
  r.callerValue = value;
  PutTarText(r.phone, phone);
  PutTarText(r.notes, notes);
  // A message the host sent while it answered may have finished the service: it stays so.
  if (Send(kTarStartService, &r) != kTarDone || IsEnding()) return false;
  FState = tTarServiceState::Started;
  FValue3 = r.value3;
  FValue4 = r.value4;
  FBalance = r.balance;
  FChangedAt = Now();
  FNotes = notes;
  return true;
}

bool tBlankTarService::Update(int32_t duration, bool final, bool forced, int32_t extra,
                              const std::string& notes) {
  if (FState != tTarServiceState::Started && FState != tTarServiceState::FinalSent) return false;
  const bool changed = forced || final || final != FLastFinal || duration != FLastDuration ||
                       notes != FNotes || extra != FLastExtra;
  if (!changed) return FLastResult;
  tTarUpdateServiceRequest r;
  InitTarRequest(r);
  r.serviceId = FServiceId;
  r.duration = duration;
  r.requestTime = CutToSecond(Now());
  r.finalFlag = final ? 1 : 0;
  r.lastTime = FLastTime;
  PutTarText(r.notes, notes);
  r.extra = extra;
  ++FUpdatesSent;
  const bool ok = Send(kTarUpdateService, &r) == kTarDone;
  FLastDuration = duration;
  FLastFinal = final;
  FNotes = notes;
  FLastExtra = extra;
  FLastResult = ok;
  if (!ok || IsEnding()) return false;
  FLastTime = r.requestTime;
  FState = final ? tTarServiceState::FinalSent : tTarServiceState::Started;
  FValue3 = r.value3;
  FValue4 = r.value4;
  FBalance = r.balance;
  FResult1 = r.result1;
  FResult2 = r.result2;
  FResult3 = r.result3;
  FChangedAt = Now();
  return true;
}

bool tBlankTarService::Finish(int32_t duration, int32_t reason, int32_t extra,
                              const std::string& notes) {
  if (FState == tTarServiceState::NotCreated) FState = tTarServiceState::Finished;
  if (!IsOpen()) return false;
  tTarFinishServiceRequest& r = FFinishRecord;
  InitTarRequest(r);
  r.serviceId = FServiceId;
  r.duration = duration;
  // The host matches a finish with the last update it charged by their common time.
  r.time = duration == FLastDuration ? FLastTime : CutToSecond(Now());
  r.reason = reason;
  r.extra = extra;
  PutTarText(r.notes, notes);
  r.callDataC = FCallC;
  r.callDataD = FCallD != 0 ? FCallD : std::bit_cast<int64_t>(Now());
  r.callDataB = FCallB;
  FFinishNotes = notes;
  return SendFinish();
}

bool tBlankTarService::RetryFinish() {
  return FState == tTarServiceState::FinishPending && SendFinish();
}

bool tBlankTarService::SendFinish() {
  // Finishing before request 60 goes out: the host may call back in while it handles it,
  // and nothing there may send it a second time.
  FState = tTarServiceState::Finishing;
  ++FFinishTries;
  // Every try sends the body Finish built, with its answer fields as they were then.
  tTarFinishServiceRequest r = FFinishRecord;
  if (Send(kTarFinishService, &r) != kTarDone) {
    FState = tTarServiceState::FinishPending;
    return false;
  }
  FState = tTarServiceState::Finished;
  FResult1 = r.result1;
  FResult2 = r.result2;
  FResult3 = r.result3;
  FChangedAt = Now();
  FNotes = FFinishNotes;
  return true;
}

bool tBlankTarService::Charged(int32_t duration, const std::string& notes) const {
  return IsStarted() && FLastFinal && FLastResult && FLastDuration == duration &&
         FNotes == notes;
}

void tBlankTarService::SetCallTimes(int32_t a, int32_t b, int64_t c, int64_t d) {
  FCallA = a;
  FCallB = b;
  FCallC = c;
  FCallD = d;
}

void tBlankTarService::SetCallEnd(TDateTime time) { FCallD = std::bit_cast<int64_t>(time); }

bool tBlankTarService::IsOpen() const {
  return FState == tTarServiceState::Created || FState == tTarServiceState::Started ||
         FState == tTarServiceState::FinalSent;
}
