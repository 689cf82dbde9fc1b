// Format: builds texts from a pattern of %-specs and a list of arguments, with the index,
// width and precision rules of the module's message texts (%4d:%2.2d, %-8s, %1:s).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A malformed specifier, a missing argument or an argument of the wrong kind for its spec.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of Format: a signed or unsigned integer, a float or a text.
class FormatArg {
 public:
  enum class Kind { Int, UInt, Float, Text };

  FormatArg(int v) : kind_(Kind::Int), int_(v) {}
  FormatArg(long v) : kind_(Kind::Int), int_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), int_(v) {}
  FormatArg(unsigned v) : kind_(Kind::UInt), uint_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::UInt), uint_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::UInt), uint_(v) {}
  FormatArg(float v) : kind_(Kind::Float), float_(v) {}
  FormatArg(double v) : kind_(Kind::Float), float_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
  FormatArg(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}

  Kind kind() const { return kind_; }
  bool isInteger() const { return kind_ == Kind::Int || kind_ == Kind::UInt; }
  int64_t intValue() const { return int_; }
  uint64_t uintValue() const { return uint_; }
  double floatValue() const { return float_; }
  const std::string& textValue() const { return text_; }

 private:
  Kind kind_;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double float_ = 0;
  std::string text_;
};

// A specifier: '%' [index ':'] ['-'] [width] ['.' prec] type, where index, width and prec are
// digits or '*' (the next argument, an integer). "%%" is a '%'. An index moves the
// argument cursor: the next spec without one takes the argument after it.
// Types (either case): d u x s f e g n.
//   d  signed decimal, prec = minimum digits (zero-padded)
//   u  unsigned decimal; a negative value in int32 range shows as its 32-bit pattern
//   x  upper-case hex, prec = minimum digits; negatives as for u
//   s  text, prec = maximum characters
//   f  fixed, prec decimals (default 2); n as f with ',' between thousands
//   e  scientific, prec significant digits (default 15), exponent as E+ddd
//   g  shortest of fixed and scientific, prec significant digits (default 15)
// Width pads with blanks on the left, or on the right after '-'. Widths and precisions
// above kFormatMaxWidth are refused. Throws FormatError.
inline constexpr int kFormatMaxWidth = 65535;
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);
std::string Format(std::string_view fmt, const std::vector<FormatArg>& args);

// A float rounded to a number of decimals, half away from zero, after reducing it to 15
// significant digits (so 1.005 rounds as written). integer has no leading zeros and is
// empty for a value below one; fraction has exactly `decimals` digits; negative is false
// when the rounded value is zero. value must be finite.
struct FixedDigits {
  bool negative = false;
  std::string integer;
  std::string fraction;
};
FixedDigits roundToFixed(double value, int decimals);

// A float rounded to `count` significant digits (at least 1), half away from zero after
// reducing it to 15 significant digits: value = d0.d1d2... x 10^exponent with `count` digits
// (those past the fifteenth are zeros). Zero gives zeros, exponent 0 and negative false.
// value must be finite.
struct SignificantDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
SignificantDigits roundToSignificant(double value, int count);

// "NAN", "INF" or "-INF" for a non-finite value, empty otherwise.
std::string nonFiniteText(double value);

// The general form: up to `precision` significant digits (1..15), no trailing zeros,
// scientific ("1.5E20", "1E-5") when the exponent is below -4 or not below precision.
std::string generalFloatText(double value, int precision = 15);
