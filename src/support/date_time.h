// Date-times as days since 30 December 1899 with the time of day as the fraction: encoding,
// decoding (date_time.cpp), FormatDateTime patterns (date_time_picture.cpp) and FormatFloat
// pictures (float_picture.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

using TDateTime = double;

// Years 1..9999; hour 0..23, minute and second 0..59, msec 0..999. The Encode functions
// throw std::invalid_argument for invalid values, the Try ones answer false.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
// For a date before 30 December 1899 the time is subtracted: the fraction stays the time
// of day while the integer part counts the days back.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

struct DateTimeParts {
  int year, month, day, hour, minute, second, msec;
  int dayOfWeek;  // 1 = Sunday .. 7 = Saturday
};

// Rounds to the nearest millisecond first, so 23:59:59.9996 is the next day's midnight.
// A value that is not finite or lies outside 1 January 0001 .. 31 December 9999 decodes
// as 30 December 1899 00:00.
DateTimeParts DecodeDateTime(TDateTime value);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The date-time picture language. Codes, letters in either case:
//   d dd            day of the month, dd with a leading zero
//   ddd dddd        short and long day name ("Вт", "вторник")
//   ddddd dddddd    the short date (07.03.2006) and the long date (7 Март 2006 г.)
//   m mm mmm mmmm   month as a number, short name ("мар"), long name ("Март"); m and mm
//                   right after an h code (other letters not between) mean minutes
//   yy yyyy         two- and four-digit year (y as yy, yyy and longer as yyyy)
//   e .. eeee       the year without padding: the calendar has a single era
//   g gg            the era name: empty, for the same reason
//   h hh n nn s ss  hour, minute, second; the doubled code with a leading zero
//   z zzz           milliseconds; zzz with leading zeros
//   t tt            the short (7:05) and long (7:05:09) time
//   c               the short date, then a blank and the long time unless the time of day
//                   is 00:00:00.000
//   am/pm a/p       before noon the part before the '/', from noon the part after it, in
//                   the case written (am/pm gives am or pm, AM/PM gives AM or PM)
//   ampm            "AM" before noon, "PM" from noon
//                   An h code followed by one of these three before the next h code shows
//                   the 12-hour clock (12, 1 .. 11).
//   /  :            the date separator '.' and the time separator ':'
// Text in "..." or '...' is copied without the quotes (an open quote runs to the end);
// every other byte, including letters that are no code, is copied as it stands. The text
// is at most kDateTimeTextPerPatternByte bytes for each byte of the pattern.
inline constexpr size_t kDateTimeTextPerPatternByte = 19;  // c: a date, a blank and a time
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// The number picture language, in up to three sections split by ';' (outside quotes):
// positive; negative; zero. Within a section:
//   0 #       digit placeholders: 0 always shows a digit, from the leftmost 0 before the
//             point down to the rightmost 0 after it; # shows a digit only when significant
//   .         the first '.' followed by a placeholder is the decimal point; the value is
//             rounded to as many decimals as there are placeholders after it; further '.'
//             among the placeholders are dropped, those after the last are text
//   ,         between placeholders: group the integer digits by three with ','
//   E+ E- e+ e-  (the first one) scientific notation: the placeholders before the point
//             give the mantissa's integer digits; the '0's after the sign give the
//             exponent's minimum digits (up to 4); E+ always shows the exponent's sign,
//             E- only a minus
//   "xx" 'xx' literal text; any other byte is copied as well
// Integer digits beyond the placeholders come out at the first integer placeholder (or the
// point, the exponent, or the end of a section without them), so none is lost. The negative
// section shows no minus of its own; an empty negative section means the first with a minus.
// A value that rounds to zero takes the zero section, or the first one without a sign. An
// empty picture or an empty first section gives the general form (15 significant digits),
// and so does a fixed picture for a value with more than 18 integer digits. Rounds half away
// from zero; NaN and infinities give "NAN", "INF", "-INF". The text is at most twice the
// picture's length plus kFloatPictureSlack bytes.
inline constexpr size_t kFloatPictureSlack = 40;
std::string FormatFloat(std::string_view picture, double value);
