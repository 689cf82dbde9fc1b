// The tariff request records as they travel to the host's tariffication: the 48-byte header
// and one packed layout per request code, each checked field by field against its offsets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Request codes the module sends.
enum : int32_t {
  kTarOpenSession = 5,
  kTarAuthorize = 20,
  kTarReadAccount = 21,
  kTarAnalyseNumber = 25,
  kTarCreateService = 30,
  kTarRegisterRefusal = 31,
  kTarStartService = 40,
  kTarUpdateService = 50,
  kTarFinishService = 60,
  kTarReadServices = 70,
  kTarQueryLimit = 71,
  kTarQueryCost = 72,
  kTarQueryPair = 80,
  kTarCurrencies = 302,
  kTarZoneOfNumber = 303,
  kTarInputZones = 304,
};

#pragma pack(push, 1)
struct tTarRequestHeader {
  int32_t recSize;  // size of the whole record
  int32_t requestCode;
  int32_t reserved8;
  int32_t timeout;    // always 0x7FFFFFFF
  int64_t blankId;    // the blank the request is about
  int32_t tarError;   // the host's error code; preset 1
  int32_t tarStatus;  // 0 = done; preset 3
  uint8_t reserved32[16];
};

// 5: opens the blank's tariffication session for a calling party.
struct tTarOpenRequest {
  tTarRequestHeader header;
  double time;
  int32_t value3;
  int32_t channel;
  char callingNumber[33];
  uint8_t reserved97[4];
  int32_t value2;
  int32_t value1;
  char text[65];
  uint8_t reserved174[4];
  int32_t value0;
  int32_t inputZone;  // answer
  uint8_t reserved186[4];
  char callingNumberText[65];  // answer
  uint8_t reserved255[8];
};

// 20: account authorisation; only the request's success is read.
struct tTarAuthorizeRequest {
  tTarRequestHeader header;
  double requestTime;
  int32_t viewOnly;  // 1 view only, 0 full access
  int32_t paymentTypeId;
  uint8_t zero64;
  uint8_t reserved65[32];
  int32_t zero97;
  uint8_t reserved101[8];
  int32_t value109;    // 4
  int32_t value113;    // 4
  int32_t areaOffset;  // 133, where the trailing area starts
  uint8_t reserved121[12];
  int32_t area;  // 0
};

// 21: the account record; the module sends no fields of its own, the host fills these.
struct tTarAccountRequest {
  tTarRequestHeader header;
  uint8_t reserved48[4];
  int64_t balance;  // ten-thousandths of the currency unit
  int32_t currencyId;
  int32_t accountType;  // 0 debit, 1 credit, 2 unlimited
  uint8_t lastServiceKnown;
  uint8_t reserved69[4];
  int32_t lastServiceKind;  // 11 automatic, 12 by order
  double lastServiceTime;
  int64_t lastPaymentAmount;  // ten-thousandths
  int32_t lastPaymentCurrencyId;
  uint8_t reserved97[12];
};

// 25: analysis of a number text; no blank.
struct tTarAnalyseRequest {
  tTarRequestHeader header;
  int32_t inputZoneId;
  int32_t zero52;
  char number[65];
  uint8_t reserved121[4];
  char recognisedPrefix[65];  // answer
  uint8_t reserved190[4];
  char secondPrefix[65];  // answer
  uint8_t reserved259[4];
  char firstPrefix[65];  // answer
  uint8_t reserved328[4];
  char thirdPrefix[65];  // answer
  uint8_t reserved397[4];
};

// 30: creates a tariffication service for one side of the blank's call.
struct tTarCreateServiceRequest {
  tTarRequestHeader header;
  int32_t side;  // 2 calling, 0 called
  int32_t kind;
  double startTime;  // cut to the second
  char phone[65];
  uint8_t reserved129[4];
  char notes[1025];
  uint8_t reserved1158[4];
  int32_t channel;
  int32_t answer[5];  // service id, update period, value 3, value 4, balance
  uint8_t reserved1186[4];
  char callText[65];
  uint8_t reserved1255[73];
};

