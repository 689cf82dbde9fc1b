// Date-time arithmetic on days since 30 December 1899: encoding, decoding, date and time of day.
#include "support/date_time.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

// Converts between calendar fields and a day count held as a double. Encoding checks and builds
// date and time separately, then joins them; the throwing functions wrap the Try ones. Decoding
// rounds to whole milliseconds, splits off the days and passes them to civilFromDays. Both
// directions rely on kDateDelta and the month table, so they must change together to stay inverse.
constexpr int64_t kMsecPerDay = 86400000;
// Days from 1 January 0001 (day 1) to 30 December 1899.
constexpr int64_t kDateDelta = 693594;
constexpr double kMinDate = -693593.0;  // 1 January 0001
constexpr double kMaxDate = 2958466.0;  // 1 January 10000, excluded

constexpr int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Day count since 30 December 1899 to year/month/day; day must lie in the supported range.
void civilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t n = days + kDateDelta - 1;  // 0 = 1 January 0001
  const int64_t y400 = n / 146097;
  n %= 146097;
  int64_t y100 = n / 36524;
  n %= 36524;
  // 400 years have 146097 days, one more than four times 36524, so the last day of the cycle
  // divides to century 4. It is put back as day 36524 of century 3.
  if (y100 == 4) {
    y100 = 3;
    n += 36524;
  }
  const int64_t y4 = n / 1461;
  n %= 1461;
  int64_t y1 = n / 365;
  n %= 365;
  // The same for the day that ends a leap year: 1460 / 365 gives 4, so 31 December becomes day 365
  // of year 3, counted from 0.
  if (y1 == 4) {
    y1 = 3;
    n += 365;
  }
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  const int* table = kMonthDays[IsLeapYear(year) ? 1 : 0];
  month = 1;
  while (n >= table[month - 1]) {
    n -= table[month - 1];
    ++month;
  }
  day = static_cast<int>(n) + 1;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  int64_t dayOfYear = day;
  for (int m = 1; m < month; ++m) dayOfYear += DaysInMonth(year, m);
  const int64_t y = year - 1;
  // Days of the full years before, their leap days, then the day of the year. 1 January 1900:
  // 693135 + 474 - 18 + 4 + 1 - 693594 = 2.
  out = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - kDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    return false;
  out = static_cast<double>(((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec) /
        kMsecPerDay;
  return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out) {
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
    return false;
  // Day -1 at 06:00 becomes -1.25; adding would give -0.75, which decodes as day 0 at 18:00.
  out = date < 0 ? date - time : date + time;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r = 0;
  if (!TryEncodeDate(year, month, day, r)) throw std::invalid_argument("EncodeDate: invalid date");
  return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime r = 0;
  if (!TryEncodeTime(hour, minute, second, msec, r))
    throw std::invalid_argument("EncodeTime: invalid time");
  return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  TDateTime r = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, r))
    throw std::invalid_argument("EncodeDateTime: invalid date or time");
  return r;
}

DateTimeParts DecodeDateTime(TDateTime value) {
  int64_t days = 0, msOfDay = 0;
  // The lower bound lies one day below kMinDate because times on 1 January 0001 count downwards:
  // noon is -693593.5. The days are tested again below, since rounding can carry a value onto
  // either excluded bound.
  if (std::isfinite(value) && value > kMinDate - 1 && value < kMaxDate) {
    const int64_t ms = std::llround(value * static_cast<double>(kMsecPerDay));
    days = ms / kMsecPerDay;  // toward zero: the fraction is the time of day either way
    msOfDay = (ms < 0 ? -ms : ms) % kMsecPerDay;
    if (days < static_cast<int64_t>(kMinDate) || days >= static_cast<int64_t>(kMaxDate))
      days = msOfDay = 0;
  }
  DateTimeParts p{};
  civilFromDays(days, p.year, p.month, p.day);
  p.hour = static_cast<int>(msOfDay / 3600000);
  p.minute = static_cast<int>(msOfDay / 60000 % 60);
  p.second = static_cast<int>(msOfDay / 1000 % 60);
  p.msec = static_cast<int>(msOfDay % 1000);
  // Day 0 gives 693594 % 7 = 6, hence 7, a Saturday. The sum is at least 1 in the supported range,
  // so the remainder is not negative.
  p.dayOfWeek = static_cast<int>(1 + (days + kDateDelta) % 7);
  return p;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

// The fraction of a date before day 0 is negative, so its size is taken: -1.25 gives 0.25. Unlike
// DecodeDateTime, nothing is rounded to milliseconds.
TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }
