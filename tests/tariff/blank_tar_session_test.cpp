// A blank's tariff session against pthost: the bodies of requests 5, 21, 31, 70, 71, 72 and
// 80 as the host receives them, the limit and cost memories, the service list's flag texts,
// and answers that claim more than the record holds.
#include "tariff/blank_tar_session.h"

#include <cstring>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "support/string_list.h"
#include "tariff/tariff_request.h"
#include "tariff_fixture.h"

namespace {
// The payment type's session grants access; this one lets the test do it.
class GrantingSession : public tBlankTarSession {
 public:
  using tBlankTarSession::tBlankTarSession;
  // FAccess decides what GetAccount gives: ReadAccountCopiesNoMoreThanTheBufferOrTheRecordHolds
  // gets null from it first and the record once access 1 is granted.
  void Grant(uint8_t access) { FAccess = access; }
};

// Item and Sub build the name of one field in the i-th element of a record's array, so that a
// script or a check can address "items" and "subRecords" by index.
std::string Item(size_t i, const char* field) { return TariffEndpoint::Element("items", i, field); }
std::string Sub(size_t i, const char* field) {
  return TariffEndpoint::Element("subRecords", i, field);
}

// Limit and Cost ask one fixed question, in which a test varies the time and a single value. Two
// calls with equal arguments are therefore the same question, and the endpoint's request count
// shows whether the session's memory answered it.
class BlankTarSessionTest : public TariffFixture {
 protected:
  void SetUp() override {
    TariffFixture::SetUp();
    // The lambda captures this and reads the member when a request arrives, not when it is
    // scripted. A test can assign limit or cost later and the host's next answer changes, which
    // tells a fresh answer from a remembered one.
    Answer(kTarQueryLimit, [this](BlockView& r) { r.SetInt("answer", limit); });
    Answer(kTarQueryCost, [this](BlockView& r) { r.SetInt("cost", cost); });
  }

  int32_t Limit(TDateTime time, int32_t valueA = 5, int32_t* error = nullptr) {
    return session.QueryLimit(3, "Текст", time, "4951234567", valueA, 6, error);
  }
  int64_t Cost(TDateTime time, int32_t value2 = 2, int32_t* error = nullptr) {
    return session.QueryCost(4, "Текст", time, "4951234567", 5, value2, 6, error);
  }

