// tRMTCall: the module's proxy of a call that lives in the host. It keeps nothing of the
// call but its last dial address; every question is a message with the call's handle,
// and each has a fixed fallback for when the host does not answer.
#pragma once

#include <cstdint>
#include <string>

#include "boundary/internal_class.h"
#include "protocol/call_info_record.h"

class tRMTCall : public tInternalClass {
 public:
  explicit tRMTCall(tPTHandle handle);

  int32_t GetState();         // fallback 0
  uint8_t GetLinkState();     // fallback 0 (not connected)
  uint8_t GetReturnFlag();    // fallback 0
  char GetLetter();           // fallback ' '
  int32_t GetValue0B();       // fallback -1
  double GetTime();           // fallback -1.0
  int32_t GetChannel();       // fallback -1
  std::string GetDialText();  // fallback empty
  int32_t GetValue0F();       // fallback -1
  int32_t GetValue10();       // fallback -1
  int32_t GetValue13();       // fallback -1
  void SetValue14(int32_t value);
  // The host's dial address, kept in FDialAddress; nullptr when the host does not answer
  // or has none, and FDialAddress then stays as it was.
  const tCallInfoRecord* GetDialAddress();
  // Sends record (nullptr: no address). A call without a channel (state 0, 11 or 12)
  // gets channel -1 in the record, otherwise its own channel; this changes the caller's
  // record, and FDialAddress takes a copy.
  void SetDialAddress(tCallInfoRecord* record);
  void SetFlag18(uint8_t flag);
  int32_t IsIncoming();  // non-zero = incoming; fallback 0
  bool SetValue1C(int32_t value);
  void SetFlag1D(uint8_t flag);
  bool Disconnect();
  bool Action1F();
  std::string GetText22();        // fallback empty
  int32_t GetValue23();           // fallback -1
  std::string GetCallerNumber();  // fallback empty
  // The call's four tariff values; all 0 and false when the host does not answer. c and
  // d are 8 bytes each, carried as they come.
  bool GetTariffData(int32_t& a, int32_t& b, int64_t& c, int64_t& d);
  // The call's information text, up to 32782 bytes, cut at its first zero byte.
  std::string GetCallInfoText();

  const tCallInfoRecord& DialAddress() const { return FDialAddress; }

 private:
  bool Send(uint32_t code, void* block);
  // The int32 at offset 9 of a 13-byte answer, or fallback.
  int32_t AskInt32(uint32_t code, int32_t fallback);
  uint8_t AskByte(uint32_t code, uint8_t fallback);
  void TellInt32(uint32_t code, int32_t value);
  std::string AskText(uint32_t code);

  tCallInfoRecord FDialAddress{};
};
