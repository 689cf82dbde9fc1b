// Tests of date-time encoding and decoding.
#include "support/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Checks date-times held as a double that counts days from 30 December 1899, with the time of day
// as the fraction. Parts are encoded, decoded again and compared with known numbers or the
// standard calendar. The range runs from 1 January of year 1 to 31 December 9999: encoding refuses
// parts outside it, while decoding turns a value outside it into day 0.
TEST(DateTime, KnownDaysHaveTheirClassicNumbers) {
  struct Case {
    int y, m, d;
    double days;
    // Counted from 1 for Sunday to 7 for Saturday; day 0 was a Saturday.
    int dayOfWeek;
  } cases[] = {
      {1899, 12, 30, 0, 7},    {1899, 12, 31, 1, 1},   {1900, 1, 1, 2, 2},
      {1899, 12, 29, -1, 6},   {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6},
      {2000, 2, 29, 36585, 3}, {2006, 3, 7, 38783, 3}, {2005, 8, 10, 38574, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    const DateTimeParts p = DecodeDateTime(c.days);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
    EXPECT_EQ(p.dayOfWeek, c.dayOfWeek) << c.y << "-" << c.m << "-" << c.d;
  }
}

// Every day of the supported range, against the standard library's calendar.
TEST(DateTime, EveryDayEncodesAndDecodesLikeTheCivilCalendar) {
  using namespace std::chrono;
  const sys_days epoch = sys_days(year{1899} / December / 30);
  // Both ends are included, over 3.6 million days. The checks inside are ASSERTs, so a broken rule
  // stops at its first day instead of reporting each one.
  for (sys_days day = sys_days(year{1} / January / 1); day <= sys_days(year{9999} / December / 31);
       day += days{1}) {
    const year_month_day ymd(day);
    const int y = int(ymd.year()), m = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
    const double expected = double((day - epoch).count());
    TDateTime got = 0;
    ASSERT_TRUE(TryEncodeDate(y, m, d, got)) << y << "-" << m << "-" << d;
    ASSERT_EQ(got, expected) << y << "-" << m << "-" << d;
    // Before the epoch the integer part counts days back and the fraction is still the
    // time of day, so noon of day -2 is -2.5.
    const DateTimeParts p = DecodeDateTime(expected < 0 ? expected - 0.5 : expected + 0.5);
    ASSERT_TRUE(p.year == y && p.month == m && p.day == d && p.hour == 12)
        << y << "-" << m << "-" << d;
    // The standard library counts Sunday as 0, hence the 1 added.
    ASSERT_EQ(p.dayOfWeek, int(weekday(day).c_encoding()) + 1) << y << "-" << m << "-" << d;
  }
}

TEST(DateTime, InvalidPartsAreRefused) {
  // Each row has one part out of range. 29 February 1900 is among them because a century year is a
  // leap year only when divisible by 400, which is why 2000 passes below.
  struct Case {
    int y, m, d, h, n, s, ms;
  } cases[] = {
      {2006, 13, 1, 0, 0, 0, 0}, {2006, 0, 1, 0, 0, 0, 0},  {2006, 1, 32, 0, 0, 0, 0},
      {2006, 4, 31, 0, 0, 0, 0}, {2006, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},
      {2006, 1, 0, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0},
      {-5, 1, 1, 0, 0, 0, 0},    {2006, 1, 1, 24, 0, 0, 0}, {2006, 1, 1, -1, 0, 0, 0},
      {2006, 1, 1, 0, 60, 0, 0}, {2006, 1, 1, 0, 0, 60, 0}, {2006, 1, 1, 0, 0, 0, 1000},
      {2006, 1, 1, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    // A marker value: a refused encoding must leave the caller's variable untouched.
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms, out))
        << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
    EXPECT_EQ(out, 123);
    EXPECT_THROW(EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms), std::invalid_argument);
  }
  TDateTime out = 0;
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
  EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, out));
}

TEST(DateTime, TimeRoundsToTheMillisecondBeforeSplitting) {
  const TDateTime t = EncodeDateTime(2006, 3, 7, 14, 5, 9, 250);
  const DateTimeParts p = DecodeDateTime(t);
  EXPECT_EQ(p.hour, 14);
  EXPECT_EQ(p.minute, 5);
  EXPECT_EQ(p.second, 9);
  EXPECT_EQ(p.msec, 250);

  // Every millisecond of a day survives encoding and decoding.
  for (int ms = 0; ms < 86400000; ms += 997) {
    // Steps of 997 ms make all the parts vary together: step 62 is 61814 ms, which goes in as
    // 0:01:01.814 and must come back as 61814.
    const DateTimeParts q = DecodeDateTime(
        EncodeDateTime(2006, 3, 7, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000));
    ASSERT_EQ(((q.hour * 60 + q.minute) * 60 + q.second) * 1000 + q.msec, ms);
    ASSERT_EQ(q.day, 7);
  }

  // This is 0.4 ms before midnight. Rounded to the millisecond it is a full day, and the carry has
  // to reach the day, month and year; rounding after the split would leave 31 December with an
  // impossible time.
  const DateTimeParts next = DecodeDateTime(EncodeDate(2006, 12, 31) + (86400 - 0.0004) / 86400.0);
  EXPECT_EQ(next.year, 2007);
  EXPECT_EQ(next.month, 1);
  EXPECT_EQ(next.day, 1);
  EXPECT_EQ(next.hour + next.minute + next.second + next.msec, 0);
}

TEST(DateTime, DaysBeforeTheEpochKeepTheTimeOfDayAsFraction) {
  const TDateTime t = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  // Day -1 and a quarter of a day give -1.25, not the -0.75 of plain addition.
  EXPECT_DOUBLE_EQ(t, -1.25);
  const DateTimeParts p = DecodeDateTime(t);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
  // The date part is cut towards zero, as rounding down would give -2, and the time is the
  // fraction without its sign.
  EXPECT_DOUBLE_EQ(DateOf(t), -1);
  EXPECT_DOUBLE_EQ(TimeOf(t), 0.25);
  EXPECT_DOUBLE_EQ(DateOf(38783.75), 38783);
  EXPECT_DOUBLE_EQ(TimeOf(38783.75), 0.75);
}

TEST(DateTime, ValuesOutsideTheRangeDecodeAsTheEpoch) {
  // 2958466 is the first day past the range and -693594.5 is noon on the day before it begins. The
  // huge and non-finite values must be caught before any conversion to an integer, which would be
  // undefined for them.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e300,
                           -1e300,
                           2958466.0,
                           -693594.5,
                           std::numeric_limits<double>::max()};
  for (double v : values) {
    const DateTimeParts p = DecodeDateTime(v);
    EXPECT_TRUE(p.year == 1899 && p.month == 12 && p.day == 30 && p.hour == 0 && p.minute == 0 &&
                p.second == 0 && p.msec == 0)
        << v;
    // Formatting has to fall back to the same day 0, so that a bad value still prints as a date.
    EXPECT_EQ(FormatDateTime("DD.MM.YYYY HH:NN", v), "30.12.1899 00:00") << v;
  }
}

}  // namespace
