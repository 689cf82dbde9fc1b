// The call information record: a call's dial address as the proxy, the blank's dial
// address lists and the host exchange it. One packed layout of 401 bytes everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tCallInfoRecord {
  int32_t channel;         // -1 = none
  int32_t routeA;          // -2 = none
  int32_t routeB;          // -2 = none
  uint8_t dialString[33];  // short text[32]: the number to dial
  uint8_t dialFlag;        // 0 in every record the module builds
  uint8_t longText[101];   // short text[100]
  uint8_t reserved147;     // 0 in every record the module builds
  uint8_t reserved148[50];
  uint8_t shortText[51];  // short text[50]
  uint8_t reserved249;    // 0 in every record the module builds
  uint8_t reserved250[151];
};
#pragma pack(pop)

static_assert(sizeof(tCallInfoRecord) == 401);
static_assert(offsetof(tCallInfoRecord, channel) == 0);
static_assert(offsetof(tCallInfoRecord, routeA) == 4);
static_assert(offsetof(tCallInfoRecord, routeB) == 8);
static_assert(offsetof(tCallInfoRecord, dialString) == 12);
static_assert(offsetof(tCallInfoRecord, dialFlag) == 45);
static_assert(offsetof(tCallInfoRecord, longText) == 46);
static_assert(offsetof(tCallInfoRecord, reserved147) == 147);
static_assert(offsetof(tCallInfoRecord, reserved148) == 148);
static_assert(offsetof(tCallInfoRecord, shortText) == 198);
static_assert(offsetof(tCallInfoRecord, reserved249) == 249);
static_assert(offsetof(tCallInfoRecord, reserved250) == 250);

constexpr size_t kCallInfoRecordSize = sizeof(tCallInfoRecord);

// The record every record the module builds starts from.
inline tCallInfoRecord MakeEmptyCallInfoRecord() {
  tCallInfoRecord record{};
  record.channel = -1;
  record.routeA = -2;
  record.routeB = -2;
  return record;
}