// 31: registers refused services; the answer is a money value.
struct tTarRefusalRequest {
  tTarRequestHeader header;
  int32_t blankNumber;
  int32_t kind;
  double time;  // the middle of its minute
  char phone[65];
  uint8_t reserved129[4];
  char text[1025];
  uint8_t reserved1158[4];
  int32_t valueB;
  int32_t valueA;
  uint8_t reserved1170[8];
  int64_t money;  // answer
  uint8_t reserved1186[4];
};

// 40: starts a created service.
struct tTarStartServiceRequest {
  tTarRequestHeader header;
  int32_t serviceId;
  double startStamp;  // -1.0: no start stamp
  int32_t channel;
  int32_t zero64;
  double callerTime;  // cut to the second
  int32_t callerValue;
  char phone[65];
  uint8_t reserved145[4];
  char notes[1025];
  uint8_t reserved1174[4];
  int32_t value3;   // answer
  int32_t value4;   // answer
  int32_t balance;  // answer
  uint8_t reserved1190[4];
};

// 50: reports the talk's progress, final or not.
struct tTarUpdateServiceRequest {
  tTarRequestHeader header;
  int32_t serviceId;
  int32_t duration;    // talk seconds
  double requestTime;  // now, cut to the second
  uint8_t finalFlag;
  double lastTime;
  char notes[1025];
  uint8_t reserved1098[4];
  int32_t extra;
  uint8_t reserved1106[4];
  int32_t value3;   // answer
  int32_t value4;   // answer
  int32_t balance;  // answer
  uint8_t reserved1122[4];
  int32_t result1;  // answer
  int32_t result2;  // answer
  int32_t result3;  // answer
  int32_t zero1138;
  uint8_t reserved1142[4];
};

// 60: finishes a service with its reason.
struct tTarFinishServiceRequest {
  tTarRequestHeader header;
  int32_t serviceId;
  int32_t duration;
  double time;
  int32_t reason;
  int32_t extra;
  char notes[1025];
  uint8_t reserved1097[8];
  int32_t result1;  // answer
  int32_t result2;  // answer
  int32_t result3;  // answer
  uint8_t reserved1117[4];
  int32_t zero1121;
  uint8_t reserved1125[4];
  int64_t callDataC;  // the call's tariff data, carried as it came
  int64_t callDataD;  // a date-time; now when the call gave none
  int32_t callDataB;
  uint8_t zero1149[16];
  uint8_t reserved1165[105];
};

// One orderable service of request 70.
struct tTarServiceItem {
  int32_t size;  // 76
  uint16_t code;
  uint8_t reserved6[2];
  char mark[13];
  uint8_t reserved21[3];
  char flagText[49];
  uint8_t reserved73[3];
};

// 70: the list of orderable services.
struct tTarServicesRequest {
  tTarRequestHeader header;
  int32_t kind;
  int32_t count;       // room on the request, items answered after it
  int32_t itemOffset;  // 60
  tTarServiceItem items[100];
};

// 71: an integer answer for a number and a time.
struct tTarLimitRequest {
  tTarRequestHeader header;
  int32_t kind;
  double time;  // the middle of its minute
  char text[1025];
  uint8_t reserved1085[4];
  char phone[65];
  uint8_t reserved1154[4];
  int32_t valueB;
  int32_t answer;
  uint8_t reserved1166[4];
  int32_t valueA;
};

