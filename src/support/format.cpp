// Format and the float-to-decimal helpers it shares with FormatFloat.
#include "support/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// value = 0 or d0.d1d2... x 10^exponent; digits always holds kDigits digits.
constexpr int kDigits = 15;

// Turns a pattern with %-specs and a list of arguments into text, and rounds floats to decimal
// digits. Formatter walks the pattern once: literal stretches are copied, while a spec is parsed,
// takes its arguments through a shared cursor, is converted by its type letter and padded to its
// width. Finite floats first pass through toDecimal, which reduces them to a sign, 15 digits and
// an exponent; roundDigits then works on that digit string, so the final rounding is decimal, not
// binary. A malformed spec or unsuitable argument throws FormatError and no partial text is
// returned.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
  bool zero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// Lets snprintf do the binary-to-decimal step. 1.005 is stored slightly below that value, yet at
// 15 digits it prints as 1.00500000000000e+00, so a later rounding to two decimals sees a 5 and
// gives 1.01. v must be finite, since "inf" and "nan" yield no digits.
Decimal toDecimal(double v) {
  Decimal d;
  d.negative = std::signbit(v);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, std::fabs(v));
  // buf: "d.dddddddddddddde+XXX"
  d.digits.reserve(kDigits);
  const char* p = buf;
  // Picking out only digits skips the decimal separator, whatever character the C locale uses for
  // it.
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  if (d.zero()) d.exponent = 0;
  return d;
}

// Keeps `keep` leading digits (keep may exceed the digits held: zeros are added), rounding
// half away from zero on the first dropped digit; a carry out of the first digit raises
// the exponent. keep < 0 leaves zero.
void roundDigits(Decimal& d, int keep) {
  if (keep < 0) {
    d.digits.assign(kDigits, '0');
    return;
  }
  if (keep >= static_cast<int>(d.digits.size())) {
    d.digits.append(static_cast<size_t>(keep) - d.digits.size(), '0');
    return;
  }
  // Only the first dropped digit decides, and it must be read before resize cuts it off.
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    // Trailing nines turn to zeros until a digit can take the carry. 9.96 with keep 2 holds "99"
    // and drops a 6: both nines become 0, a 1 goes in front, the last 0 is popped, and "10" with
    // exponent 1 remains.
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
      d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
      // With keep 0 the inserted 1 has just been popped again, so it is put back. This is how 0.5
      // at no decimals becomes 1: its exponent -1 gives keep 0, and the carry raises the exponent
      // to 0.
      if (keep == 0) d.digits = "1";
    }
  }
}

