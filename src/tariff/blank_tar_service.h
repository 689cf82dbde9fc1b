// tBlankTarService: one charged service of a blank's call (one per party), created, started,
// updated while the talk runs and finished through tariff requests 30, 40, 50 and 60.
#pragma once

#include <cstdint>
#include <string>

#include "support/date_time.h"
#include "protocol/tariff_records.h"

class tTarBlank;

// Where a service stands. Each request may be sent only in the states named here; a call in
// any other state answers false and sends nothing:
//   NotCreated  request 30 failed (no answer or not done); the owner frees the service.
//   Created     30 done. Start (40) may be sent.
//   Started     40 done, or a non-final update done. Update (50) may be sent.
//   FinalSent   a final update done. Update may still be sent; a non-final one goes back to
//               Started.
//   Finishing   request 60 is on its way: nothing else is sent meanwhile, also when the host
//               calls back in while it handles it.
//   FinishPending  the host refused request 60 or did not answer it. The service still holds
//               its reservation on the host: RetryFinish sends the very same request again.
//   Finished    the host took request 60. Nothing is sent any more.
// Finish sends request 60 once, from Created, Started and FinalSent; after that only
// RetryFinish sends it, and only from FinishPending, so a finish the host took is never sent
// twice and one it refused is never dropped.
enum class tTarServiceState : uint8_t {
  NotCreated,
  Created,
  Started,
  FinalSent,
  Finishing,
  FinishPending,
  Finished
};

class tBlankTarService {
 public:
  // Create: sends request 30 for the blank. When it fails the state stays NotCreated and
  // the owner frees the object. side is 2 for the calling side, 0 for the called side.
  tBlankTarService(tTarBlank& blank, int32_t channel, const std::string& notes,
                   const std::string& callText, const std::string& phone, TDateTime time,
                   int32_t kind, int32_t side);
  virtual ~tBlankTarService() = default;
  tBlankTarService(const tBlankTarService&) = delete;
  tBlankTarService& operator=(const tBlankTarService&) = delete;

  // Request 40, in state Created only. noStartStamp sends -1.0 for the start stamp.
  virtual bool Start(int32_t channel, int32_t value, bool noStartStamp, const std::string& notes,
                     const std::string& phone, TDateTime time);
  // Request 50, in states Started and FinalSent only. Sent when forced, final, or when
  // anything differs from the last update sent; otherwise the last update's result stands.
  virtual bool Update(int32_t duration, bool final, bool forced, int32_t extra,
                      const std::string& notes);
  // Request 60 while the service is open: Finished when the host took it, FinishPending when
  // not. True only when request 60 was sent and done. A service that was never created is
  // Finished at once, without a request.
  virtual bool Finish(int32_t duration, int32_t reason, int32_t extra, const std::string& notes);
  // Request 60 again, as Finish first sent it, in state FinishPending only.
  bool RetryFinish();

  // The call's tariff data (GetTariffData of the call), sent with Finish.
  void SetCallTimes(int32_t a, int32_t b, int64_t c, int64_t d);
  // The end of the call (d of its tariff data, a date-time), when the blank disconnects it.
  void SetCallEnd(TDateTime time);

  tTarServiceState GetState() const { return FState; }
  // Created and not yet finished: the owner still has to finish it.
  bool IsOpen() const;
  // Finish was called: request 60 is on its way, refused (pending) or taken.
  bool IsEnding() const {
    return FState == tTarServiceState::Finishing || FState == tTarServiceState::FinishPending ||
           FState == tTarServiceState::Finished;
  }
  // How many times request 60 was sent.
  int32_t GetFinishTries() const { return FFinishTries; }
  // How many requests 50 were sent (an update that changed nothing sends none).
  int32_t GetUpdatesSent() const { return FUpdatesSent; }
  // Started, with or without a final update.
  bool IsStarted() const {
    return FState == tTarServiceState::Started || FState == tTarServiceState::FinalSent;
  }
  int32_t GetServiceId() const { return FServiceId; }
  // The period of the owner's periodic updates in talk seconds; 0 for none, also when the
  // host answered a period below 0.
  int32_t GetUpdatePeriod() const { return FUpdatePeriod; }
  int32_t GetValue3() const { return FValue3; }
  int32_t GetValue4() const { return FValue4; }
  int32_t GetBalance() const { return FBalance; }
  int32_t GetResult1() const { return FResult1; }
  int32_t GetResult2() const { return FResult2; }
  int32_t GetResult3() const { return FResult3; }
  TDateTime GetLastTime() const { return FLastTime; }
  TDateTime GetChangedAt() const { return FChangedAt; }
  int32_t GetLastDuration() const { return FLastDuration; }
  const std::string& GetNotes() const { return FNotes; }
  // Whether the last update was a final one with this duration and these notes that the host
  // took: what was asked is charged (GetBalance tells whether the money sufficed).
  bool Charged(int32_t duration, const std::string& notes) const;

 protected:
  int32_t Send(int32_t requestCode, void* record);
  bool SendFinish();

  tTarBlank* FBlank;
  int64_t FBlankId = -1;  // the blank's id as request 30 named it
  int32_t FServiceId = 0;
  int32_t FUpdatePeriod = 0;
  int32_t FValue3 = 0;
  int32_t FValue4 = 0;
  int32_t FBalance = 0;
  TDateTime FLastTime = 0;
  TDateTime FChangedAt = 0;
  tTarServiceState FState = tTarServiceState::NotCreated;
  int32_t FResult1 = 0;
  int32_t FResult2 = 0;
  int32_t FResult3 = -1;
  int32_t FCallA = 0;
  int32_t FCallB = 0;
  int64_t FCallC = 0;
  int64_t FCallD = 0;
  int32_t FLastDuration = -1;
  bool FLastFinal = false;
  std::string FNotes;
  int32_t FLastExtra = 0;
  bool FLastResult = false;
  // Request 60 as Finish built it, sent as it is by every try; and its notes.
  tTarFinishServiceRequest FFinishRecord{};
  std::string FFinishNotes;
  int32_t FFinishTries = 0;
  int32_t FUpdatesSent = 0;
};
