// Tests of FormatDateTime: every code of the picture language, the 12-hour forms, literals,
// and the bound on the text for any pattern.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/date_time.h"
#include "support/text.h"

namespace {

TEST(FormatDateTime, Patterns) {
  const TDateTime aug = EncodeDateTime(2005, 8, 10, 14, 5, 0, 0);   // a Wednesday
  const TDateTime mar = EncodeDateTime(2006, 3, 7, 14, 5, 9, 250);  // a Tuesday
  const TDateTime jan = EncodeDateTime(2009, 1, 4, 3, 7, 2, 5);     // a Sunday
  const TDateTime sep = EncodeDate(2006, 9, 1);                     // midnight
  const TDateTime noon = EncodeDateTime(2006, 9, 1, 12, 0, 0, 0);
  const TDateTime year5 = EncodeDate(5, 1, 1);
  struct Case {
    const char* pattern;
    TDateTime value;
    const char* expected;
  } cases[] = {
      // The pictures the module itself uses.
      {"DD.MM.YYYY HH:NN", aug, "10.08.2005 14:05"},
      {"\"DD\".\"MM\".\"YYYY HH\":\"NN\"", aug, "DD.MM.YYYY HH:NN"},
      {"DD\".\"MM\".\"YYYY\" \"HH\":\"NN", aug, "10.08.2005 14:05"},
      {"DD MMMM YYYY", mar, "07 Март 2006"},
      {"HH:NN:SS.ZZZ ", mar, "14:05:09.250 "},
      {"YYYYMMDDHHNNSS", mar, "20060307140509"},
      {"DD.MM.YYYY в HH:NN", mar, "07.03.2006 в 14:05"},
      {"\"/tmp/x/Logs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_pt.so.log\"", mar,
       "/tmp/x/Logs/2006_03_07/14_pt.so.log"},
      // Numbers with and without leading zeros, runs longer than a code.
      {"d.m.yy h:n:s.z", jan, "4.1.09 3:7:2.5"},
      {"dd.mm.yyyy hh:nn:ss.zzz", jan, "04.01.2009 03:07:02.005"},
      {"hhh:nnn:sss zz zzzz", jan, "03:07:02 5 005"},
      {"y yyy yyyyy", jan, "09 2009 2009"},
      {"yyyy", year5, "0005"},
      {"e eeee|gg|g", year5, "5 5||"},
      // m after h is the minute; names stay names.
      {"HH:MM", jan, "03:07"},
      {"HHMM", jan, "0307"},
      {"HH:MM DD.MM", jan, "03:07 04.01"},
      {"H MMM", jan, "3 янв"},
      {"MMM MMMM MMMMM", aug, "авг Август Август"},
      {"DDD DDDD", jan, "Вс воскресенье"},
      {"ddd dddd", aug, "Ср среда"},
      // The locale's date and time pictures and separators.
      {"ddddd", mar, "07.03.2006"},
      {"dddddd", sep, "1 Сентябрь 2006 г."},
      {"ddddddd", mar, "7 Март 2006 г."},
      {"c", mar, "07.03.2006 14:05:09"},
      {"c", sep, "01.09.2006"},
      {"C", EncodeDateTime(2006, 9, 1, 0, 0, 0, 1), "01.09.2006 0:00:00"},
      {"t|tt", jan, "3:07|3:07:02"},
      {"dd/mm/yy hh:nn", jan, "04.01.09 03:07"},
      {"'/:'/\":\"", jan, "/:.:"},
      // The 12-hour clock: texts as written, for the h codes before them.
      {"hh:nn am/pm", mar, "02:05 pm"},
      {"h:nn AM/PM", jan, "3:07 AM"},
      {"h:nn Am/pM", mar, "2:05 pM"},
      {"hh a/p", mar, "02 p"},
      {"hh A/P", jan, "03 A"},
      {"h ampm|h AMPM", mar, "2 PM|2 PM"},
      {"h:nn am/pm", sep, "12:00 am"},
      {"h am/pm", noon, "12 pm"},
      {"am/pm h", mar, "pm 14"},
      {"h:nn am/pm hh", mar, "2:05 pm 14"},
      {"hh:mm 'x' am/pm", mar, "02:05 x pm"},
      {"hh:nn a", jan, "03:07 a"},
      {"hh:nn am/p", mar, "14:05 a3.p"},  // no am/pm code: a copied, m the month, / the separator
      // Literals and bytes that are no code.
      {"'it''s' YYYY", jan, "its 2009"},
      {"'unterminated YYYY", jan, "unterminated YYYY"},
      {"\"", jan, ""},
      {"x-T-Q", jan, "x-3:07-Q"},
      {"Bx!", jan, "Bx!"},
      {"", jan, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(FormatDateTime(c.pattern, c.value)), Cp1251ToUtf8(c.expected))
        << Cp1251ToUtf8(c.pattern);
}

TEST(FormatDateTime, EveryMonthAndDayNameIsUsed) {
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

// The widest codes at their widest values stay within the published bound.
TEST(FormatDateTime, TextStaysWithinTheBound) {
  const TDateTime widest = EncodeDateTime(2010, 9, 30, 23, 59, 59, 999);
  const double values[] = {widest, 38783.58969, -1.25, std::numeric_limits<double>::quiet_NaN()};
  const char alphabet[] = "YMDHNSZCTEGAPymdhnszctegap\"'./: вx";
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<size_t> length(0, 16);
  for (int i = 0; i < 20000; ++i) {
    std::string pattern;
    const size_t n = length(rng);
    for (size_t k = 0; k < n; ++k) pattern += alphabet[pick(rng)];
    // A heap copy of exactly the pattern's bytes, so that a read past them is caught.
    const std::vector<char> exact(pattern.begin(), pattern.end());
    const std::string out =
        FormatDateTime(std::string_view(exact.data(), exact.size()), values[i % 4]);
    ASSERT_LE(out.size(), exact.size() * kDateTimeTextPerPatternByte) << pattern;
  }
  EXPECT_EQ(FormatDateTime("c", widest).size(), kDateTimeTextPerPatternByte);
}

}  // namespace
