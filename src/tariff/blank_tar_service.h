// tBlankTarService: one charged service of a blank's call (one per party), created, started,
// updated while the talk runs and finished through tariff requests 30, 40, 50 and 60.
#pragma once

#include <cstdint>
#include <string>

#include "support/date_time.h"

class tTarBlank;

class tBlankTarService {
 public:
  // States of FState.
  static constexpr uint8_t kNotCreated = 0;
  static constexpr uint8_t kCreated = 1;
  static constexpr uint8_t kStarted = 2;
  static constexpr uint8_t kFinalSent = 3;

  // Create: sends request 30 for the blank. When it fails the state stays kNotCreated and
  // the owner frees the object. side is 2 for the calling side, 0 for the called side.
  tBlankTarService(tTarBlank& blank, int32_t channel, const std::string& notes,
                   const std::string& callText, const std::string& phone, TDateTime time,
                   int32_t kind, int32_t side);
  virtual ~tBlankTarService() = default;
  tBlankTarService(const tBlankTarService&) = delete;
  tBlankTarService& operator=(const tBlankTarService&) = delete;

  // Request 40, in state kCreated only. noStartStamp sends -1.0 for the start stamp.
  virtual bool Start(int32_t channel, int32_t value, bool noStartStamp, const std::string& notes,
                     const std::string& phone, TDateTime time);
  // Request 50, in states kStarted and kFinalSent only. Sent when forced, final, or when
  // anything differs from the last update sent; otherwise the last update's result stands.
  virtual bool Update(int32_t duration, bool final, bool forced, int32_t extra,
                      const std::string& notes);
  // Request 60, in any state.
  virtual bool Finish(int32_t duration, int32_t reason, int32_t extra, const std::string& notes);

  // The call's tariff data (GetTariffData of the call), sent with Finish.
  void SetCallTimes(int32_t a, int32_t b, int64_t c, int64_t d);

  uint8_t GetState() const { return FState; }
  int32_t GetServiceId() const { return FServiceId; }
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

 protected:
  int32_t Send(int32_t requestCode, void* record);

  tTarBlank* FBlank;
  int32_t FServiceId = 0;
  int32_t FUpdatePeriod = 0;
  int32_t FValue3 = 0;
  int32_t FValue4 = 0;
  int32_t FBalance = 0;
  TDateTime FLastTime = 0;
  TDateTime FChangedAt = 0;
  uint8_t FState = kNotCreated;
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
};
