// Pictures and formats come from template files that the exchange writes: any pattern and any
// value give a text without a crash or a read outside the pattern, and no longer than the
// bound each function publishes. Format may refuse a pattern with FormatError.
//
// Input: one byte choosing the function and the kind of value, eight bytes of value, then
// the pattern.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/date_time.h"
#include "support/format.h"

namespace {

constexpr int64_t kFirstDay = -693593;  // 1 January 0001
constexpr int64_t kDayCount = 2958466 - kFirstDay;
// Room for a conversion beyond its width or precision: the digits of the largest double,
// sign, point and exponent.
constexpr size_t kConversionSlack = 400;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Raw bits reach NaN, infinities and the extremes; the other kinds keep to values a
// template sees, where most of the picture language is exercised.
double numberFrom(uint8_t kind, uint64_t bits) {
  double raw = 0;
  std::memcpy(&raw, &bits, sizeof raw);
  const int64_t whole = static_cast<int64_t>(bits % 2000000000000ULL) - 1000000000000LL;
  switch (kind % 3) {
    case 0:
      return raw;
    case 1:
      return static_cast<double>(whole) / 10000;  // money in ten-thousandths
    default:
      return static_cast<double>(whole) / 1000;
  }
}

TDateTime dateTimeFrom(uint8_t kind, uint64_t bits) {
  if (kind % 2 == 0) return numberFrom(0, bits);
  const int64_t day = kFirstDay + static_cast<int64_t>((bits >> 27) % kDayCount);
  const double time = static_cast<double>(bits % 86400000) / 86400000;
  return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

void fuzzFormat(std::string_view pattern, uint8_t kind, uint64_t bits) {
  double number = 0;
  std::memcpy(&number, &bits, sizeof number);
  const std::string text(pattern.substr(0, 32));
  std::vector<FormatArg> args = {FormatArg(static_cast<long long>(bits)), FormatArg(number),
                                 FormatArg(text), FormatArg(static_cast<unsigned long long>(bits))};
  for (uint8_t k = 0; k < kind % 4; ++k) args.push_back(args[k]);
  args.erase(args.begin(), args.begin() + kind % 4);
  std::string out;
  try {
    out = Format(pattern, args);
  } catch (const FormatError&) {
    return;
  }
  // Every spec takes at least two bytes of the pattern and gives at most its width or
  // precision, its text argument, and the digits around them.
  const size_t specs = pattern.size() / 2;
  check(out.size() <= pattern.size() + specs * (kFormatMaxWidth + kConversionSlack + text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const uint8_t choice = data[0];
  uint64_t bits = 0;
  std::memcpy(&bits, data + 1, sizeof bits);
  // The fuzzer's own buffer ends with the pattern, so a read past it is caught.
  const std::string_view pattern(reinterpret_cast<const char*>(data + 9), size - 9);
  const uint8_t kind = choice / 3;
  switch (choice % 3) {
    case 0: {
      const std::string out = FormatFloat(pattern, numberFrom(kind, bits));
      check(out.size() <= 2 * pattern.size() + kFloatPictureSlack);
      break;
    }
    case 1: {
      const std::string out = FormatDateTime(pattern, dateTimeFrom(kind, bits));
      check(out.size() <= pattern.size() * kDateTimeTextPerPatternByte);
      break;
    }
    default:
      fuzzFormat(pattern, kind, bits);
      break;
  }
  return 0;
}
