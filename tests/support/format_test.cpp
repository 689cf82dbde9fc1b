// Tests of Format: the rules of %-specifiers, argument kinds, float conversions and refusal of bad
// specs without reading outside the pattern.
#include "support/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/text.h"

namespace {

// Rows of pattern, arguments and wanted text go to one shared checker, which formats each row and
// compares the results. Both sides are turned into UTF-8 first, so a mismatch prints readably
// while widths are still counted on the one-byte text. The refusal test uses the same rows but
// ignores the wanted text and asks only for a FormatError. The last test generates patterns from a
// fixed seed, so its run repeats, and accepts either a text or a FormatError.
struct Case {
  const char* fmt;
  std::vector<FormatArg> args;
  std::string expected;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The try sits inside the loop, so an unexpected throw costs one row: ADD_FAILURE does not end
    // the function, and the rows after it are still checked.
    try {
      EXPECT_EQ(Cp1251ToUtf8(Format(c.fmt, c.args)), Cp1251ToUtf8(c.expected))
          << Cp1251ToUtf8(c.fmt);
    } catch (const FormatError& e) {
      ADD_FAILURE() << Cp1251ToUtf8(c.fmt) << " threw " << e.what();
    }
  }
}

// Width pads with blanks and precision with zeros: 3 under %4d becomes three blanks and 3, while 5
// under %2.2d becomes 05. An argument that no specifier asks for is accepted, as the "no specs"
// row shows.
TEST(Format, TextsOfTheModule) {
  expectAll({
      {"%4d:%2.2dс.", {3, 5}, "   3:05с."},
      {"%-8s -> %s", {"ab", "cd"}, "ab       -> cd"},
      {"%.4d", {54}, "0054"},
      {"%0:s-%1:s-%0:s", {"a", "b"}, "a-b-a"},
      {"%4sм.%2sс.", {"", ""}, "    м.  с."},
      {"Неизвестная ошибка. Error: %d(0x%x)",
       {-1, -1},
       "Неизвестная ошибка. Error: -1(0xFFFFFFFF)"},
      {"%4d {%s}", {7, "12"}, "   7 {12}"},
      {"?\?\?(%2d)", {3}, "?\?\?( 3)"},  // question marks escaped: no trigraph
      {"", {}, ""},
      {"no specs", {1}, "no specs"},
      {"100%%", {}, "100%"},
      {"%%%d%%", {5}, "%5%"},
  });
}

// An index sets the cursor, and a specifier without one continues just after it. In "%2:s %0:s %s"
// index 0 takes a, so the plain %s takes b and the text is "c a b". In "%*:s" the argument 1 is
// consumed as the index and selects x.
TEST(Format, IndexesMoveTheArgumentCursor) {
  expectAll({
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%2:s %0:s %s", {"a", "b", "c"}, "c a b"},
      {"%*:s", {1, "x"}, "x"},  // index from an argument
      {"%0:s%0:s%0:s", {"r"}, "rrr"},
  });
}

// Negative values down to -2147483648 show as 32 bits under %u and %x, so -2 gives FFFFFFFE. One
// lower switches to 64 bits: 2^64 - 2147483649 = 18446744071562067967. Precision counts digits
// without the sign, hence -54 under %.4d is -0054.
TEST(Format, IntegerSpecs) {
  // The lowest 64-bit value has no positive counterpart in its own type, so negating it as a
  // signed number would overflow. The %D and %x rows cover it.
  constexpr long long kMin64 = std::numeric_limits<long long>::min();
  expectAll({
      {"%d", {0}, "0"},
      {"%d", {-42}, "-42"},
      {"%5d|%-5d|", {-42, 42}, "  -42|42   |"},
      {"%.4d", {-54}, "-0054"},
      {"%2.2d", {123}, "123"},
      {"%.0d", {0}, "0"},
      {"%D", {kMin64}, "-9223372036854775808"},
      {"%d", {18446744073709551615ull}, "18446744073709551615"},
      {"%u", {-1}, "4294967295"},
      {"%u", {-2147483648LL}, "2147483648"},
      {"%u", {-2147483649LL}, "18446744071562067967"},
      {"%u", {7u}, "7"},
      {"%x", {255}, "FF"},
      {"%X", {255}, "FF"},
      {"%.4x", {10}, "000A"},
      {"%x", {-2}, "FFFFFFFE"},
      {"%x", {kMin64}, "8000000000000000"},
      {"%x", {0x123456789ALL}, "123456789A"},
      {"%*d", {6, 1}, "     1"},
      {"%-*d|", {3, 1}, "1  |"},
      {"%.*d", {3, 7}, "007"},
      {"%*.*d", {5, 3, 7}, "  007"},
      {"%*d", {-4, 1}, "1"},  // a negative width pads nothing
  });
}

// Precision cuts first and width pads what is left: abcdef under %5.3s becomes abc, then two
// blanks and abc. A null char pointer counts as an empty text.
TEST(Format, TextSpecs) {
  expectAll({
      {"%s", {std::string("std")}, "std"},
      {"%s", {std::string_view("view")}, "view"},
      {"%s", {static_cast<const char*>(nullptr)}, ""},
      {"%.3s", {"abcdef"}, "abc"},
      {"%5.3s|", {"abcdef"}, "  abc|"},
      {"%-6.2s|", {"Январь"}, "Ян    |"},
      {"%.10s", {"short"}, "short"},
      {"%.0s", {"gone"}, ""},
      {"%S", {"up"}, "up"},
  });
}

