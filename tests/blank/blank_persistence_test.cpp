// The blank's stored text: base names, defaults, round trips and damaged texts.
#include <gtest/gtest.h>

#include "blank/date_stamp.h"
#include "boundary/object_manager.h"
#include "support/clock.h"
#include "support/text.h"
#include "lone_blank_test.h"

namespace {
// Saves a blank to its stored text and loads it back, checking names, order, defaults and what
// damaged input does. The blanks are used alone, without a host, and the test clock stands still,
// so times taken from Now() can be compared exactly. Values that went through text are compared by
// second, since the stored stamps hold nothing finer.
class BlankPersistenceTest : public LoneBlankTest {};

// Compares the 14-digit stamps and not the doubles, which may differ by a fraction after a trip
// through text.
bool SameSecond(TDateTime a, TDateTime b) { return DateToStamp(a) == DateToStamp(b); }
}  // namespace

TEST_F(BlankPersistenceTest, ANewBlankHasTheInitialValues) {
  TestBlank blank = Make();
  EXPECT_EQ(blank.GetStatus(), -1);
  EXPECT_EQ(blank.GetOrderNo(), -1);
  EXPECT_EQ(blank.GetFirstOper(), -1);  // no host: the current operator is unknown
  EXPECT_EQ(blank.GetLastOper(), -1);
  EXPECT_EQ(blank.GetCloseTime(), 0);
  EXPECT_EQ(blank.GetOrderedDuration(), -1);
  EXPECT_EQ(blank.GetExecTime(), 0);
  EXPECT_EQ(blank.GetExtraValue2(), -2);
  // The clock stands at 14:05:09: the processing time drops the seconds, while the order time
  // below keeps them.
  EXPECT_EQ(blank.GetProcTime(), EncodeDateTime(2006, 3, 7, 14, 5, 0, 0));
  EXPECT_EQ(DateToStamp(blank.GetProcTime()), "20060307140500");
  EXPECT_EQ(blank.GetOrderTime(), Now());
  EXPECT_EQ(blank.GetBlankId(), 5);
}

// A whole minute that the clock's double holds a hair below itself is that minute, not the
// one before: every minute of a day, at its start and at its last millisecond.
TEST_F(BlankPersistenceTest, ANewBlanksProcessingTimeIsTheWholeMinuteItWasMadeIn) {
  // Stops at the first minute that fails, so one mistake doesn't print up to 1440 failures. Minute
  // 1439, for example, becomes 23:59.
  for (int minute = 0; minute < 24 * 60 && !HasFailure(); ++minute) {
    const TDateTime made = EncodeDateTime(2026, 12, 15, minute / 60, minute % 60, 0, 0);
    FClock.Set(made);
    EXPECT_EQ(DateToStamp(Make().GetProcTime()), DateToStamp(made));
    FClock.Set(EncodeDateTime(2026, 12, 15, minute / 60, minute % 60, 59, 999));
    EXPECT_EQ(DateToStamp(Make().GetProcTime()), DateToStamp(made));
  }
}

// The order of the names is part of the format and isn't numeric: 50 comes before the 99 group,
// and 14 is last. Times that were never set are written as 18991230000000, the date value zero,
// and an empty history adds no lines.
TEST_F(BlankPersistenceTest, SaveWritesTheBaseNamesInOrder) {
  TestBlank blank = Make();
  blank.SetStatus(5);
  blank.SetOrderedDuration(3725);
  std::string text;
  blank.SaveToText(text);
  EXPECT_EQ(text,
            "0=0\r\n1=-1\r\n2=20060307140509\r\n3=20060307140500\r\n50=18991230000000\r\n"
            "99.-1=5\r\n99.-10=-1\r\n99.-11=-1\r\n99.-12=18991230000000\r\n14=3725\r\n");
}