std::string padLeft(std::string s, size_t width, char fill) {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

// Puts a separator wherever the number of digits still to come is a multiple of three: "1234567"
// gets one before the 2 and one before the 5. Expects bare digits, as a sign would be counted as
// one.
std::string groupThousands(const std::string& digits, char sep) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

std::string toHex(uint64_t v) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  // The loop body runs before the test so that zero gives "0" and not an empty text.
  do {
    s.insert(s.begin(), kHex[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return s;
}

// The pattern an unsigned or hex spec shows for a negative integer: 32 bits when the
// value fits int32, 64 bits otherwise.
uint64_t unsignedPattern(int64_t v) {
  // -1 becomes FFFFFFFF, while -2147483649, one below the int32 range, becomes FFFFFFFF7FFFFFFF.
  if (v < 0 && v >= std::numeric_limits<int32_t>::min()) return static_cast<uint32_t>(v);
  return static_cast<uint64_t>(v);
}

// The sign comes from the rounded value, so -0.001 at two decimals gives "0.00" without a minus.
std::string fixedText(double v, int decimals, bool grouped) {
  const FixedDigits f = roundToFixed(v, decimals);
  std::string s = f.negative ? "-" : "";
  const std::string integer = f.integer.empty() ? "0" : f.integer;
  s += grouped ? groupThousands(integer, ',') : integer;
  if (decimals > 0) {
    s += '.';
    s += f.fraction;
  }
  return s;
}

// Precision counts all significant digits, including the one before the point: 1500 with precision
// 3 gives "1.50E+003". Values below 1 are raised to 1, which also guarantees that digits[0] exists
// after rounding.
std::string scientificText(double v, int precision) {
  Decimal d = toDecimal(v);
  if (precision < 1) precision = 1;
  roundDigits(d, precision);
  std::string s = d.negative && !d.zero() ? "-" : "";
  s += d.digits[0];
  if (precision > 1) {
    s += '.';
    s.append(d.digits, 1, std::string::npos);
  }
  const int e = d.zero() ? 0 : d.exponent;
  s += e < 0 ? "E-" : "E+";
  s += padLeft(std::to_string(std::abs(e)), 3, '0');
  return s;
}

// Holds the state of one Format call: pos_ is the next pattern byte to read and cursor_ the next
// argument to take. The pattern and the arguments are borrowed, not copied, so both must outlive
// the object; Format meets this by running it within a single expression.
class Formatter {
 public:
  Formatter(std::string_view fmt, const FormatArg* args, size_t count)
      : fmt_(fmt), args_(args), count_(count) {}

  std::string run() {
    std::string out;
    out.reserve(fmt_.size() + 16);
    while (pos_ < fmt_.size()) {
      const size_t pct = fmt_.find('%', pos_);
      if (pct == std::string_view::npos) {
        out.append(fmt_.substr(pos_));
        break;
      }
      out.append(fmt_.substr(pos_, pct - pos_));
      pos_ = pct + 1;
      // After a '%' that ends the pattern, peek returns '\0', so spec is entered and reports it as
      // unterminated.
      if (peek() == '%') {
        out += '%';
        ++pos_;
        continue;
      }
      out += spec();
    }
    return out;
  }

 private:
  char peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : '\0'; }
  bool atDigit() const { return peek() >= '0' && peek() <= '9'; }

  [[noreturn]] void fail(const char* what) const {
    throw FormatError(std::string("Format: ") + what + " in spec ending at " +
                      std::to_string(pos_));
  }

  // The one place where the cursor is checked against the argument count. An index may set the
  // cursor to a position past the end, and that shows up here when the next argument is taken.
  const FormatArg& next() {
    if (cursor_ >= count_) fail("missing argument");
    return args_[cursor_++];
  }

  // Without digits the result is 0, so a missing width means no padding and a '.' with nothing
  // after it means precision 0, not the default. The limit is tested after each digit, before v
  // could overflow.
  int number() {
    int64_t v = 0;
    while (atDigit()) {
      v = v * 10 + (fmt_[pos_++] - '0');
      if (v > kFormatMaxWidth) fail("number too large");
    }
    return static_cast<int>(v);
  }

  // Takes a '*' value from the arguments. Negative values become 0: a width of -8 does not align
  // left, and a precision of -1 does not select the default. Large unsigned values are capped just
  // above the limit before the cast, so they are refused rather than wrapping to a negative.
  int starArgument() {
    const FormatArg& a = next();
    int64_t v = 0;
    if (a.kind() == FormatArg::Kind::Int)
      v = a.intValue();
    else if (a.kind() == FormatArg::Kind::UInt)
      v = a.uintValue() > uint64_t(kFormatMaxWidth) + 1 ? kFormatMaxWidth + 1
                                                        : int64_t(a.uintValue());
    else
      fail("'*' needs an integer argument");
    if (v > kFormatMaxWidth) fail("number too large");
    return v < 0 ? 0 : static_cast<int>(v);
  }

  std::string spec() {
    // index ':' — only when the digits or '*' are followed by ':'.
    {
      // Looks ahead without moving pos_, because leading digits may be an index or a width. In
      // "%4d" the 4 is followed by 'd' and is left to be read as the width; in "%1:s" the ':'
      // makes the 1 an index.
      size_t p = pos_;
      if (p < fmt_.size() && fmt_[p] == '*') {
        ++p;
      } else {
        while (p < fmt_.size() && fmt_[p] >= '0' && fmt_[p] <= '9') ++p;
      }
      if (p > pos_ && p < fmt_.size() && fmt_[p] == ':') {
        // Indexes count from zero. With '*' the index is itself read from the argument at the
        // cursor, and its value then replaces the cursor position.
        cursor_ = static_cast<size_t>(peek() == '*' ? (++pos_, starArgument()) : number());
        ++pos_;  // ':'
      }
    }
    bool left = false;
    if (peek() == '-') {
      left = true;
      ++pos_;
    }
    int width = 0;
    if (peek() == '*') {
      ++pos_;
      width = starArgument();
    } else {
      width = number();
    }
    // -1 marks an absent precision, which convert must tell apart from an explicit 0.
    int prec = -1;
    if (peek() == '.') {
      ++pos_;
      if (peek() == '*') {
        ++pos_;
        prec = starArgument();
      } else {
        prec = number();
      }
    }
    if (pos_ >= fmt_.size()) fail("unterminated spec");
    const char type = fmt_[pos_++];
    // The value is taken last, after any '*' width and precision, so "%*.*f" expects width,
    // precision, value in that order.
    std::string text = convert(type, prec, next());
    // Width is a minimum counted in bytes; longer text is never cut.
    if (text.size() < static_cast<size_t>(width)) {
      const size_t pad = static_cast<size_t>(width) - text.size();
      if (left)
        text.append(pad, ' ');
      else
        text.insert(0, pad, ' ');
    }
    return text;
  }

  std::string convert(char type, int prec, const FormatArg& a) {
    switch (type) {
      case 'd':
      case 'D': {
        if (!a.isInteger()) fail("'d' needs an integer");
        bool negative = false;
        std::string digits;
        if (a.kind() == FormatArg::Kind::UInt) {
          digits = std::to_string(a.uintValue());
        } else {
          negative = a.intValue() < 0;
          // Negating in unsigned arithmetic keeps the lowest int64 value valid, whose magnitude
          // does not fit a signed int64.
          digits = std::to_string(negative ? 0 - static_cast<uint64_t>(a.intValue())
                                           : static_cast<uint64_t>(a.intValue()));
        }
        // Zeros are added before the sign, so precision counts digits only: -5 with precision 3
        // gives "-005".
        if (prec > 0) digits = padLeft(std::move(digits), static_cast<size_t>(prec), '0');
        return negative ? "-" + digits : digits;
      }
      case 'u':
      case 'U':
      case 'x':
      case 'X': {
        if (!a.isInteger()) fail("'u' and 'x' need an integer");
        const uint64_t v =
            a.kind() == FormatArg::Kind::UInt ? a.uintValue() : unsignedPattern(a.intValue());
        std::string digits = (type == 'u' || type == 'U') ? std::to_string(v) : toHex(v);
        if (prec > 0) digits = padLeft(std::move(digits), static_cast<size_t>(prec), '0');
        return digits;
      }
      case 's':
      case 'S': {
        if (a.kind() != FormatArg::Kind::Text) fail("'s' needs a text");
        const std::string& s = a.textValue();
        return prec >= 0 && static_cast<size_t>(prec) < s.size()
                   ? s.substr(0, static_cast<size_t>(prec))
                   : s;
      }
      case 'f':
      case 'F':
      case 'n':
      case 'N':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        if (a.kind() != FormatArg::Kind::Float) fail("a float spec needs a float");
        const double v = a.floatValue();
        // Infinities and NaN leave here, because the conversions below need finite values;
        // precision is ignored for them, but spec still applies the width.
        if (!std::isfinite(v)) return nonFiniteText(v);
        switch (type) {
          case 'f':
          case 'F':
            return fixedText(v, prec < 0 ? 2 : prec, false);
          case 'n':
          case 'N':
            return fixedText(v, prec < 0 ? 2 : prec, true);
          case 'e':
          case 'E':
            return scientificText(v, prec < 0 ? 15 : prec);
          default:
            return generalFloatText(v, prec < 0 ? 15 : prec);
        }
      }
      default:
        fail("unknown type");
    }
  }

  std::string_view fmt_;
  const FormatArg* args_;
  size_t count_;
  size_t pos_ = 0;
  size_t cursor_ = 0;
};

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return Formatter(fmt, args.begin(), args.size()).run();
}

