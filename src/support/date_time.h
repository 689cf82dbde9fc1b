// Date-times as days since 30 December 1899 with the time of day as the fraction: encoding,
// decoding, FormatDateTime patterns and FormatFloat pictures.
#pragma once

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

// Codes (letters in either case): YY YYYY, M MM MMM MMMM, D DD DDD DDDD, H HH, N NN,
// S SS, Z ZZZ. M or MM after an H code (with only non-letters between) means minutes.
// Text in "..." or '...' is copied without the quotes; every other byte is copied.
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// Pictures of '0' (a digit always shown), '#' (a digit shown when significant), '.'
// (the decimal point, the first one counts), ',' before the point (digits grouped by
// three with a blank) and literal text, quoted or not. Rounds half away from zero; no
// sign for a value that rounds to zero. An empty picture gives the general form with up
// to 15 significant digits; NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFloat(std::string_view picture, double value);