// 72: a money answer for a number and a time. The time and value2 are located by their
// own count and offset fields, as the host reads them.
struct tTarCostRequest {
  tTarRequestHeader header;
  int32_t kind;
  int32_t valueB;
  char phone[65];
  uint8_t reserved121[4];
  char text[1025];
  uint8_t reserved1150[12];
  int32_t timeCount;   // 1
  int32_t valueCount;  // 1
  uint8_t reserved1170[4];
  int32_t timeOffset;   // 1186
  int32_t valueOffset;  // 1194
  int32_t costOffset;   // 1198
  double time;          // the middle of its minute
  int32_t value2;       // 0 when negative
  int64_t cost;         // preset -1.0000, answer
};

// One number of request 80.
struct tTarPairSubRecord {
  int32_t size;  // 1110
  char phone[65];
  uint8_t reserved69[4];
  char text[1025];
  uint8_t reserved1098[4];
  int32_t valueB;
  int32_t valueA;
};

// 80: an integer answer for one or two numbers.
struct tTarPairRequest {
  tTarRequestHeader header;
  int32_t blankNumber;
  int32_t kind;
  double time;  // the middle of its minute
  int32_t answer;
  uint8_t reserved68[4];
  int32_t count;        // 1 or 2
  int32_t firstOffset;  // 80
  tTarPairSubRecord subRecords[2];
};

// One currency of request 302.
struct tTarCurrencyEntry {
  int32_t size;  // 45
  int32_t id;
  char name[34];
  uint8_t reserved42[3];
};

// 302: the currency list; room for 101 entries, 100 asked for.
struct tTarCurrenciesRequest {
  tTarRequestHeader header;
  int32_t count;
  int32_t entryOffset;  // 56
  tTarCurrencyEntry entries[101];
};

// 303: the zone of a number text.
struct tTarZoneRequest {
  tTarRequestHeader header;
  char text[65];
  int32_t zero113;
  int32_t zoneId;      // answer
  char zoneName[101];  // answer, not used
  uint8_t reserved222[4];
};

// One input zone of request 304.
struct tTarInputZoneEntry {
  int32_t size;  // 269
  int32_t id;
  char name[258];
  uint8_t reserved266[3];
};

// 304: the input zone list; room for 101 entries, 100 asked for.
struct tTarInputZonesRequest {
  tTarRequestHeader header;
  int32_t count;
  int32_t entryOffset;  // 56
  tTarInputZoneEntry entries[101];
};
#pragma pack(pop)