// Goes from text to blank to text twice. Comparing the second text with the first also catches a
// field that loads correctly but would be saved differently.
TEST_F(BlankPersistenceTest, RoundTripKeepsFieldsHistoryAndText) {
  TestBlank first = Make();
  first.LoadFromText(
      "0=17\r\n1=4411\r\n2=20050810143005\r\n3=20050810150000\r\n50=20050810150500\r\n"
      "99.-1=5\r\n99.-10=12\r\n99.-11=13\r\n99.-12=20050810160000\r\n14=600\r\n");
  first.History().Add("Создан оператором 12", EncodeDateTime(2005, 8, 10, 14, 30, 5, 0));
  first.History().Add("Архивирован", EncodeDateTime(2005, 8, 10, 16, 0, 0, 0));
  std::string saved;
  first.SaveToText(saved);

  TestBlank second = Make();
  second.LoadFromText(saved);
  EXPECT_EQ(second.GetAttributes(), 17);
  EXPECT_EQ(second.GetOrderNo(), 4411);
  EXPECT_TRUE(SameSecond(second.GetOrderTime(), EncodeDateTime(2005, 8, 10, 14, 30, 5, 0)));
  EXPECT_TRUE(SameSecond(second.GetExecTime(), first.GetExecTime()));
  EXPECT_EQ(second.GetStatus(), 5);
  EXPECT_EQ(second.GetFirstOper(), 12);
  EXPECT_EQ(second.GetLastOper(), 13);
  EXPECT_TRUE(SameSecond(second.GetCloseTime(), first.GetCloseTime()));
  EXPECT_EQ(second.GetOrderedDuration(), 600);
  EXPECT_EQ(second.History().Lines(), first.History().Lines());
  std::string again;
  second.SaveToText(again);
  EXPECT_EQ(Cp1251ToUtf8(again), Cp1251ToUtf8(saved));
}

TEST_F(BlankPersistenceTest, MissingOrUnreadableValuesTakeTheirDefaults) {
  TestBlank blank = Make();
  // An entry from before the load, to show that loading replaces the history and doesn't add to
  // it.
  blank.History().Add("old", 1);
  blank.LoadFromText("");
  EXPECT_EQ(blank.GetOrderNo(), -1);
  // Loading has defaults of its own: a missing status becomes bsInService, where a new blank has
  // -1, and a missing processing time becomes the full current time, not the whole minute.
  EXPECT_EQ(blank.GetStatus(), bsInService);
  EXPECT_EQ(blank.GetOrderedDuration(), -1);
  EXPECT_EQ(blank.GetOrderTime(), Now());
  EXPECT_EQ(blank.GetProcTime(), Now());
  EXPECT_EQ(blank.GetAttributes(), 0);
  EXPECT_EQ(blank.History().Count(), 0);

  // Each value is unreadable in its own way: letters, a stamp of only four digits, an empty value
  // and a number too large. The last one is valid, as hexadecimal is accepted: 0x10 gives 16.
  blank.LoadFromText("1=abc\r\n2=2005\r\n14=\r\n99.-1=9999999999\r\n0=0x10\r\n");
  EXPECT_EQ(blank.GetOrderNo(), -1);
  EXPECT_EQ(blank.GetOrderTime(), Now());
  EXPECT_EQ(blank.GetOrderedDuration(), -1);
  EXPECT_EQ(blank.GetStatus(), bsInService);  // beyond int32
  EXPECT_EQ(blank.GetAttributes(), 16);
}

// The older name counts only when "50" is absent. A "50" that is empty or unreadable gives 0 and
// doesn't fall back to ExecTime.
TEST_F(BlankPersistenceTest, ExecutionTimeFromFiftyOrTheOlderName) {
  const TDateTime stamp = EncodeDateTime(2005, 8, 10, 15, 5, 0, 0);
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"ExecTime=20050810150500\r\n", stamp},
      {"exectime=20050810150500\r\n", stamp},     // names in any case
      {"50=\r\nExecTime=20050810150500\r\n", 0},  // "50" wins even when empty
      {"50=junk\r\nExecTime=20050810150500\r\n", 0},
      {"EXECTIME=2005\r\n", 0},
  };
  for (const Case& c : cases) {
    TestBlank blank = Make();
    blank.LoadFromText(c.text);
    EXPECT_EQ(blank.GetExecTime(), c.expected) << c.text;
  }
}

TEST_F(BlankPersistenceTest, AnyBytesLoadWithoutHarm) {
  // The explicit length 5 keeps the zero bytes; without it the string would end at the first one
  // and be empty.
  const std::string texts[] = {
      std::string("\0\0\0=\0", 5), "no line ends at all = but an equals sign",
      "\r\r\r\n\n=\r=\n==",        "H.Count=99999999999999999999\r\n",
      std::string(100000, '='),
  };
  for (const std::string& text : texts) {
    TestBlank blank = Make();
    blank.LoadFromText(text);
    // The default status shows that the load ran to its end and found no status in the text.
    EXPECT_EQ(blank.GetStatus(), bsInService);
  }
  TestBlank blank = Make();
  // Unlike a damaged field, a damaged history entry has no default: loading throws, and the blank
  // is left partly loaded.
  EXPECT_THROW(blank.LoadFromText("1=8\r\nH.Count=1\r\nH.0=H2005131014\r\n"), HistoryError);
  EXPECT_EQ(blank.GetOrderNo(), 8);  // fields read before the history keep their values
}
