// Date-time stamps.
#include "blank/date_stamp.h"

#include <cstdint>
#include <cstdio>

#include "support/text.h"

// Converts date-times to fixed-width digit stamps and back; the blank's stored form uses both
// directions. Fields sit at fixed positions, so 5 March 2024 14:07:09 becomes 20240305140709, and
// fractions of a second are dropped.
std::string DateToStamp(TDateTime dateTime) {
  const DateTimeParts p = DecodeDateTime(dateTime);
  char out[32];
  std::snprintf(out, sizeof out, "%04d%02d%02d%02d%02d%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return out;
}

namespace {
// Characters first..first+count-1 (1-based) of text, empty beyond its end, as a number.
bool PartNumber(std::string_view text, size_t first, size_t count, int& out) {
  // The bounds test comes first because substr throws when its start lies past the end of a short
  // stamp.
  const std::string_view part = first - 1 < text.size() ? text.substr(first - 1, count) : "";
  int64_t value = 0;
  if (!TryStrToInt(Trim(part), value) || value < INT32_MIN || value > INT32_MAX) return false;
  out = int(value);
  return true;
}
}  // namespace

TDateTime StampToDate(std::string_view text, TDateTime def) {
  const std::string stamp = Trim(text);
  if (stamp.empty()) return def;
  int year, month, day, hour, minute, second;
  if (!PartNumber(stamp, 1, 4, year) || !PartNumber(stamp, 5, 2, month) ||
      !PartNumber(stamp, 7, 2, day) || !PartNumber(stamp, 9, 2, hour) ||
      !PartNumber(stamp, 11, 2, minute) || !PartNumber(stamp, 13, 2, second))
    return def;
  TDateTime result;
  // Numeric parts that form no valid date or time also yield def, so a caller cannot tell a bad
  // stamp from an empty one.
  return TryEncodeDateTime(year, month, day, hour, minute, second, 0, result) ? result : def;
}
