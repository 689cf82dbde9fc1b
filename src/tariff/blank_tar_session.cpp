// A blank's tariff session: the bodies of requests 5, 21, 31, 70, 71, 72 and 80, the limit
// and cost memories, and the reading of the service list.
#include "tariff/blank_tar_session.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

#include "protocol/param_block.h"
#include "support/clock.h"
#include "support/string_list.h"
#include "support/text.h"
#include "tariff/tar_blank.h"
#include "tariff/tariff_request.h"

namespace {
// Each question about the blank becomes a zeroed request record that goes out through Send, and
// its answer is copied from the same record. The queries ask the blank for its identifier first
// and return 0 when there is none or nothing to ask. The last limit and cost answers stay in
// FLimit and FCost, one question apiece, until Open or another question replaces them. Open also
// stores the zone and calling number that the getters prefer to the host's own. FAccess is not set
// here, yet it decides whether GetAccount hands out the record that ReadAccount fills.
constexpr int64_t kNoCost = -10000;  // -1.0000
constexpr int32_t kKindWithoutPhone = 14;

// The number that follows a '!' in a flag text: its leading digits, 0 when there are none or
// they do not make an int32.
int32_t NumberAfterMark(std::string_view rest) {
  const std::string trimmed = Trim(rest);
  // Counting stops at the first character that is not a digit, so " 12ab" gives 12 and "-5" gives
  // 0.
  size_t digits = 0;
  while (digits < trimmed.size() && trimmed[digits] >= '0' && trimmed[digits] <= '9') ++digits;
  return StrToIntDef32(std::string_view(trimmed).substr(0, digits), 0);
}

// The number a service item carries in the receiver.
int64_t ServiceNumber(const tTarServiceItem& item) {
  std::string flagText = Trim(GetTarText(item.flagText));
  // The sum is made in uint32 and then widened, so the number is never negative. "@^" with code 3
  // gives 3 + 3 * 65536 = 196611.
  uint32_t flags = 0, n = 0;
  if (!flagText.empty() && flagText[0] == '!') {
    // The mask keeps n within bits 8 to 15, clear of the code: "!300" becomes 44 and adds 11264.
    n = uint32_t(NumberAfterMark(std::string_view(flagText).substr(1))) & 0xFF;
  } else {
    // Marks are added, not combined as bits, so "@@" gives 2 just as "^" does. The first other
    // character ends the reading.
    size_t i = 0;
    for (; i < flagText.size(); ++i) {
      if (flagText[i] == '@')
        flags += 1;
      else if (flagText[i] == '^')
        flags += 2;
      else if (flagText[i] == '~')
        flags += 4;
      else
        break;
    }
  }
  // Flags stay below 256 (at most 48 marks of 4), so the code keeps the high 16 bits.
  return int64_t(flags + n * 256 + uint32_t(item.code) * 65536u);
}
}  // namespace

// The session keeps a plain pointer, so the blank must outlive it. FAccount needs its recSize
// before ReadAccount, because SendTariffRequest turns away a record whose size is below the
// header's.
tBlankTarSession::tBlankTarSession(tTarBlank& blank) : FBlank(&blank) { InitTarRequest(FAccount); }

int32_t tBlankTarSession::Send(int32_t requestCode, void* record, int32_t* error, int64_t blankId) {
  return SendTariffRequest(requestCode, record, kTarTimeout, blankId, error);
}

// Used by Open, ReadAccount and ReadServices, which send their request even when the blank has no
// identifier.
int32_t tBlankTarSession::Send(int32_t requestCode, void* record, int32_t* error) {
  return Send(requestCode, record, error, FBlank->GetBlankId());
}

bool tBlankTarSession::Open(int32_t channel, const std::string& callerNumber, int32_t value0,
                            int32_t value1, int32_t value2, int32_t value3, const std::string& text,
                            TDateTime time) {
  // QueryKey holds neither channel nor caller, so an answer from before this Open would still
  // match if the memories were kept.
  FLimit.filled = false;
  FCost.filled = false;
  tTarOpenRequest r;
  InitTarRequest(r);
  r.time = time <= 0 ? Now() : time;
  r.value3 = value3;
  r.channel = channel;
  PutTarText(r.callingNumber, callerNumber);
  r.value2 = value2;
  r.value1 = value1;
  PutTarText(r.text, text);
  r.value0 = value0;
  // A failed request leaves the zone and number of an earlier Open in place.
  if (Send(kTarOpenSession, &r, nullptr) != kTarDone) return false;
  FInputZone = r.inputZone;
  FCallingNumber = GetTarText(r.callingNumberText);
  return true;
}

