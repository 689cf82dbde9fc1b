// Tests of date-time encoding and decoding, FormatDateTime patterns and FormatFloat pictures.
#include "support/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "support/text.h"

namespace {

TEST(DateTime, KnownDaysHaveTheirClassicNumbers) {
  struct Case {
    int y, m, d;
    double days;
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
    ASSERT_EQ(p.dayOfWeek, int(weekday(day).c_encoding()) + 1) << y << "-" << m << "-" << d;
  }
}

TEST(DateTime, InvalidPartsAreRefused) {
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
    const DateTimeParts q = DecodeDateTime(
        EncodeDateTime(2006, 3, 7, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000));
    ASSERT_EQ(((q.hour * 60 + q.minute) * 60 + q.second) * 1000 + q.msec, ms);
    ASSERT_EQ(q.day, 7);
  }

  const DateTimeParts next = DecodeDateTime(EncodeDate(2006, 12, 31) + (86400 - 0.0004) / 86400.0);
  EXPECT_EQ(next.year, 2007);
  EXPECT_EQ(next.month, 1);
  EXPECT_EQ(next.day, 1);
  EXPECT_EQ(next.hour + next.minute + next.second + next.msec, 0);
}

TEST(DateTime, DaysBeforeTheEpochKeepTheTimeOfDayAsFraction) {
  const TDateTime t = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  EXPECT_DOUBLE_EQ(t, -1.25);
  const DateTimeParts p = DecodeDateTime(t);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
  EXPECT_DOUBLE_EQ(DateOf(t), -1);
  EXPECT_DOUBLE_EQ(TimeOf(t), 0.25);
  EXPECT_DOUBLE_EQ(DateOf(38783.75), 38783);
  EXPECT_DOUBLE_EQ(TimeOf(38783.75), 0.75);
}

TEST(DateTime, ValuesOutsideTheRangeDecodeAsTheEpoch) {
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
    EXPECT_EQ(FormatDateTime("DD.MM.YYYY HH:NN", v), "30.12.1899 00:00") << v;
  }
}