std::string Format(std::string_view fmt, const std::vector<FormatArg>& args) {
  return Formatter(fmt, args.data(), args.size()).run();
}

FixedDigits roundToFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  Decimal d = toDecimal(value);
  FixedDigits f;
  if (!d.zero()) {
    // Digit k weighs 10^(exponent - k); keep those down to 10^-decimals.
    const int64_t keep = int64_t(d.exponent) + decimals + 1;
    roundDigits(d, keep < 0 ? -1 : static_cast<int>(keep));
  }
  // Tested again because rounding may have removed every digit; negative and integer then stay at
  // their defaults.
  if (d.zero()) {
    f.fraction.assign(static_cast<size_t>(decimals), '0');
    return f;
  }
  f.negative = d.negative;
  // digits now cover 10^exponent .. 10^-decimals (possibly with fewer trailing places
  // when a carry raised the exponent; those are zeros).
  const int e = d.exponent;
  std::string all = d.digits;
  const int64_t wanted = int64_t(e) + decimals + 1;
  // Needed after a carry: 9.96 at one decimal leaves "10" with exponent 1, three places are
  // wanted, and the added zero gives "10" and "0".
  if (static_cast<int64_t>(all.size()) < wanted)
    all.append(static_cast<size_t>(wanted - static_cast<int64_t>(all.size())), '0');
  if (e >= 0) {
    f.integer = all.substr(0, static_cast<size_t>(e) + 1);
    f.fraction = all.substr(static_cast<size_t>(e) + 1, static_cast<size_t>(decimals));
  } else {
    // Zeros stand for the places between the point and the first digit: 0.05 has exponent -2 and
    // so gets one.
    f.fraction.assign(static_cast<size_t>(-e - 1), '0');
    f.fraction += all;
    f.fraction.resize(static_cast<size_t>(decimals), '0');
  }
  return f;
}