  // The first two times lie in one minute and the third opens the next. The queries send both
  // 10:20:05 and 10:20:50 as 10:20:30, so they make one question, while 10:21:00 makes another.
  const TDateTime at10_20_05 = EncodeDateTime(2024, 3, 15, 10, 20, 5, 0);
  const TDateTime at10_20_50 = EncodeDateTime(2024, 3, 15, 10, 20, 50, 0);
  const TDateTime at10_21_00 = EncodeDateTime(2024, 3, 15, 10, 21, 0, 0);
  const TDateTime middle10_20 = EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
  int32_t limit = 300;
  int64_t cost = 125000;
  // The session works on the fixture's blank, a base class member that is built before it and
  // destroyed after it. Tests change the blank's fields after this point and the session sees the
  // new values.
  GrantingSession session{blank};
};

TEST_F(BlankTarSessionTest, OpenSendsItsBodyAndKeepsTheZoneAndNumber) {
  Answer(kTarOpenSession, [](BlockView& r) {
    r.SetInt("inputZone", 42);
    r.SetText("callingNumberText", "84951112233");
  });
  // Forty digits are more than the request takes: the check below expects the first 32.
  const std::string caller(40, '9');
  const TDateTime time = EncodeDateTime(2024, 3, 15, 9, 0, 1, 500);
  EXPECT_TRUE(session.Open(7, caller, 10, 11, 12, 13, "Текст", time));

  const auto& sent = Received(kTarOpenSession);
  EXPECT_EQ(sent.Int("blankId"), blank.blankId);
  EXPECT_EQ(sent.Double("time"), time);  // not cut
  EXPECT_EQ(sent.Int("value3"), 13);
  EXPECT_EQ(sent.Int("channel"), 7);
  EXPECT_EQ(sent.Text("callingNumber"), caller.substr(0, 32));
  EXPECT_EQ(sent.Int("value2"), 12);
  EXPECT_EQ(sent.Int("value1"), 11);
  EXPECT_EQ(U(sent.Text("text")), U("Текст"));
  EXPECT_EQ(sent.Int("value0"), 10);
  EXPECT_EQ(session.GetInputZoneId(), 42);
  EXPECT_EQ(session.GetCallingNumber(), "84951112233");

  // A time of zero or less stands for the present moment, so the request carries the fixed clock's
  // value, again with its milliseconds.
  for (TDateTime none : {0.0, -3.0}) {
    EXPECT_TRUE(session.Open(7, "", 0, 0, 0, 0, "", none));
    EXPECT_EQ(Received(kTarOpenSession).Double("time"), clock.Value());
  }
}

TEST_F(BlankTarSessionTest, ZoneAndNumberComeFromTheBlankUntilOpenAnswersThem) {
  blank.hostInputZone = 9;
  blank.callerNumber = "4950000000";
  EXPECT_EQ(session.GetInputZoneId(), 9);
  EXPECT_EQ(session.GetCallingNumber(), "4950000000");

  // A declined Open must not disturb the fallback: zone 9 and the blank's own number are still
  // given, not the number passed to Open.
  Decline(kTarOpenSession);
  EXPECT_FALSE(session.Open(7, "4951112233", 0, 0, 0, 0, "", 0));
  EXPECT_EQ(session.GetInputZoneId(), 9);
  EXPECT_EQ(session.GetCallingNumber(), "4950000000");

  // An answer of no zone and no number still leaves the questions to the blank.
  Answer(kTarOpenSession, [](BlockView& r) { r.SetInt("inputZone", -1); });
  EXPECT_TRUE(session.Open(7, "4951112233", 0, 0, 0, 0, "", 0));
  EXPECT_EQ(session.GetInputZoneId(), 9);
  EXPECT_EQ(session.GetCallingNumber(), "4950000000");
}

TEST_F(BlankTarSessionTest, OpenEmptiesBothMemoriesEvenWhenItFails) {
  // These two calls fill the memories. Asked again after the failed Open, the same questions must
  // reach the host a second time, hence the counts of 2.
  Limit(at10_20_05);
  Cost(at10_20_05);
  Decline(kTarOpenSession);
  EXPECT_FALSE(session.Open(7, "4951112233", 0, 0, 0, 0, "", 0));
  EXPECT_EQ(Limit(at10_20_05), 300);
  EXPECT_EQ(Cost(at10_20_05), 125000);
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 2u);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 2u);
}

TEST_F(BlankTarSessionTest, ReadAccountCopiesNoMoreThanTheBufferOrTheRecordHolds) {
  Answer(kTarReadAccount, [](BlockView& r) {
    r.SetInt("balance", -25000);
    r.SetInt("accountType", 1);
    r.SetInt("lastPaymentCurrencyId", 643);
  });
  EXPECT_EQ(session.GetAccount(), nullptr);
  // A null buffer is allowed: the record is still read and kept in the session, where GetAccount
  // finds it once access is granted.
  ASSERT_TRUE(session.ReadAccount(nullptr));
  EXPECT_EQ(Received(kTarReadAccount).Int("blankId"), blank.blankId);
  session.Grant(1);
  ASSERT_NE(session.GetAccount(), nullptr);
  EXPECT_EQ(Value(session.GetAccount()->balance), -25000);
  EXPECT_EQ(Value(session.GetAccount()->lastPaymentCurrencyId), 643);

  // The caller's buffer states its size in its first four bytes. The copy is the smaller of that
  // size and the record's 109 bytes, so 60 gives 60 and 500 gives 109, while -1 must count as
  // nothing and not turn into a huge unsigned length.
  struct {
    int32_t size;
    size_t copied;
  } cases[] = {{60, 60}, {109, 109}, {500, 109}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> buffer(600, 0xAA);
    BlockPut<int32_t>(buffer.data(), 0, c.size);
    ASSERT_TRUE(session.ReadAccount(buffer.data()));
    // The comparison starts at byte 0, so the size the caller wrote is itself overwritten by the
    // record's first four bytes whenever something is copied.
    EXPECT_EQ(std::memcmp(buffer.data(), session.GetAccount(), c.copied), 0);
    // With size -1 nothing is copied, yet the first four bytes hold the size the test wrote and
    // not 0xAA. The check for untouched bytes therefore starts at 4 at the earliest.
    for (size_t i = std::max<size_t>(c.copied, 4); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xAA) << i;
  }

  Decline(kTarReadAccount);
  std::vector<uint8_t> buffer(200, 0xAA);
  BlockPut<int32_t>(buffer.data(), 0, 200);
  // A failed read must leave the caller's buffer alone, even though the session still holds a
  // record from the earlier success.
  EXPECT_FALSE(session.ReadAccount(buffer.data()));
  for (size_t i = 4; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAA) << i;
}

TEST_F(BlankTarSessionTest, ReadServicesAsksWithRoomForAHundredItems) {
  Answer(kTarReadServices, [](BlockView& r) { r.SetInt("count", 0); });
  StringList services;
  ASSERT_TRUE(session.ReadServices(13, services));
  const auto& sent = Received(kTarReadServices);
  EXPECT_EQ(sent.Int("kind"), 13);
  // In the request, count is the room offered; in the answer it is the number of items filled.
  // Each offered item must already carry its own size, checked here at the first, an inner and the
  // last place.
  EXPECT_EQ(sent.Int("count"), 100);
  EXPECT_EQ(sent.Int("itemOffset"), 60);
  for (size_t i : {size_t(0), size_t(57), size_t(99)}) EXPECT_EQ(sent.Int(Item(i, "size")), 76);
}

TEST_F(BlankTarSessionTest, ReadServicesReadsEachFlagText) {
  // A text is either "!" with a number or a run of flag characters, where "@" adds 1, "^" adds 2
  // and "~" adds 4. Blanks in front are skipped and an unknown character ends the reading, so
  // "@x~" is 1. Flags are summed, not combined as bits: "@@" is 2. The number keeps its low byte,
  // so 300 becomes 300 - 256 = 44. A "!" after a flag starts no number.
  struct {
    const char* flagText;
    int64_t flags, n;
  } cases[] = {
      {"!12", 0, 12}, {"@~", 5, 0}, {"  ^@~  ", 7, 0},  {"@x~", 1, 0},
      {"@@", 2, 0},   {"!", 0, 0},  {"! 7 дней", 0, 7}, {"!300", 0, 44},
      {"~!5", 4, 0},  {"", 0, 0},   {"!x5", 0, 0},
  };
  Answer(kTarReadServices, [&cases](BlockView& r) {
    r.SetInt("count", int64_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
      r.SetInt(Item(i, "code"), 1500 + i);
      r.SetText(Item(i, "mark"), "Услуга" + std::to_string(i));
      r.SetText(Item(i, "flagText"), cases[i].flagText);
    }
  });
  StringList services;
  // An entry from before the call must be gone after a successful read: the count checked below
  // leaves no place for it.
  services.Add("old");
  ASSERT_TRUE(session.ReadServices(13, services));
  ASSERT_EQ(services.Count(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(U(cases[i].flagText));
    EXPECT_EQ(U(services[i]), U("Услуга" + std::to_string(i)));
    // The flags take the low byte, the number the next one and the code everything from bit 16.
    // For "!300" at index 7 that is 0 + 44 * 256 + 1507 * 65536 = 98774016.
    EXPECT_EQ(services.Data(i), cases[i].flags + cases[i].n * 256 + int64_t(1500 + i) * 65536);
  }
}

// A host that reports success without writing the count leaves the room the module offered:
// every item is then the module's own zero-filled one, read as an empty mark with number 0.
TEST_F(BlankTarSessionTest, ReadServicesWithoutAnAnsweredCountReadsOnlyTheZeroFilledItems) {
  Answer(kTarReadServices);
  StringList services;
  services.Add("old", 7);
  ASSERT_TRUE(session.ReadServices(13, services));
  ASSERT_EQ(services.Count(), 100u);
  for (size_t i = 0; i < services.Count(); ++i) {
    ASSERT_EQ(services[i], "") << i;
    ASSERT_EQ(services.Data(i), 0) << i;
  }
}

TEST_F(BlankTarSessionTest, ReadServicesReadsNoMoreItemsThanTheRecordHolds) {
  // The answered count is limited to the hundred items the record has room for, and a negative one
  // reads as no items. Trusting 100000 would run past the end of the record.
  struct {
    int64_t count;
    size_t read;
  } cases[] = {{100, 100}, {101, 100}, {100000, 100}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Answer(kTarReadServices, [&c](BlockView& r) {
      // Texts that fill their fields to the last byte, with no room for a NUL.
      for (size_t i = 0; i < 100; ++i) {
        r.SetInt(Item(i, "code"), 65535);
        const auto mark = r.Bytes(Item(i, "mark"));
        std::memset(mark.data(), 'M', mark.size());
        const auto flags = r.Bytes(Item(i, "flagText"));
        std::memset(flags.data(), '~', flags.size());
      }
      r.SetInt("count", c.count);
    });
    StringList services;
    ASSERT_TRUE(session.ReadServices(13, services));
    ASSERT_EQ(services.Count(), c.read);
    if (c.read) {
      EXPECT_EQ(services[99], std::string(12, 'M'));
      // The 48 flag characters add 4 each, 192 in all, which still fits the low byte and leaves
      // the number's byte at 0. The code is widened to 64 bits first because 65535 * 65536 does
      // not fit a signed 32-bit integer.
      EXPECT_EQ(services.Data(99), 48 * 4 + int64_t(65535) * 65536);
    }
  }
  Decline(kTarReadServices);
  StringList services;
  services.Add("old", 7);
  // A declined request leaves the caller's list as it was, unlike a success, which replaces its
  // entries.
  EXPECT_FALSE(session.ReadServices(13, services));
  ASSERT_EQ(services.Count(), 1u);
  EXPECT_EQ(services.Data(0), 7);
}

TEST_F(BlankTarSessionTest, QueryLimitSendsItsBodyAtTheMiddleOfTheMinute) {
  // The error starts at -7, which no script here answers, so the 0 expected below proves that the
  // call wrote it. Other tests use the same value to prove that a call did not.
  int32_t error = -7;
  EXPECT_EQ(session.QueryLimit(3, "Текст", at10_20_05, "4951234567", 5, 6, &error), 300);
  EXPECT_EQ(error, 0);
  const auto& sent = Received(kTarQueryLimit);
  EXPECT_EQ(sent.Int("kind"), 3);
  EXPECT_DOUBLE_EQ(sent.Double("time"), middle10_20);
  EXPECT_EQ(U(sent.Text("text")), U("Текст"));
  EXPECT_EQ(sent.Text("phone"), "4951234567");
  EXPECT_EQ(sent.Int("valueB"), 6);
  EXPECT_EQ(sent.Int("valueA"), 5);
  EXPECT_EQ(sent.Int("blankId"), blank.blankId);
}

TEST_F(BlankTarSessionTest, QueryLimitAsksOncePerMinuteForTheSameQuestion) {
  EXPECT_EQ(Limit(at10_20_05), 300);
  // From here the host would answer 200. The 300 that 10:20:50 still gets can only come from
  // memory, and the next minute brings the new value.
  limit = 200;
  EXPECT_EQ(Limit(at10_20_50), 300);
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 1u);
  EXPECT_EQ(Limit(at10_21_00), 200);
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 2u);
  // The minute is the one just asked about, but valueA differs, so the remembered answer does not
  // fit and a third request goes out.
  EXPECT_EQ(Limit(at10_21_00, 99), 200);
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 3u);
}