// Writes text into a text field of n + 1 bytes: cut to n characters, then a NUL.
template <size_t N>
void PutTarText(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Reads a text field up to its NUL, never more than its n characters, whatever the host
// left in it.
template <size_t N>
std::string GetTarText(const char (&field)[N]) {
  const char* end = static_cast<const char*>(std::memchr(field, '\0', N - 1));
  return std::string(field, end ? size_t(end - field) : N - 1);
}

// The layouts against the protocol's tables, offsets from the record's first byte.
#define PT_TAR_AT(type, field, offset) static_assert(offsetof(type, field) == (offset))

static_assert(sizeof(tTarRequestHeader) == 48);
PT_TAR_AT(tTarRequestHeader, recSize, 0);
PT_TAR_AT(tTarRequestHeader, requestCode, 4);
PT_TAR_AT(tTarRequestHeader, reserved8, 8);
PT_TAR_AT(tTarRequestHeader, timeout, 12);
PT_TAR_AT(tTarRequestHeader, blankId, 16);
PT_TAR_AT(tTarRequestHeader, tarError, 24);
PT_TAR_AT(tTarRequestHeader, tarStatus, 28);
PT_TAR_AT(tTarRequestHeader, reserved32, 32);

static_assert(sizeof(tTarOpenRequest) == 263);
PT_TAR_AT(tTarOpenRequest, time, 48);
PT_TAR_AT(tTarOpenRequest, value3, 56);
PT_TAR_AT(tTarOpenRequest, channel, 60);
PT_TAR_AT(tTarOpenRequest, callingNumber, 64);
PT_TAR_AT(tTarOpenRequest, value2, 101);
PT_TAR_AT(tTarOpenRequest, value1, 105);
PT_TAR_AT(tTarOpenRequest, text, 109);
PT_TAR_AT(tTarOpenRequest, value0, 178);
PT_TAR_AT(tTarOpenRequest, inputZone, 182);
PT_TAR_AT(tTarOpenRequest, callingNumberText, 190);

static_assert(sizeof(tTarAuthorizeRequest) == 137);
PT_TAR_AT(tTarAuthorizeRequest, requestTime, 48);
PT_TAR_AT(tTarAuthorizeRequest, viewOnly, 56);
PT_TAR_AT(tTarAuthorizeRequest, paymentTypeId, 60);
PT_TAR_AT(tTarAuthorizeRequest, zero64, 64);
PT_TAR_AT(tTarAuthorizeRequest, zero97, 97);
PT_TAR_AT(tTarAuthorizeRequest, value109, 109);
PT_TAR_AT(tTarAuthorizeRequest, value113, 113);
PT_TAR_AT(tTarAuthorizeRequest, areaOffset, 117);
PT_TAR_AT(tTarAuthorizeRequest, area, 133);

static_assert(sizeof(tTarAccountRequest) == 109);
PT_TAR_AT(tTarAccountRequest, balance, 52);
PT_TAR_AT(tTarAccountRequest, currencyId, 60);
PT_TAR_AT(tTarAccountRequest, accountType, 64);
PT_TAR_AT(tTarAccountRequest, lastServiceKnown, 68);
PT_TAR_AT(tTarAccountRequest, lastServiceKind, 73);
PT_TAR_AT(tTarAccountRequest, lastServiceTime, 77);
PT_TAR_AT(tTarAccountRequest, lastPaymentAmount, 85);
PT_TAR_AT(tTarAccountRequest, lastPaymentCurrencyId, 93);

static_assert(sizeof(tTarAnalyseRequest) == 401);
PT_TAR_AT(tTarAnalyseRequest, inputZoneId, 48);
PT_TAR_AT(tTarAnalyseRequest, zero52, 52);
PT_TAR_AT(tTarAnalyseRequest, number, 56);
PT_TAR_AT(tTarAnalyseRequest, recognisedPrefix, 125);
PT_TAR_AT(tTarAnalyseRequest, secondPrefix, 194);
PT_TAR_AT(tTarAnalyseRequest, firstPrefix, 263);
PT_TAR_AT(tTarAnalyseRequest, thirdPrefix, 332);

static_assert(sizeof(tTarCreateServiceRequest) == 1328);
PT_TAR_AT(tTarCreateServiceRequest, side, 48);
PT_TAR_AT(tTarCreateServiceRequest, kind, 52);
PT_TAR_AT(tTarCreateServiceRequest, startTime, 56);
PT_TAR_AT(tTarCreateServiceRequest, phone, 64);
PT_TAR_AT(tTarCreateServiceRequest, notes, 133);
PT_TAR_AT(tTarCreateServiceRequest, channel, 1162);
PT_TAR_AT(tTarCreateServiceRequest, answer, 1166);
PT_TAR_AT(tTarCreateServiceRequest, callText, 1190);

static_assert(sizeof(tTarRefusalRequest) == 1190);
PT_TAR_AT(tTarRefusalRequest, blankNumber, 48);
PT_TAR_AT(tTarRefusalRequest, kind, 52);
PT_TAR_AT(tTarRefusalRequest, time, 56);
PT_TAR_AT(tTarRefusalRequest, phone, 64);
PT_TAR_AT(tTarRefusalRequest, text, 133);
PT_TAR_AT(tTarRefusalRequest, valueB, 1162);
PT_TAR_AT(tTarRefusalRequest, valueA, 1166);
PT_TAR_AT(tTarRefusalRequest, money, 1178);

static_assert(sizeof(tTarStartServiceRequest) == 1194);
PT_TAR_AT(tTarStartServiceRequest, serviceId, 48);
PT_TAR_AT(tTarStartServiceRequest, startStamp, 52);
PT_TAR_AT(tTarStartServiceRequest, channel, 60);
PT_TAR_AT(tTarStartServiceRequest, zero64, 64);
PT_TAR_AT(tTarStartServiceRequest, callerTime, 68);
PT_TAR_AT(tTarStartServiceRequest, callerValue, 76);
PT_TAR_AT(tTarStartServiceRequest, phone, 80);
PT_TAR_AT(tTarStartServiceRequest, notes, 149);
PT_TAR_AT(tTarStartServiceRequest, value3, 1178);
PT_TAR_AT(tTarStartServiceRequest, value4, 1182);
PT_TAR_AT(tTarStartServiceRequest, balance, 1186);

static_assert(sizeof(tTarUpdateServiceRequest) == 1146);
PT_TAR_AT(tTarUpdateServiceRequest, serviceId, 48);
PT_TAR_AT(tTarUpdateServiceRequest, duration, 52);
PT_TAR_AT(tTarUpdateServiceRequest, requestTime, 56);
PT_TAR_AT(tTarUpdateServiceRequest, finalFlag, 64);
PT_TAR_AT(tTarUpdateServiceRequest, lastTime, 65);
PT_TAR_AT(tTarUpdateServiceRequest, notes, 73);
PT_TAR_AT(tTarUpdateServiceRequest, extra, 1102);
PT_TAR_AT(tTarUpdateServiceRequest, value3, 1110);
PT_TAR_AT(tTarUpdateServiceRequest, value4, 1114);
PT_TAR_AT(tTarUpdateServiceRequest, balance, 1118);
PT_TAR_AT(tTarUpdateServiceRequest, result1, 1126);
PT_TAR_AT(tTarUpdateServiceRequest, result2, 1130);
PT_TAR_AT(tTarUpdateServiceRequest, result3, 1134);
PT_TAR_AT(tTarUpdateServiceRequest, zero1138, 1138);

static_assert(sizeof(tTarFinishServiceRequest) == 1270);
PT_TAR_AT(tTarFinishServiceRequest, serviceId, 48);
PT_TAR_AT(tTarFinishServiceRequest, duration, 52);
PT_TAR_AT(tTarFinishServiceRequest, time, 56);
PT_TAR_AT(tTarFinishServiceRequest, reason, 64);
PT_TAR_AT(tTarFinishServiceRequest, extra, 68);
PT_TAR_AT(tTarFinishServiceRequest, notes, 72);
PT_TAR_AT(tTarFinishServiceRequest, result1, 1105);
PT_TAR_AT(tTarFinishServiceRequest, result2, 1109);
PT_TAR_AT(tTarFinishServiceRequest, result3, 1113);
PT_TAR_AT(tTarFinishServiceRequest, zero1121, 1121);
PT_TAR_AT(tTarFinishServiceRequest, callDataC, 1129);
PT_TAR_AT(tTarFinishServiceRequest, callDataD, 1137);
PT_TAR_AT(tTarFinishServiceRequest, callDataB, 1145);
PT_TAR_AT(tTarFinishServiceRequest, zero1149, 1149);

static_assert(sizeof(tTarServiceItem) == 76);
PT_TAR_AT(tTarServiceItem, size, 0);
PT_TAR_AT(tTarServiceItem, code, 4);
PT_TAR_AT(tTarServiceItem, mark, 8);
PT_TAR_AT(tTarServiceItem, flagText, 24);
static_assert(sizeof(tTarServicesRequest) == 7660);
PT_TAR_AT(tTarServicesRequest, kind, 48);
PT_TAR_AT(tTarServicesRequest, count, 52);
PT_TAR_AT(tTarServicesRequest, itemOffset, 56);
PT_TAR_AT(tTarServicesRequest, items, 60);

static_assert(sizeof(tTarLimitRequest) == 1174);
PT_TAR_AT(tTarLimitRequest, kind, 48);
PT_TAR_AT(tTarLimitRequest, time, 52);
PT_TAR_AT(tTarLimitRequest, text, 60);
PT_TAR_AT(tTarLimitRequest, phone, 1089);
PT_TAR_AT(tTarLimitRequest, valueB, 1158);
PT_TAR_AT(tTarLimitRequest, answer, 1162);
PT_TAR_AT(tTarLimitRequest, valueA, 1170);

static_assert(sizeof(tTarCostRequest) == 1206);
PT_TAR_AT(tTarCostRequest, kind, 48);
PT_TAR_AT(tTarCostRequest, valueB, 52);
PT_TAR_AT(tTarCostRequest, phone, 56);
PT_TAR_AT(tTarCostRequest, text, 125);
PT_TAR_AT(tTarCostRequest, timeCount, 1162);
PT_TAR_AT(tTarCostRequest, valueCount, 1166);
PT_TAR_AT(tTarCostRequest, timeOffset, 1174);
PT_TAR_AT(tTarCostRequest, valueOffset, 1178);
PT_TAR_AT(tTarCostRequest, costOffset, 1182);
PT_TAR_AT(tTarCostRequest, time, 1186);
PT_TAR_AT(tTarCostRequest, value2, 1194);
PT_TAR_AT(tTarCostRequest, cost, 1198);

static_assert(sizeof(tTarPairSubRecord) == 1110);
PT_TAR_AT(tTarPairSubRecord, size, 0);
PT_TAR_AT(tTarPairSubRecord, phone, 4);
PT_TAR_AT(tTarPairSubRecord, text, 73);
PT_TAR_AT(tTarPairSubRecord, valueB, 1102);
PT_TAR_AT(tTarPairSubRecord, valueA, 1106);
static_assert(sizeof(tTarPairRequest) == 2300);
PT_TAR_AT(tTarPairRequest, blankNumber, 48);
PT_TAR_AT(tTarPairRequest, kind, 52);
PT_TAR_AT(tTarPairRequest, time, 56);
PT_TAR_AT(tTarPairRequest, answer, 64);
PT_TAR_AT(tTarPairRequest, count, 72);
PT_TAR_AT(tTarPairRequest, firstOffset, 76);
PT_TAR_AT(tTarPairRequest, subRecords, 80);

static_assert(sizeof(tTarCurrencyEntry) == 45);
PT_TAR_AT(tTarCurrencyEntry, size, 0);
PT_TAR_AT(tTarCurrencyEntry, id, 4);
PT_TAR_AT(tTarCurrencyEntry, name, 8);
static_assert(sizeof(tTarCurrenciesRequest) == 4601);
PT_TAR_AT(tTarCurrenciesRequest, count, 48);
PT_TAR_AT(tTarCurrenciesRequest, entryOffset, 52);
PT_TAR_AT(tTarCurrenciesRequest, entries, 56);

static_assert(sizeof(tTarZoneRequest) == 226);
PT_TAR_AT(tTarZoneRequest, text, 48);
PT_TAR_AT(tTarZoneRequest, zero113, 113);
PT_TAR_AT(tTarZoneRequest, zoneId, 117);
PT_TAR_AT(tTarZoneRequest, zoneName, 121);

static_assert(sizeof(tTarInputZoneEntry) == 269);
PT_TAR_AT(tTarInputZoneEntry, size, 0);
PT_TAR_AT(tTarInputZoneEntry, id, 4);
PT_TAR_AT(tTarInputZoneEntry, name, 8);
static_assert(sizeof(tTarInputZonesRequest) == 27225);
PT_TAR_AT(tTarInputZonesRequest, count, 48);
PT_TAR_AT(tTarInputZonesRequest, entryOffset, 52);
PT_TAR_AT(tTarInputZonesRequest, entries, 56);

#undef PT_TAR_AT