TEST(DateTime, FormatDateTimePatterns) {
  const TDateTime aug = EncodeDateTime(2005, 8, 10, 14, 5, 0, 0);
  const TDateTime mar = EncodeDateTime(2006, 3, 7, 14, 5, 9, 250);
  const TDateTime jan = EncodeDateTime(2009, 1, 4, 3, 7, 2, 5);
  struct Case {
    const char* pattern;
    TDateTime value;
    const char* expected;
  } cases[] = {
      {"DD.MM.YYYY HH:NN", aug, "10.08.2005 14:05"},
      {"\"DD\".\"MM\".\"YYYY HH\":\"NN\"", aug, "DD.MM.YYYY HH:NN"},
      {"DD\".\"MM\".\"YYYY\" \"HH\":\"NN", aug, "10.08.2005 14:05"},
      {"DD MMMM YYYY", mar, "07 Март 2006"},
      {"HH:NN:SS.ZZZ ", mar, "14:05:09.250 "},
      {"YYYYMMDDHHNNSS", mar, "20060307140509"},
      {"DD.MM.YYYY в HH:NN", mar, "07.03.2006 в 14:05"},
      {"\"/tmp/x/Logs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_pt.so.log\"", mar,
       "/tmp/x/Logs/2006_03_07/14_pt.so.log"},
      {"d.m.yy h:n:s.z", jan, "4.1.09 3:7:2.5"},
      {"dd.mm.yyyy hh:nn:ss.zzz", jan, "04.01.2009 03:07:02.005"},
      {"HH:MM", jan, "03:07"},  // M after H is the minute
      {"HHMM", jan, "0307"},
      {"HH:MM DD.MM", jan, "03:07 04.01"},
      {"H MMM", jan, "3 янв"},  // a month name stays a month name
      {"MMM MMMM", aug, "авг Август"},
      {"DDD DDDD", jan, "Вс воскресенье"},
      {"DDD DDDD", mar, "Вт вторник"},
      {"YYY", jan, "2009"},
      {"'it''s' YYYY", jan, "its 2009"},
      {"'unterminated YYYY", jan, "unterminated YYYY"},
      {"\"", jan, ""},
      {"x/T-Q", jan, "x/T-Q"},
      {"", jan, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(FormatDateTime(c.pattern, c.value)), Cp1251ToUtf8(c.expected))
        << Cp1251ToUtf8(c.pattern);
}

TEST(DateTime, EveryMonthAndDayNameIsUsed) {
  const char* longMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                              "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  const char* shortMonths[] = {"янв", "фев", "мар", "апр", "май", "июн",
                               "июл", "авг", "сен", "окт", "ноя", "дек"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(FormatDateTime("MMMM", EncodeDate(2010, m, 1)), longMonths[m - 1]);
    EXPECT_EQ(FormatDateTime("mmm", EncodeDate(2010, m, 1)), shortMonths[m - 1]);
  }
  // 3 January 2010 was a Sunday.
  const char* shortDays[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  const char* longDays[] = {"воскресенье", "понедельник", "вторник", "среда",
                            "четверг",     "пятница",     "суббота"};
  for (int d = 0; d < 7; ++d) {
    EXPECT_EQ(FormatDateTime("ddd", EncodeDate(2010, 1, 3 + d)), shortDays[d]);
    EXPECT_EQ(FormatDateTime("DDDD", EncodeDate(2010, 1, 3 + d)), longDays[d]);
  }
}

TEST(DateTime, RandomPatternsNeverReadOutsideThemselves) {
  const char alphabet[] = "YMDHNSZymdhnsz\"'./: вx";
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<size_t> length(0, 16);
  const double values[] = {38783.58969, -1.25, std::numeric_limits<double>::quiet_NaN(),
                           2958465.9999};
  for (int i = 0; i < 20000; ++i) {
    std::string pattern;
    const size_t n = length(rng);
    for (size_t k = 0; k < n; ++k) pattern += alphabet[pick(rng)];
    const std::string exact(pattern);
    const std::string out =
        FormatDateTime(std::string_view(exact.data(), exact.size()), values[i % 4]);
    EXPECT_LE(out.size(), exact.size() * 11);
  }
}

TEST(FormatFloat, Pictures) {
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  } cases[] = {
      {"0.00", 1234.5, "1234.50"},
      {"0.00", -0.004, "0.00"},
      {"0.00", 0.005, "0.01"},
      {"0.00", -0.005, "-0.01"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 0, "0.00"},
      {"0.00", -2.5, "-2.50"},
      {"0.000", 3.14159, "3.142"},
      {"0.000", 0.0005, "0.001"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.4, "0"},
      {"0", -0.4, "0"},
      {"0", 1e20, "100000000000000000000"},
      {"#,##0.00", 1234567.891, "1 234 567.89"},
      {"#,##0.00", 5, "5.00"},
      {"#,##0.00", 999.999, "1 000.00"},
      {"#,##0.00", -1234.5, "-1 234.50"},
      {"#,##0", 123, "123"},
      {"#,##0", 123456, "123 456"},
      {"#.##", 0.5, ".5"},
      {"#.##", 2, "2"},
      {"0.##", 2.1, "2.1"},
      {"0.0#", 2.123, "2.12"},
      {"000", 7, "007"},
      {"00000", -42, "-00042"},
      {"0.00 руб.", 12.3, "12.30 руб."},
      {"\"Итого: \"0.00", 12.3, "Итого: 12.30"},
      {"'#'0", 5, "#5"},
      {"00-00", 1234, "12-34"},
      {"", 1234.5, "1234.5"},
      {"", 0.1 + 0.2, "0.3"},
      {"", 1e20, "1E20"},
      {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"0.00", std::numeric_limits<double>::infinity(), "INF"},
      {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(FormatFloat(c.picture, c.value)), Cp1251ToUtf8(c.expected))
        << Cp1251ToUtf8(c.picture) << " of " << c.value;
}

TEST(FormatFloat, RandomPicturesNeverReadOutsideThemselves) {
  const char alphabet[] = "0#.,\"'x;E+-";
  std::mt19937 rng(99);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<size_t> length(0, 14);
  const double values[] = {0, -0.5, 1234567.891, -1e300, 5e-324, 99.995};
  for (int i = 0; i < 20000; ++i) {
    std::string picture;
    const size_t n = length(rng);
    for (size_t k = 0; k < n; ++k) picture += alphabet[pick(rng)];
    const std::string exact(picture);
    const std::string out =
        FormatFloat(std::string_view(exact.data(), exact.size()), values[i % 6]);
    EXPECT_LE(out.size(), exact.size() + 500);
  }
}

}  // namespace