SignificantDigits roundToSignificant(double value, int count) {
  Decimal d = toDecimal(value);
  roundDigits(d, count < 1 ? 1 : count);
  SignificantDigits r;
  if (!d.zero()) {
    r.negative = d.negative;
    r.exponent = d.exponent;
  }
  r.digits = std::move(d.digits);
  return r;
}

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return std::string();
}

std::string generalFloatText(double value, int precision) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (precision < 1 || precision > kDigits) precision = kDigits;
  Decimal d = toDecimal(value);
  roundDigits(d, precision);
  if (d.zero()) return "0";
  std::string digits = d.digits;
  // Relies on the zero check above: with no nonzero digit this would erase the whole string.
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string s = d.negative ? "-" : "";
  const int e = d.exponent;
  // The exponent is the one after rounding, so a carry can change the form: 999999.5 at precision
  // 6 becomes 1 with exponent 6 and prints as "1E6".
  if (e >= -5 + 1 && e < precision) {
    if (e < 0) {
      s += "0.";
      s.append(static_cast<size_t>(-e - 1), '0');
      s += digits;
    } else if (static_cast<int>(digits.size()) <= e + 1) {
      s += digits;
      // Restores the integer places lost with the trailing zeros: 1500 is held as "15" with
      // exponent 3 and gets two zeros back.
      s.append(static_cast<size_t>(e + 1) - digits.size(), '0');
    } else {
      s += digits.substr(0, static_cast<size_t>(e) + 1);
      s += '.';
      s += digits.substr(static_cast<size_t>(e) + 1);
    }
    return s;
  }
  s += digits[0];
  if (digits.size() > 1) {
    s += '.';
    s += digits.substr(1);
  }
  s += 'E';
  s += std::to_string(e);
  return s;
}