bool tBlankTarSession::ReadAccount(void* buffer) {
  // The record is not zeroed between calls: it goes out holding whatever the previous exchange
  // left in it.
  if (Send(kTarReadAccount, &FAccount, nullptr) != kTarDone) return false;
  if (buffer) {
    // The size must be read before the copy, which starts at the same address and overwrites it. A
    // negative size is clamped to 0 and copies nothing.
    const int32_t room = BlockGet<int32_t>(buffer, 0);
    const size_t n = size_t(std::clamp<int64_t>(room, 0, int64_t(sizeof FAccount)));
    std::memcpy(buffer, &FAccount, n);
  }
  return true;
}

bool tBlankTarSession::ReadServices(int32_t kind, StringList& receiver) {
  tTarServicesRequest r;
  InitTarRequest(r);
  r.kind = kind;
  // The count goes out as the room in items and comes back as the number of services answered.
  r.count = int32_t(std::size(r.items));
  r.itemOffset = int32_t(offsetof(tTarServicesRequest, items));
  for (tTarServiceItem& item : r.items) item.size = int32_t(sizeof item);
  if (Send(kTarReadServices, &r, nullptr) != kTarDone) return false;
  // Cleared only after success, so a failed request leaves the caller's list as it was.
  receiver.Clear();
  // Packed fields are copied before the library takes them by reference.
  const int32_t answered = r.count;
  // The count comes from the host; the clamp keeps the loop inside items, and a negative count
  // gives an empty list.
  const int32_t count = std::clamp<int32_t>(answered, 0, int32_t(std::size(r.items)));
  for (int32_t i = 0; i < count; ++i)
    receiver.Add(GetTarText(r.items[i].mark), ServiceNumber(r.items[i]));
  return true;
}

int32_t tBlankTarSession::QueryLimit(int32_t kind, const std::string& text, TDateTime time,
                                     const std::string& phone, int32_t valueA, int32_t valueB,
                                     int32_t* error) {
  // The identifier is asked of the host once for the whole request.
  const int64_t blankId = FBlank->GetBlankId();
  if (blankId == kNoBlankId || (text.empty() && phone.empty())) return 0;
  // Times 12:34:10 and 12:34:50 both become 12:34:30, so the second question finds the first one's
  // key.
  const QueryKey asked{kind, MiddleOfMinute(time), text, phone, valueA, valueB};
  if (!FLimit.Answers(asked)) {
    tTarLimitRequest r;
    InitTarRequest(r);
    r.kind = kind;
    r.time = asked.time;
    PutTarText(r.phone, phone);
    PutTarText(r.text, text);
    r.valueB = valueB;
    r.valueA = valueA;
    const bool ok = Send(kTarQueryLimit, &r, &FLimit.error, blankId) == kTarDone;
    FLimit.result = ok ? r.answer : 0;
    // Only a positive limit is remembered. After a failure or an answer of 0 the same question
    // goes to the host again.
    FLimit.filled = ok && r.answer > 0;
    FLimit.key = asked;
  }
  // Reached from the memory too, so a remembered answer repeats the error code that came with it.
  SetTarError(error, FLimit.error);
  return int32_t(FLimit.result);
}

int32_t tBlankTarSession::QueryPair(int32_t kind, int32_t valueA1, TDateTime time,
                                    const std::string& phone1, const std::string& text1,
                                    int32_t valueB1, int32_t valueA2, const std::string& phone2,
                                    const std::string& text2, int32_t valueB2, int32_t* error) {
  const bool first = !phone1.empty() || !text1.empty();
  const bool second = !phone2.empty() || !text2.empty();
  // The identifier is asked of the host once for the whole request.
  const int64_t blankId = FBlank->GetBlankId();
  if (blankId == kNoBlankId || (!first && !second)) return 0;
  tTarPairRequest r;
  InitTarRequest(r);
  int32_t number, baseIndex;
  // The record carries the bare number, while the header gets the whole identifier through Send.
  SplitBlankId(blankId, number, baseIndex);
  r.blankNumber = number;
  r.kind = kind;
  r.time = MiddleOfMinute(time);
  r.firstOffset = int32_t(offsetof(tTarPairRequest, subRecords));
  auto add = [&r](const std::string& phone, const std::string& text, int32_t valueA,
                  int32_t valueB) {
    // The count starts at 0 from InitTarRequest and picks the next slot, so a second pair given
    // alone lands in slot 0.
    tTarPairSubRecord& sub = r.subRecords[r.count++];
    sub.size = int32_t(sizeof sub);
    PutTarText(sub.phone, phone);
    PutTarText(sub.text, text);
    sub.valueB = valueB;
    sub.valueA = valueA;
  };
  if (first) add(phone1, text1, valueA1, valueB1);
  if (second) add(phone2, text2, valueA2, valueB2);
  return Send(kTarQueryPair, &r, error, blankId) == kTarDone ? r.answer : 0;
}

