// tBlankTarSession: a blank's tariffication session. It opens the session for the calling
// party, reads the account and the orderable services, and asks for limits and costs,
// remembering the last answer of each so that repeated questions within a minute stay local.
#pragma once

#include <cstdint>
#include <string>

#include "support/date_time.h"
#include "protocol/tariff_records.h"

class StringList;
class tTarBlank;

class tBlankTarSession {
 public:
  explicit tBlankTarSession(tTarBlank& blank);
  virtual ~tBlankTarSession() = default;
  tBlankTarSession(const tBlankTarSession&) = delete;
  tBlankTarSession& operator=(const tBlankTarSession&) = delete;

  // Request 5. Empties both memories first, whatever the request's outcome. A time of 0
  // or less sends the current date-time.
  virtual bool Open(int32_t channel, const std::string& callerNumber, int32_t value0,
                    int32_t value1, int32_t value2, int32_t value3, const std::string& text,
                    TDateTime time);
  // Request 21 on FAccount. On success, when buffer is given, copies the record into it: as
  // many bytes as the smaller of the int32 size at the buffer's start and the record's size.
  virtual bool ReadAccount(void* buffer);
  // Request 70: on success the receiver holds each service's mark with the number
  // flags + n * 256 + service code * 65536 (flags 1 '@', 2 '^', 4 '~'; n from "!n").
  virtual bool ReadServices(int32_t kind, StringList& receiver);
  // Request 71, answered from the limit memory when the same question was asked last.
  // Without a blank identifier, or with neither text nor phone: 0, error untouched.
  virtual int32_t QueryLimit(int32_t kind, const std::string& text, TDateTime time,
                             const std::string& phone, int32_t valueA, int32_t valueB,
                             int32_t* error);
  // Request 80 with a sub-record for each pair of phone and text that is given; the answer,
  // or 0 when not asked or failed.
  virtual int32_t QueryPair(int32_t kind, int32_t valueA1, TDateTime time,
                            const std::string& phone1, const std::string& text1, int32_t valueB1,
                            int32_t valueA2, const std::string& phone2, const std::string& text2,
                            int32_t valueB2, int32_t* error);
  // Request 72, answered from the cost memory when the same question was asked last. Money
  // in ten-thousandths; -10000 when the request fails, 0 when there is nothing to ask.
  virtual int64_t QueryCost(int32_t kind, const std::string& text, TDateTime time,
                            const std::string& phone, int32_t valueA, int32_t value2,
                            int32_t valueB, int32_t* error);
  // Request 31; the money answered, 0 when not asked or failed. registered, when given,
  // tells whether the refusal stands: false only when the host refused the request or did
  // not answer it (nothing to ask counts as registered).
  virtual int64_t RegisterRefusal(int32_t kind, const std::string& text, TDateTime time,
                                  const std::string& phone, int32_t valueA, int32_t valueB,
                                  bool* registered = nullptr);

  // The host's text for the blank's last tariffication error.
  std::string GetErrorText();
  // The account record while some access is granted, else nullptr.
  const tTarAccountRequest* GetAccount() const;
  uint8_t GetAccess() const { return FAccess; }
  // The zone answered by Open, else the one the host keeps for the blank.
  int32_t GetInputZoneId();
  // The number answered by Open, else the blank's caller number.
  std::string GetCallingNumber();

 protected:
  // What a limit or cost query asked; the limit query has no value2.
  struct QueryKey {
    int32_t kind = 0;
    TDateTime time = 0;  // cut to the middle of its minute
    std::string text, phone;
    int32_t valueA = 0, valueB = 0, value2 = 0;
    bool operator==(const QueryKey&) const = default;
  };
  // The last answer of a query, reused while the same question comes in the same minute.
  struct QueryMemory {
    bool filled = false;
    QueryKey key;
    int64_t result = 0;
    int32_t error = 0;
    bool Answers(const QueryKey& asked) const { return filled && key == asked; }
  };

  // Sends a request for the blank whose identifier the caller already asked for, or asks
  // for it now.
  int32_t Send(int32_t requestCode, void* record, int32_t* error, int64_t blankId);
  int32_t Send(int32_t requestCode, void* record, int32_t* error);

  tTarBlank* FBlank;
  int32_t FInputZone = -1;
  std::string FCallingNumber;
  uint8_t FAccess = 0;  // set by the payment type's session
  tTarAccountRequest FAccount{};
  QueryMemory FLimit;
  QueryMemory FCost;
};