// A whole minute is that minute's question, not the minute before's.
TEST_F(BlankTarSessionTest, AWholeMinuteAsksAboutItsOwnMinute) {
  // The date and the time of day are added as doubles, and such a sum can lie a hair below the
  // whole minute. Cutting it without rounding could land in 10:02, so these times are built by
  // addition on purpose.
  const TDateTime whole = EncodeDate(2024, 3, 15) + EncodeTime(10, 3, 0, 0);
  const TDateTime middle = EncodeDate(2024, 3, 15) + EncodeTime(10, 3, 30, 0);
  const TDateTime late = EncodeDate(2024, 3, 15) + EncodeTime(10, 3, 59, 0);
  EXPECT_EQ(Limit(whole), 300);
  // The comparison is exact, not approximate, because the memory has to recognise the same minute
  // by the time it stored.
  EXPECT_EQ(Received(kTarQueryLimit).Double("time"), middle);
  EXPECT_EQ(Limit(late), 300);
  EXPECT_EQ(Cost(whole), 125000);
  EXPECT_EQ(Received(kTarQueryCost).Double("time"), middle);
  EXPECT_EQ(Cost(late), 125000);
  EXPECT_EQ(session.RegisterRefusal(8, "Отказ", whole, "", 5, 6), 0);
  EXPECT_EQ(Received(kTarRegisterRefusal).Double("time"), middle);
  session.QueryPair(9, 1, whole, "4951111111", "", 2, 3, "", "", 4, nullptr);
  EXPECT_EQ(Received(kTarQueryPair).Double("time"), middle);
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 1u);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 1u);
}

