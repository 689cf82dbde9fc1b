// Tariff requests against pthost: the header as the host receives it, the outcome read back,
// records too short to send, blank identifiers, error texts and time cuts.
#include "tariff/tariff_request.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "tariff_fixture.h"

namespace {
class TariffRequestTest : public TariffFixture {};

TEST_F(TariffRequestTest, SendsTheHeaderAndReadsTheAnswerBack) {
  Answer(
      kTarReadAccount,
      [](BlockView& r) {
        r.SetInt("balance", 1234567);
        r.SetInt("currencyId", 980);
      },
      0, 5);
  tTarAccountRequest record;
  InitTarRequest(record);
  int32_t error = -7;
  EXPECT_EQ(SendTariffRequest(kTarReadAccount, &record, kTarTimeout, 0x30000004D, &error), 0);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(Value(record.balance), 1234567);
  EXPECT_EQ(Value(record.currencyId), 980);
  EXPECT_EQ(Value(record.header.tarStatus), 0);

  const auto& sent = Received(kTarReadAccount);
  EXPECT_EQ(sent.Int("requestCode"), kTarReadAccount);
  EXPECT_EQ(sent.Int("blankId"), 0x30000004D);
  EXPECT_EQ(sent.Int("tarError"), 1);
  EXPECT_EQ(sent.Int("tarStatus"), 3);
  EXPECT_EQ(Sent(HCM_TARIFF_REQUEST).handle, 0u);
}

TEST_F(TariffRequestTest, ResultIsTheHostsStatusAndErrorItsTarErrorOrOnesOwnWithoutAnswer) {
  struct {
    const char* label;
    bool answers;
    int32_t status, tarError;
    int32_t result, error;
  } cases[] = {
      {"done", true, 0, 0, 0, 0},
      {"done with an error code", true, 0, 12, 0, 12},
      {"not done", true, 2, 17, 2, 17},
      {"declined", false, 0, 0, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.answers)
      Answer(kTarZoneOfNumber, {}, c.status, c.tarError);
    else
      Decline(kTarZoneOfNumber);
    tTarZoneRequest record;
    InitTarRequest(record);
    PutTarText(record.text, "495");
    record.zoneId = 44;
    int32_t error = -7;
    EXPECT_EQ(SendTariffRequest(kTarZoneOfNumber, &record, kTarTimeout, kTarNoBlankId, &error),
              c.result);
    EXPECT_EQ(error, c.error);
    if (!c.answers) {
      // Only the outcome changes in a record the host did not answer.
      EXPECT_EQ(Value(record.header.tarStatus), 3);
      EXPECT_EQ(Value(record.header.tarError), 1);
      EXPECT_EQ(GetTarText(record.text), "495");
      EXPECT_EQ(Value(record.zoneId), 44);
    }
  }
  NoHost();
  tTarZoneRequest record;
  InitTarRequest(record);
  int32_t error = -7;
  EXPECT_EQ(SendTariffRequest(kTarZoneOfNumber, &record, kTarTimeout, kTarNoBlankId, &error), 3);
  EXPECT_EQ(error, 1);
}

TEST_F(TariffRequestTest, ARecordShorterThanTheHeaderIsNotSent) {
  struct {
    int32_t recSize;
    int32_t result, error;
  } cases[] = {{48, 0, 0}, {47, 1, 4}, {0, 1, 4}, {-1, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recSize);
    endpoint().Clear();
    std::vector<uint8_t> record(48, 0);
    BlockPut<int32_t>(record.data(), 0, c.recSize);
    int32_t error = -7;
    EXPECT_EQ(SendTariffRequest(77, record.data(), kTarTimeout, kTarNoBlankId, &error), c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(endpoint().Requests().size(), c.result == 0 ? 1u : 0u);
  }
  int32_t error = -7;
  EXPECT_EQ(SendTariffRequest(77, nullptr, kTarTimeout, kTarNoBlankId, &error), 1);
  EXPECT_EQ(error, 4);
  ASSERT_EQ(endpoint().Requests().size(), 0u);
}

TEST_F(TariffRequestTest, CheckTarRequestComparesRecSizeWithTheMinimum) {
  struct {
    int32_t recSize, minimum;
    int32_t result, error;
  } cases[] = {{109, 109, 0, 0}, {108, 109, 1, 4}, {110, 48, 0, 0}, {-5, 0, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recSize << " " << c.minimum);
    int32_t error = -7;
    EXPECT_EQ(CheckTarRequest(&c.recSize, c.minimum, &error), c.result);
    EXPECT_EQ(error, c.error);
  }
  int32_t error = -7;
  EXPECT_EQ(CheckTarRequest(nullptr, 48, &error), 1);
  EXPECT_EQ(error, 4);
  EXPECT_EQ(CheckTarRequest(nullptr, 48, nullptr), 1);
}

TEST_F(TariffRequestTest, InitTarRequestZeroFillsAndSetsTheSize) {
  std::vector<uint8_t> record(70, 0xAA);
  EXPECT_EQ(InitTarRequest(record.data(), 60), record.data());
  EXPECT_EQ(BlockGet<int32_t>(record.data(), 0), 60);
  for (size_t i = 4; i < 60; ++i) ASSERT_EQ(record[i], 0) << i;
  for (size_t i = 60; i < 70; ++i) ASSERT_EQ(record[i], 0xAA) << i;

  EXPECT_EQ(InitTarRequest(nullptr, 60), nullptr);
  std::vector<uint8_t> tiny(3, 0xAA);
  EXPECT_EQ(InitTarRequest(tiny.data(), 3), nullptr);
  EXPECT_EQ(tiny, std::vector<uint8_t>(3, 0xAA));
}

// The host rewrites the whole record; a size it writes there must not become the size that
// the next request on the same record sends.
TEST_F(TariffRequestTest, TheHostCannotResizeTheRecord) {
  Answer(kTarReadAccount, [](BlockView& r) { r.SetInt("recSize", 100000); });
  tTarAccountRequest record;
  InitTarRequest(record);
  ASSERT_EQ(SendTariffRequest(kTarReadAccount, &record, kTarTimeout, kTarNoBlankId, nullptr), 0);
  EXPECT_EQ(Value(record.header.recSize), 109);
  ASSERT_EQ(SendTariffRequest(kTarReadAccount, &record, kTarTimeout, kTarNoBlankId, nullptr), 0);
  EXPECT_EQ(Received(kTarReadAccount).Int("recSize"), 109);
}

// A script for a body field that a short record does not hold leaves the record alone: the
// host refuses instead of writing past it.
TEST_F(TariffRequestTest, AnAnswerFieldBeyondTheRecordIsNotWritten) {
  Answer(kTarCreateService, [](BlockView& r) { r.SetInt("serviceId", 5); });
  std::vector<uint8_t> record(1200, 0);
  InitTarRequest(record.data(), 1000);
  int32_t error = -7;
  EXPECT_EQ(SendTariffRequest(kTarCreateService, record.data(), kTarTimeout, kTarNoBlankId, &error),
            3);
  EXPECT_EQ(error, 1);
  for (size_t i = 1000; i < record.size(); ++i) ASSERT_EQ(record[i], 0) << i;
}

TEST(TariffBlankId, SplitsAndJoinsTheIdentifierLayout) {
  struct {
    int64_t id;
    int32_t number, baseIndex;
  } cases[] = {
      {0x30000004D, 77, 3},
      {0xF00000005, 5, -1},        // database 15 reads as none
      {kTarNoBlankId, -1, 0},      // requests about no blank
      {0x7FFFFFF200000009, 9, 2},  // bits above 35 are ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    int32_t number = 0, baseIndex = 0;
    SplitBlankId(c.id, number, baseIndex);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(baseIndex, c.baseIndex);
  }
  EXPECT_EQ(JoinBlankId(-1, 0), kTarNoBlankId);
  EXPECT_EQ(JoinBlankId(77, 3), 0x30000004D);
  EXPECT_EQ(JoinBlankId(5, -1), 0xF00000005);
}

TEST_F(TariffRequestTest, ErrorTextIsTheHostsOrEmpty) {
  model().tariffErrorTexts[{2, 77}] = "Нет связи";
  EXPECT_EQ(U(GetTariffErrorText(2, 77)), U("Нет связи"));
  EXPECT_EQ(GetTariffErrorText(2, 78), "");
  NoHost();
  EXPECT_EQ(GetTariffErrorText(2, 77), "");
}

// Whole seconds built as the platform builds them, the date plus the time of day.
TDateTime AtSecondOfDay(TDateTime date, int second) {
  return date + EncodeTime(second / 3600, second / 60 % 60, second % 60, 0);
}

// Every whole second of a day: CutToSecond keeps it exactly, and MiddleOfMinute moves it to
// the :30 of its own minute. Days far from 1899 hold the fraction with fewer bits.
TEST(TariffTimes, EveryWholeSecondOfADayStaysInItsSecondAndItsMinute) {
  for (const TDateTime date :
       {EncodeDate(2024, 3, 15), EncodeDate(2399, 12, 31), EncodeDate(9999, 12, 31)}) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", date));
    std::vector<std::string> wrongCuts, wrongMiddles;
    for (int second = 0; second < 86400; ++second) {
      const TDateTime time = AtSecondOfDay(date, second);
      if (CutToSecond(time) != time && wrongCuts.size() < 5)
        wrongCuts.push_back(FormatDateTime("hh:nn:ss -> ", time) +
                            FormatDateTime("hh:nn:ss.zzz", CutToSecond(time)));
      const DateTimeParts middle = DecodeDateTime(MiddleOfMinute(time));
      const bool inItsMinute = DateOf(MiddleOfMinute(time)) == date &&
                               middle.hour == second / 3600 && middle.minute == second / 60 % 60 &&
                               middle.second == 30 && middle.msec == 0;
      // Exactly the :30 a request built from parts would carry, so cached questions match.
      const bool exact = MiddleOfMinute(time) == AtSecondOfDay(date, second / 60 * 60 + 30);
      if ((!inItsMinute || !exact) && wrongMiddles.size() < 5)
        wrongMiddles.push_back(FormatDateTime("hh:nn:ss -> ", time) +
                               FormatDateTime("hh:nn:ss.zzz", MiddleOfMinute(time)));
    }
    EXPECT_EQ(wrongCuts, std::vector<std::string>{});
    EXPECT_EQ(wrongMiddles, std::vector<std::string>{});
  }
}

TEST(TariffTimes, CutToTheSecondAndToTheMiddleOfTheMinute) {
  const TDateTime day = EncodeDate(2024, 3, 15);
  const TDateTime nextDay = EncodeDate(2024, 3, 16);
  const TDateTime beforeEpoch = EncodeDateTime(1812, 9, 7, 14, 5, 0, 0);
  struct {
    const char* label;
    TDateTime time, second, middle;
  } cases[] = {
      {"a fraction of a second", EncodeDateTime(2024, 3, 15, 10, 20, 30, 400),
       EncodeDateTime(2024, 3, 15, 10, 20, 30, 0), EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)},
      {"the last millisecond", EncodeDateTime(2024, 3, 15, 10, 20, 59, 999),
       EncodeDateTime(2024, 3, 15, 10, 20, 59, 0), EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)},
      {"a whole minute", EncodeDateTime(2024, 3, 15, 23, 59, 0, 0),
       EncodeDateTime(2024, 3, 15, 23, 59, 0, 0), EncodeDateTime(2024, 3, 15, 23, 59, 30, 0)},
      // Less than half a millisecond short of a second is that second, as DecodeDateTime reads.
      {"just short of a second", day + (10 * 3600 + 5 - 0.0004) / 86400.0,
       EncodeDateTime(2024, 3, 15, 10, 0, 5, 0), EncodeDateTime(2024, 3, 15, 10, 0, 30, 0)},
      {"just short of midnight", nextDay - 0.0004 / 86400.0, nextDay,
       EncodeDateTime(2024, 3, 16, 0, 0, 30, 0)},
      // Before 1899 the fraction still counts forward in the day.
      {"before 1899", beforeEpoch - 0.4 / 86400.0, beforeEpoch,
       EncodeDateTime(1812, 9, 7, 14, 5, 30, 0)},
      {"not a date", std::nan(""), 0, EncodeTime(0, 0, 30, 0)},
      {"beyond 9999", 3e6, 0, EncodeTime(0, 0, 30, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CutToSecond(c.time), c.second);
    EXPECT_EQ(MiddleOfMinute(c.time), c.middle);
  }
}
}  // namespace