int64_t tBlankTarSession::QueryCost(int32_t kind, const std::string& text, TDateTime time,
                                    const std::string& phone, int32_t valueA, int32_t value2,
                                    int32_t valueB, int32_t* error) {
  // A phone counts only together with a positive value2, and kind 14 needs no phone. Otherwise
  // there must be a text, or nothing is asked.
  const bool numbered = (!phone.empty() || kind == kKindWithoutPhone) && value2 > 0;
  // The identifier is asked of the host once for the whole request.
  const int64_t blankId = FBlank->GetBlankId();
  if (blankId == kNoBlankId || (!numbered && text.empty())) return 0;
  const QueryKey asked{kind, MiddleOfMinute(time), text, phone, valueA, valueB, value2};
  if (!FCost.Answers(asked)) {
    // The memory keeps value2 as it was sent, so a negative value2 never matches it again.
    const int32_t sentValue2 = std::max(value2, 0);
    tTarCostRequest r;
    InitTarRequest(r);
    r.kind = kind;
    r.valueB = valueB;
    PutTarText(r.phone, phone);
    PutTarText(r.text, text);
    // One time and one value are sent, and the offsets tell where each of them and the cost lie in
    // the record.
    r.timeCount = 1;
    r.valueCount = 1;
    r.timeOffset = int32_t(offsetof(tTarCostRequest, time));
    r.valueOffset = int32_t(offsetof(tTarCostRequest, value2));
    r.costOffset = int32_t(offsetof(tTarCostRequest, cost));
    r.time = asked.time;
    r.value2 = sentValue2;
    // Preset so that a cost the host leaves unwritten reads as no cost instead of as free.
    r.cost = kNoCost;
    const bool ok = Send(kTarQueryCost, &r, &FCost.error, blankId) == kTarDone;
    const int64_t answer = r.cost;
    FCost.result = ok ? answer : kNoCost;
    // Unlike a limit, a cost of 0 is a real answer and is remembered.
    FCost.filled = ok && answer >= 0;
    FCost.key = asked;
    // A value2 of -3 is stored as 0: asking with -3 again sends a new request, while asking with 0
    // is answered from the memory.
    FCost.key.value2 = sentValue2;
  }
  SetTarError(error, FCost.error);
  return FCost.result;
}

int64_t tBlankTarSession::RegisterRefusal(int32_t kind, const std::string& text, TDateTime time,
                                          const std::string& phone, int32_t valueA,
                                          int32_t valueB, bool* registered) {
  // Set before the early return, so that a question with nothing to register reports true.
  if (registered) *registered = true;
  // The identifier is asked of the host once for the whole request.
  const int64_t blankId = FBlank->GetBlankId();
  if (blankId == kNoBlankId || (text.empty() && phone.empty())) return 0;
  tTarRefusalRequest r;
  InitTarRequest(r);
  int32_t number, baseIndex;
  SplitBlankId(blankId, number, baseIndex);
  r.blankNumber = number;
  r.kind = kind;
  r.time = MiddleOfMinute(time);
  PutTarText(r.phone, phone);
  PutTarText(r.text, text);
  r.valueB = valueB;
  r.valueA = valueA;
  // The order is checked after GetBlankId, since the host may close it during that call. A closed
  // order sends nothing, and registered becomes false.
  const bool done = !FBlank->IsOrderClosed() &&
                    Send(kTarRegisterRefusal, &r, nullptr, blankId) == kTarDone;
  if (registered) *registered = done;
  return done ? r.money : 0;
}

std::string tBlankTarSession::GetErrorText() {
  // A separate statement fixes the order of the two host questions, which C++ leaves open between
  // function arguments.
  const int32_t baseIndex = FBlank->GetBaseIndex();
  return GetTariffErrorText(baseIndex, FBlank->GetTarErrorCode());
}

const tTarAccountRequest* tBlankTarSession::GetAccount() const {
  // The pointer leads to the live record, so a later ReadAccount changes what its holder sees.
  return FAccess != 0 ? &FAccount : nullptr;
}

int32_t tBlankTarSession::GetInputZoneId() {
  // Zone 0 counts as answered; only a negative one, such as the initial -1, falls back to the
  // host.
  return FInputZone >= 0 ? FInputZone : FBlank->GetHostInputZone();
}

std::string tBlankTarSession::GetCallingNumber() {
  if (!FCallingNumber.empty()) return FCallingNumber;
  std::string number;
  FBlank->GetCallerNumber(number);
  return number;
}