TEST_F(BlankTarSessionTest, QueryLimitForgetsAnswersOfNothingAndFailures) {
  // A negative answer is handed to the caller but not remembered, so asking twice makes two
  // requests.
  limit = -4;
  EXPECT_EQ(Limit(at10_20_05), -4);
  EXPECT_EQ(Limit(at10_20_05), -4);
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 2u);

  // A failure is remembered neither; its error is what the next question in memory gives.
  limit = 300;
  Limit(at10_20_05);
  // Status 2 means not done, so the 300 in the answer is ignored and the result is 0, with the
  // host's error 33 passed on.
  Answer(
      kTarQueryLimit, [](BlockView& r) { r.SetInt("answer", 300); }, 2, 33);
  int32_t error = -7;
  EXPECT_EQ(Limit(at10_21_00, 5, &error), 0);
  EXPECT_EQ(error, 33);
  Decline(kTarQueryLimit);
  EXPECT_EQ(Limit(at10_21_00, 5, &error), 0);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(Limit(at10_20_05, 5, &error), 0);  // the earlier answer was replaced
  // Two requests for the negative answer, one for the 300 that was remembered, one failure with
  // status 2, one declined, and one more for 10:20:05, whose answer is no longer in memory.
  EXPECT_EQ(endpoint().Count(kTarQueryLimit), 6u);
}

TEST_F(BlankTarSessionTest, QueriesWithoutABlankOrTextsSendNothing) {
  // Each case breaks one precondition: a blank identifier, or at least one of text and phone. The
  // four calls then return 0 without a request and leave the error at its starting value.
  struct {
    const char* label;
    int64_t blankId;
    const char *text, *phone;
  } cases[] = {
      {"no identifier", -1, "Текст", "4951234567"},
      {"no text nor phone", 0x200000457, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    blank.blankId = c.blankId;
    int32_t error = -7;
    EXPECT_EQ(session.QueryLimit(3, c.text, at10_20_05, c.phone, 5, 6, &error), 0);
    EXPECT_EQ(session.QueryCost(3, c.text, at10_20_05, c.phone, 5, 1, 6, &error), 0);
    EXPECT_EQ(session.QueryPair(3, 1, at10_20_05, c.phone, c.text, 2, 3, "", "", 4, &error), 0);
    EXPECT_EQ(session.RegisterRefusal(3, c.text, at10_20_05, c.phone, 5, 6), 0);
    EXPECT_EQ(error, -7);
    EXPECT_EQ(endpoint().Requests().size(), 0u);
  }
}

TEST_F(BlankTarSessionTest, QueryCostSendsItsBodyWithItsOwnOffsets) {
  int32_t error = -7;
  EXPECT_EQ(session.QueryCost(4, "Текст", at10_20_05, "4951234567", 5, 2, 6, &error), 125000);
  EXPECT_EQ(error, 0);
  const auto& sent = Received(kTarQueryCost);
  EXPECT_EQ(sent.Int("kind"), 4);
  EXPECT_EQ(sent.Int("valueB"), 6);
  EXPECT_EQ(sent.Text("phone"), "4951234567");
  EXPECT_EQ(U(sent.Text("text")), U("Текст"));
  EXPECT_EQ(sent.Int("timeCount"), 1);
  EXPECT_EQ(sent.Int("valueCount"), 1);
  // The time, the value and the cost follow one another in the record: an 8-byte time at 1186 puts
  // the value at 1194, and its 4 bytes put the cost at 1198. The counts of 1 say that each list
  // has a single entry.
  EXPECT_EQ(sent.Int("timeOffset"), 1186);
  EXPECT_EQ(sent.Int("valueOffset"), 1194);
  EXPECT_EQ(sent.Int("costOffset"), 1198);
  EXPECT_DOUBLE_EQ(sent.Double("time"), middle10_20);
  EXPECT_EQ(sent.Int("value2"), 2);
  // The cost field goes out holding -10000, the same figure that QueryCost returns after a
  // failure.
  EXPECT_EQ(sent.Int("cost"), -10000);

  // valueA is only part of the question the memory compares.
  EXPECT_EQ(session.QueryCost(4, "Текст", at10_20_50, "4951234567", 5, 2, 6, &error), 125000);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 1u);
  EXPECT_EQ(session.QueryCost(4, "Текст", at10_20_50, "4951234567", 8, 2, 6, &error), 125000);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 2u);
  EXPECT_EQ(Cost(at10_21_00), 125000);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 3u);
}

// A text is enough to ask. Without one, value2 must be above 0 and there must be a phone, except
// that kind 14 does without the phone. A question that is not sent costs 0, not the -10000 of a
// failed one.
TEST_F(BlankTarSessionTest, QueryCostAsksOnlyWithANumberAndAValueOrAText) {
  struct {
    const char* label;
    int32_t kind;
    const char *text, *phone;
    int32_t value2;
    bool sent;
  } cases[] = {
      {"kind 14, no phone, value2 0", 14, "", "", 0, false},
      {"phone, value2 0", 4, "", "4951234567", 0, false},
      {"no phone, value2 1", 4, "", "", 1, false},
      {"kind 14, no phone, value2 1", 14, "", "", 1, true},
      {"phone, value2 1", 4, "", "4951234567", 1, true},
      {"text only", 4, "Текст", "", -5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    endpoint().Clear();
    // Clear empties the list of received requests, and Open empties the session's cost memory.
    // Without Open, an answer remembered from one case could hide a request missing in another.
    ASSERT_TRUE(session.Open(7, "", 0, 0, 0, 0, "", 0));
    const int64_t result =
        session.QueryCost(c.kind, c.text, at10_20_05, c.phone, 5, c.value2, 6, nullptr);
    EXPECT_EQ(result, c.sent ? 125000 : 0);
    EXPECT_EQ(endpoint().Count(kTarQueryCost), c.sent ? 1u : 0u);
  }
  // A negative value2 goes as 0.
  EXPECT_EQ(Received(kTarQueryCost).Int("value2"), 0);
}

TEST_F(BlankTarSessionTest, QueryCostForgetsFailuresAndNegativeCosts) {
  // A negative cost is returned as it came but not kept, so the second call asks again.
  cost = -30000;
  EXPECT_EQ(Cost(at10_20_05), -30000);
  EXPECT_EQ(Cost(at10_20_05), -30000);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 2u);

  // Zero is a valid cost and is remembered: the two calls add one request to the earlier two.
  cost = 0;
  EXPECT_EQ(Cost(at10_20_05), 0);
  EXPECT_EQ(Cost(at10_20_05), 0);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 3u);

  Answer(
      kTarQueryCost, [](BlockView& r) { r.SetInt("cost", 50000); }, 2, 33);
  int32_t error = -7;
  // The 50000 written along with status 2 is ignored, and the caller gets -10000 and error 33.
  EXPECT_EQ(Cost(at10_21_00, 2, &error), -10000);
  EXPECT_EQ(error, 33);
  Decline(kTarQueryCost);
  EXPECT_EQ(Cost(at10_21_00, 2, &error), -10000);
  EXPECT_EQ(error, 1);
  // The cost of 0 remembered for this minute is gone after the failures, so the question goes out
  // again as the sixth request, and the host still declines it.
  EXPECT_EQ(Cost(at10_20_05, 2, &error), -10000);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 6u);
}

// A negative value2 is sent and remembered as 0, while the memory is compared with the value
// given: the same negative question asks again, a question with 0 is answered from memory.
TEST_F(BlankTarSessionTest, QueryCostWithANegativeValue2AsksAgainButMatchesZero) {
  EXPECT_EQ(Cost(at10_20_05, -3), 125000);
  EXPECT_EQ(Received(kTarQueryCost).Int("value2"), 0);
  cost = 70000;
  EXPECT_EQ(Cost(at10_20_05, -3), 70000);
  EXPECT_EQ(Received(kTarQueryCost).Int("value2"), 0);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 2u);
  cost = 1;
  // The host would now answer 1, so 70000 shows that the entry stored under value2 0 was used. The
  // other second of the same minute makes no difference.
  EXPECT_EQ(Cost(at10_20_50, 0), 70000);
  EXPECT_EQ(endpoint().Count(kTarQueryCost), 2u);
}

// A number counts as given when it has a phone or a text, so the second one here takes part with
// its text alone. The arguments 1 and 2 are the first number's valueA and valueB, 3 and 4 the
// second's.
TEST_F(BlankTarSessionTest, QueryPairSendsASubRecordForEachNumberGiven) {
  Answer(kTarQueryPair, [](BlockView& r) { r.SetInt("answer", 77); });
  int32_t error = -7;
  EXPECT_EQ(
      session.QueryPair(9, 1, at10_20_05, "4951111111", "Первый", 2, 3, "", "Второй", 4, &error),
      77);
  EXPECT_EQ(error, 0);
  const auto& both = Received(kTarQueryPair);
  // The number is the low 32 bits of the blank's identifier: 0x457 is 1111.
  EXPECT_EQ(both.Int("blankNumber"), 1111);
  EXPECT_EQ(both.Int("kind"), 9);
  EXPECT_DOUBLE_EQ(both.Double("time"), middle10_20);
  EXPECT_EQ(both.Int("count"), 2);
  EXPECT_EQ(both.Int("firstOffset"), 80);
  EXPECT_EQ(both.Int(Sub(0, "size")), 1110);
  EXPECT_EQ(both.Text(Sub(0, "phone")), "4951111111");
  EXPECT_EQ(U(both.Text(Sub(0, "text"))), U("Первый"));
  EXPECT_EQ(both.Int(Sub(0, "valueB")), 2);
  EXPECT_EQ(both.Int(Sub(0, "valueA")), 1);
  EXPECT_EQ(both.Int(Sub(1, "size")), 1110);
  EXPECT_EQ(both.Text(Sub(1, "phone")), "");
  EXPECT_EQ(U(both.Text(Sub(1, "text"))), U("Второй"));
  EXPECT_EQ(both.Int(Sub(1, "valueB")), 4);
  EXPECT_EQ(both.Int(Sub(1, "valueA")), 3);

  // The second number alone takes the first place.
  EXPECT_EQ(session.QueryPair(9, 1, at10_20_05, "", "", 2, 3, "4952222222", "", 4, &error), 77);
  const auto& second = Received(kTarQueryPair);
  EXPECT_EQ(second.Int("count"), 1);
  EXPECT_EQ(second.Text(Sub(0, "phone")), "4952222222");
  EXPECT_EQ(second.Int(Sub(0, "valueA")), 3);
  // The unused second place stays zero-filled, its size included, and only the count tells the
  // host how many places to read.
  EXPECT_EQ(second.Int(Sub(1, "size")), 0);

  Answer(
      kTarQueryPair, [](BlockView& r) { r.SetInt("answer", 77); }, 2, 33);
  // The host writes 77 here too, but its status of 2 makes the result 0.
  EXPECT_EQ(session.QueryPair(9, 1, at10_20_05, "4951111111", "", 2, 3, "", "", 4, &error), 0);
  EXPECT_EQ(error, 33);
}

TEST_F(BlankTarSessionTest, RegisterRefusalSendsTheBlanksNumberAndAnswersTheMoney) {
  // Bits 32 to 35 hold the database, and 15 there reads as none. The request still carries the
  // whole identifier next to the bare number 2.
  blank.blankId = 0xF00000002;  // number 2 in no database
  Answer(kTarRegisterRefusal, [](BlockView& r) { r.SetInt("money", 4500000); });
  EXPECT_EQ(session.RegisterRefusal(8, "Отказ", at10_20_50, "4951234567", 5, 6), 4500000);
  const auto& sent = Received(kTarRegisterRefusal);
  EXPECT_EQ(sent.Int("blankId"), 0xF00000002);
  EXPECT_EQ(sent.Int("blankNumber"), 2);
  EXPECT_EQ(sent.Int("kind"), 8);
  EXPECT_DOUBLE_EQ(sent.Double("time"), middle10_20);
  EXPECT_EQ(sent.Text("phone"), "4951234567");
  EXPECT_EQ(U(sent.Text("text")), U("Отказ"));
  EXPECT_EQ(sent.Int("valueB"), 6);
  EXPECT_EQ(sent.Int("valueA"), 5);

  Answer(
      kTarRegisterRefusal, [](BlockView& r) { r.SetInt("money", 4500000); }, 1);
  // The flag starts opposite to what the next call must store, so an unwritten flag fails the
  // check. The result alone cannot tell a refusal that failed from one that was not needed, as
  // both give 0.
  bool registered = true;
  EXPECT_EQ(session.RegisterRefusal(8, "Отказ", at10_20_50, "", 5, 6, &registered), 0);
  EXPECT_FALSE(registered) << "a refused request registers nothing";
  EXPECT_EQ(session.RegisterRefusal(8, "", at10_20_50, "", 5, 6, &registered), 0);
  EXPECT_TRUE(registered) << "nothing to refuse needs no request";

  // The host is set to accept again, so the false expected below comes from the closed order and
  // not from the host.
  Answer(kTarRegisterRefusal);
  blank.closed = true;  // while the host answered the question for the blank's id
  const size_t before = endpoint().Count(kTarRegisterRefusal);
  EXPECT_EQ(session.RegisterRefusal(8, "Отказ", at10_20_50, "", 5, 6, &registered), 0);
  EXPECT_FALSE(registered) << "a closed order registers no refusal";
  // The closed order is noticed before anything is sent, so the count stays as it was.
  EXPECT_EQ(endpoint().Count(kTarRegisterRefusal), before);
}

TEST_F(BlankTarSessionTest, ErrorTextIsTheHostsForTheBlanksDatabaseAndError) {
  // The host keeps its texts under the pair of database and error code. The blank's default
  // identifier 0x200000457 lies in database 2, so error 77 finds this one.
  model().tariffErrorTexts[{2, 77}] = "Нет связи";
  blank.tarError = 77;
  EXPECT_EQ(U(session.GetErrorText()), U("Нет связи"));
  // Database 15 reads as index -1. The question is still sent, with that index, and no text is
  // stored under it, so the answer is empty.
  blank.blankId = 0xF00000457;
  EXPECT_EQ(session.GetErrorText(), "");
  const TraceEntry& sent = Sent(HCM_TARIFF_ERROR_TEXT);
  EXPECT_EQ(sent.Sent("dbIndex"), "-1");
  EXPECT_EQ(sent.Sent("errorCode"), "77");
}
}  // namespace
