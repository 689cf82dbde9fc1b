// Date-time arithmetic on days since 30 December 1899 and the two text conversions built
// on it: FormatDateTime patterns and FormatFloat pictures.
#include "support/date_time.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "support/format.h"

namespace {

constexpr int64_t kMsecPerDay = 86400000;
// Days from 1 January 0001 (day 1) to 30 December 1899.
constexpr int64_t kDateDelta = 693594;
constexpr double kMinDate = -693593.0;  // 1 January 0001
constexpr double kMaxDate = 2958466.0;  // 1 January 10000, excluded

constexpr int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

const char* const kShortMonth[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                     "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kLongMonth[12] = {"Январь",   "Февраль", "Март",   "Апрель",
                                    "Май",      "Июнь",    "Июль",   "Август",
                                    "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const kShortDay[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const char* const kLongDay[7] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void appendNumber(std::string& out, int value, int digits) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  out += s;
}

// Day count since 30 December 1899 to year/month/day; day must lie in the supported range.
void civilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t n = days + kDateDelta - 1;  // 0 = 1 January 0001
  const int64_t y400 = n / 146097;
  n %= 146097;
  int64_t y100 = n / 36524;
  n %= 36524;
  if (y100 == 4) {
    y100 = 3;
    n += 36524;
  }
  const int64_t y4 = n / 1461;
  n %= 1461;
  int64_t y1 = n / 365;
  n %= 365;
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
  p.dayOfWeek = static_cast<int>(1 + (days + kDateDelta) % 7);
  return p;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  const DateTimeParts p = DecodeDateTime(value);
  std::string out;
  out.reserve(pattern.size() + 8);
  char lastCode = '\0';
  size_t i = 0;
  const size_t n = pattern.size();
  while (i < n) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      const size_t close = pattern.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? n : close;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    char code = upperAscii(c);
    if (code < 'A' || code > 'Z') {
      out += c;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < n && upperAscii(pattern[i + run]) == code) ++run;
    if (code == 'M' && lastCode == 'H' && run <= 2) code = 'N';
    lastCode = code;
    switch (code) {
      case 'Y':
        if (run <= 2)
          appendNumber(out, p.year % 100, 2);
        else
          appendNumber(out, p.year, 4);
        break;
      case 'M':
        if (run <= 2)
          appendNumber(out, p.month, static_cast<int>(run));
        else
          out += (run == 3 ? kShortMonth : kLongMonth)[p.month - 1];
        break;
      case 'D':
        if (run <= 2)
          appendNumber(out, p.day, static_cast<int>(run));
        else
          out += (run == 3 ? kShortDay : kLongDay)[p.dayOfWeek - 1];
        break;
      case 'H':
        appendNumber(out, p.hour, run >= 2 ? 2 : 1);
        break;
      case 'N':
        appendNumber(out, p.minute, run >= 2 ? 2 : 1);
        break;
      case 'S':
        appendNumber(out, p.second, run >= 2 ? 2 : 1);
        break;
      case 'Z':
        appendNumber(out, p.msec, run >= 3 ? 3 : 1);
        break;
      default:
        out.append(pattern.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

namespace {

// What FormatFloat reads from a picture before it lays the digits out.
struct Picture {
  int intPlaces = 0;    // '0' and '#' before the point
  int minInt = 0;       // places from the first '0' before the point to the point
  int maxDecimals = 0;  // places after the point
  int minDecimals = 0;  // up to the last '0' after the point
  bool grouped = false;
  bool hasPoint = false;
};

Picture readPicture(std::string_view pic) {
  Picture r;
  int firstZero = -1;  // index among integer places
  for (size_t i = 0; i < pic.size(); ++i) {
    const char c = pic[i];
    if (c == '"' || c == '\'') {
      const size_t close = pic.find(c, i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '.') {
      r.hasPoint = true;
    } else if (c == ',' && !r.hasPoint) {
      r.grouped = true;
    } else if (c == '0' || c == '#') {
      if (r.hasPoint) {
        ++r.maxDecimals;
        if (c == '0') r.minDecimals = r.maxDecimals;
      } else {
        if (c == '0' && firstZero < 0) firstZero = r.intPlaces;
        ++r.intPlaces;
      }
    }
  }
  if (firstZero >= 0) r.minInt = r.intPlaces - firstZero;
  return r;
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (picture.empty()) return generalFloatText(value);
  const Picture pic = readPicture(picture);
  if (pic.intPlaces == 0 && pic.maxDecimals == 0)
    return std::string(picture) + generalFloatText(value);

  const FixedDigits f = roundToFixed(value, pic.maxDecimals);
  std::string digits = f.integer;
  if (static_cast<int>(digits.size()) < pic.minInt)
    digits.insert(0, static_cast<size_t>(pic.minInt) - digits.size(), '0');
  std::string fraction = f.fraction;
  while (static_cast<int>(fraction.size()) > pic.minDecimals && fraction.back() == '0')
    fraction.pop_back();

  const int len = static_cast<int>(digits.size());
  std::string out = f.negative ? "-" : "";
  // Emits the integer digit at `place` (0 = units) with a group separator after it.
  auto emitDigit = [&](int place) {
    out += digits[static_cast<size_t>(len - 1 - place)];
    if (pic.grouped && place > 0 && place % 3 == 0) out += ' ';
  };
  int intSeen = 0, fracSeen = 0;
  bool afterPoint = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    const char c = picture[i];
    if (c == '"' || c == '\'') {
      const size_t close = picture.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? picture.size() : close;
      out.append(picture.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (!fraction.empty()) out += '.';
    } else if (c == ',') {
      // Only switches grouping on.
    } else if ((c == '0' || c == '#') && !afterPoint) {
      const int place = pic.intPlaces - 1 - intSeen;
      if (intSeen == 0)
        for (int q = len - 1; q > place; --q) emitDigit(q);  // digits beyond the picture
      if (place < len) emitDigit(place);
      ++intSeen;
    } else if (c == '0' || c == '#') {
      if (fracSeen < static_cast<int>(fraction.size()))
        out += fraction[static_cast<size_t>(fracSeen)];
      ++fracSeen;
    } else {
      out += c;
    }
  }
  return out;
}
