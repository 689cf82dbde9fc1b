// Tests of FormatFloat: placeholders, point, grouping, literals, sections and exponents, and
// the bound on the text for any picture.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/date_time.h"
#include "support/text.h"

namespace {

TEST(FormatFloat, Pictures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  } cases[] = {
      // Placeholders and rounding half away from zero at 15 significant digits.
      {"0.00", 1234.5, "1234.50"},
      {"0.00", -0.004, "0.00"},
      {"0.00", 0.005, "0.01"},
      {"0.00", -0.005, "-0.01"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 0, "0.00"},
      {"0.00", -2.5, "-2.50"},
      {"0.000", 3.14159, "3.142"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", -0.4, "0"},
      {"#.##", 0.5, ".5"},
      {"#.##", 2, "2"},
      {"0.##", 2.1, "2.1"},
      {"0.0#", 2.123, "2.12"},
      {"#0.#0", 2, "2.00"},
      {"000", 7, "007"},
      {"00000", -42, "-00042"},
      // Integer digits beyond the placeholders are never lost.
      {".00", 1234.5, "1234.50"},
      {"\"x\".00", 12.5, "x12.50"},
      {"00-00", 1234, "12-34"},
      {"00-00", 123456, "1234-56"},
      {"abc", 5.5, "abc6"},
      // Grouping by three with ','.
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 5, "5.00"},
      {"#,##0.00", 999.999, "1,000.00"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"0,000", 123456, "123,456"},
      {"#,##0", 123, "123"},
      // '.' and ',' that are not among the placeholders are text.
      {"0.00 руб.", 12.3, "12.30 руб."},
      {"0 шт.", 12.3, "12 шт."},
      {"0.00, руб", 1234.5, "1234.50, руб"},
      {"0.0.0", 1.25, "1.25"},
      {"\"Итого: \"0.00", 12.3, "Итого: 12.30"},
      {"\"Итого: \"0.00", -12.3, "-Итого: 12.30"},
      {"'#'0", 5, "#5"},
      // Sections: positive; negative; zero.
      {"#,##0.00;-#,##0.00", 999.995, "1,000.00"},
      {"#,##0.00;-#,##0.00", -999.995, "-1,000.00"},
      {"0.00;(0.00)", -12.345, "(12.35)"},
      {"0.00;(0.00)", 12.345, "12.35"},
      {"0.00;-0.00;zero", 0, "zero"},
      {"0.00;-0.00;zero", 0.004, "zero"},
      {"0.00;-0.00;zero", -0.004, "zero"},
      {"0.0;(0.0)", -0.04, "0.0"},
      {"0.00;;zero", -2.5, "-2.50"},
      {"0.00;;", 0, "0.00"},
      {";(0.00)", 5, "5"},
      {";(0.00)", -5, "(5.00)"},
      {";;zero", 0, "zero"},
      {"0;-0;zero;more", 0, "zero"},
      {"0;-0;zero;more", 3, "3"},
      {"'a;b'0", 5, "a;b5"},
      // Scientific notation.
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", -1234.5, "-1.23E+03"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00e-0", 0.000123, "1.23e-4"},
      {"00.0E+0", 1234.5, "12.3E+2"},
      {"0.###E+0000", 1.5, "1.5E+0000"},
      {"0E+00000", 1.5, "2E+0000"},
      {"0E+", 123456, "1E+5"},
      {".00E+00", 1234.5, ".12E+04"},
      {"0.00E+00", 9.996, "1.00E+01"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", 1e300, "1.00E+300"},
      {"E+00", 1234.5, "1E+03"},
      {"0.0E+0;(0.0E+0)", -0.5, "(5.0E-1)"},
      // More than 18 integer digits, empty pictures, values that are no numbers.
      {"0", 999999999999999e3, "999999999999999000"},
      {"#,##0", 1e18, "1E18"},
      {"0.00 руб.", -1e20, "-1E20"},
      {"", 1234.5, "1234.5"},
      {"", 0.1 + 0.2, "0.3"},
      {"", 1e20, "1E20"},
      {"0.00", nan, "NAN"},
      {"0.00", inf, "INF"},
      {"0.00;(0.00)", -inf, "-INF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(FormatFloat(c.picture, c.value)), Cp1251ToUtf8(c.expected))
        << Cp1251ToUtf8(c.picture) << " of " << c.value;
}

TEST(FormatFloat, TextStaysWithinTheBound) {
  const char alphabet[] = "0#.,\"'x;E+-e";
  std::mt19937 rng(99);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<size_t> length(0, 14);
  const double values[] = {0, -0.5, 1234567.891, -1e300, 5e-324, 99.995, -9.99e17, 1e-300, -0.0};
  for (int i = 0; i < 20000; ++i) {
    std::string picture;
    const size_t n = length(rng);
    for (size_t k = 0; k < n; ++k) picture += alphabet[pick(rng)];
    // A heap copy of exactly the picture's bytes, so that a read past them is caught.
    const std::vector<char> exact(picture.begin(), picture.end());
    const std::string out = FormatFloat(std::string_view(exact.data(), exact.size()),
                                        values[i % (sizeof values / sizeof values[0])]);
    ASSERT_LE(out.size(), 2 * exact.size() + kFloatPictureSlack) << picture;
  }
}

}  // namespace