// The double nearest to 1.005 lies just below it, so rounding the exact binary value would give
// 1.00, not 1.01. Under %e the precision counts significant digits: 1234.5 with %.3e gives
// 1.23E+003. A value that rounds to zero loses its minus sign.
TEST(Format, FloatSpecs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  expectAll({
      {"%f", {1.0}, "1.00"},
      {"%.3f", {2.5}, "2.500"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {1.005}, "1.01"},  // half away from zero on the value as written
      {"%.2f", {-0.004}, "0.00"},
      {"%.2f", {-0.005}, "-0.01"},
      {"%8.2f|", {-3.14159}, "   -3.14|"},
      {"%.1f", {0.05}, "0.1"},
      {"%.2f", {999.995}, "1000.00"},
      {"%f", {1e20}, "100000000000000000000.00"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {999.5}, "1,000"},
      {"%n", {-12.5}, "-12.50"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {1234.5}, "1.23E+003"},
      {"%.2e", {-0.000123}, "-1.2E-004"},
      {"%.3e", {9.9999}, "1.00E+001"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1234.5}, "1234.5"},
      {"%g", {1e20}, "1E20"},
      {"%g", {1.5e-7}, "1.5E-7"},
      {"%g", {0.0001}, "0.0001"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%g", {-2.0}, "-2"},
      {"%g", {0.1 + 0.2}, "0.3"},
      {"%f|%g|%e", {nan, inf, -inf}, "NAN|INF|-INF"},
      {"%6f|", {nan}, "   NAN|"},
      {"%.2f", {1.5f}, "1.50"},
  });
}

// Kinds are not converted: %d refuses 1.0 and %f refuses the integer 1. A star uses up an
// argument, so "%*d" with only 2 has a width but nothing to print. Too large a width is refused
// both in the pattern and from an argument.
TEST(Format, BadSpecsAndArgumentsThrow) {
  const std::vector<Case> cases = {
      {"%d", {}, ""},
      {"%s %s", {"a"}, ""},
      {"%s", {1}, ""},
      {"%d", {"1"}, ""},
      {"%d", {1.0}, ""},
      {"%f", {1}, ""},
      {"%x", {"a"}, ""},
      {"%q", {1}, ""},
      {"%c", {65}, ""},
      {"%", {1}, ""},
      {"abc%", {}, ""},
      {"%5", {1}, ""},
      {"%-", {1}, ""},
      {"%.", {1}, ""},
      {"%1:", {1, 2}, ""},
      {"%3:d", {1, 2}, ""},
      {"%*d", {"w", 1}, ""},
      {"%*d", {2}, ""},
      {"%99999999999999999999d", {1}, ""},
      {"%70000d", {1}, ""},
      {"%*d", {1000000, 1}, ""},
      {"%.*f", {1000000, 1.0}, ""},
  };
  for (const Case& c : cases) EXPECT_THROW(Format(c.fmt, c.args), FormatError) << c.fmt;
  EXPECT_THROW(Format("%d", {}), FormatError);
}

TEST(Format, InitializerListAndVectorAgree) {
  const std::vector<FormatArg> args = {1, 2u, 3.5, "four", std::string("five")};
  EXPECT_EQ(Format("%d %u %.1f %s %s", args), "1 2 3.5 four five");
  EXPECT_EQ(Format("%d %u %.1f %s %s", {1, 2u, 3.5, "four", std::string("five")}),
            "1 2 3.5 four five");
}

// Patterns of the module come from templates: any pattern either formats or throws
// FormatError, and never reads outside itself (the sanitizer build checks that).
TEST(Format, RandomPatternsFormatOrThrowFormatError) {
  // With four percent signs, that character is four times as likely as each of the others, so
  // specifiers come up often.
  const char alphabet[] = "%%%%0123456789*:-.dDsSuxXfenNgGq a";
  std::mt19937 rng(12345);
  // sizeof counts the closing zero, so the last usable index is sizeof - 2 and the zero is never
  // drawn.
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<size_t> length(0, 12);
  const std::vector<FormatArg> args = {3, "text", 2.5, -1, 7u, ""};
  for (int i = 0; i < 20000; ++i) {
    std::string fmt;
    const size_t n = length(rng);
    for (size_t k = 0; k < n; ++k) fmt += alphabet[pick(rng)];
    // A copy in its own allocation, so any read past the end is caught.
    const std::string exact(fmt);
    try {
      const std::string out = Format(std::string_view(exact.data(), exact.size()), args);
      // One pattern byte may account for up to 70000 bytes of text, a width that the refusal test
      // shows is already too large. For an empty pattern the bound is 0, so the text must be empty
      // too.
      EXPECT_LE(out.size(), exact.size() * 70000);
    } catch (const FormatError&) {
    }
  }
}

}  // namespace
