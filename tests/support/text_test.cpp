// Tests of the Windows-1251 case table, comparison, trimming, UTF-8 conversion and
// integer parsing.
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Narrow literals here hold Windows-1251 bytes while u8 literals hold UTF-8, so expected UTF-8 has
// to come through this cast from char8_t. The copy stops at the first zero byte.
std::string fromU8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// Every upper/lower pair of the table; every other byte maps to itself both ways.
constexpr unsigned char kCasePairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

TEST(Text, CaseMapsEveryPairOfTheTableAndNothingElse) {
  // Both tables start as the identity and each pair then changes one entry in each: the lower byte
  // in the upper table and the upper byte in the lower one. Bytes in no pair must therefore come
  // back unchanged.
  unsigned char expectedUpper[256], expectedLower[256];
  for (int i = 0; i < 256; ++i) expectedUpper[i] = expectedLower[i] = static_cast<unsigned char>(i);
  auto pair = [&](int up, int low) {
    expectedUpper[low] = static_cast<unsigned char>(up);
    expectedLower[up] = static_cast<unsigned char>(low);
  };
  // The Latin letters and the 32 pairs from 0xC0 and 0xE0 lie 0x20 apart; the remaining pairs
  // follow no common offset and come from kCasePairs.
  for (int i = 0; i < 26; ++i) pair('A' + i, 'a' + i);
  for (int i = 0; i < 32; ++i) pair(0xC0 + i, 0xE0 + i);
  for (const auto& p : kCasePairs) pair(p[0], p[1]);
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    // The cast to unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed, which would never equal the table.
    EXPECT_EQ(static_cast<unsigned char>(UpperChar(c)), expectedUpper[i]) << "byte " << i;
    EXPECT_EQ(static_cast<unsigned char>(LowerChar(c)), expectedLower[i]) << "byte " << i;
  }
}

TEST(Text, CaseOfWordsWithCyrillicLetters) {
  EXPECT_EQ(UpperCase("Ёлка, ёж и Hello"), "ЁЛКА, ЁЖ И HELLO");
  EXPECT_EQ(LowerCase("ЯНВАРЬ Їжак ЎЗ"), "январь їжак ўз");
  EXPECT_EQ(Cp1251ToUtf8(UpperCase("щука")), fromU8(u8"ЩУКА"));
}

TEST(Text, CompareTextIgnoresCaseThenOrdersByLength) {
  // "a" sorting before "_" fixes the folding to upper case: 'A' is 0x41, below 0x5F, while 'a' is
  // 0x61, above it. "Z" before "а" needs bytes compared as unsigned, or Cyrillic letters would
  // count as negative.
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0}, {"", "", 0},       {"ёж", "ЁЖ", 0},  {"a", "b", -1},
      {"B", "a", 1},     {"ab", "abc", -1}, {"abc", "AB", 1}, {"", "a", -1},
      {"я", "а", 1},     {"Z", "а", -1},    {"a", "_", -1},   {"Ёж", "Яж", -1},
  };
  for (const Case& c : cases) {
    const int r = CompareText(c.a, c.b);
    // Only the sign is compared, since the size of the result is free: -32 becomes 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << Cp1251ToUtf8(c.a) << " vs " << Cp1251ToUtf8(c.b);
    EXPECT_EQ(SameText(c.a, c.b), c.sign == 0) << Cp1251ToUtf8(c.a) << " vs " << Cp1251ToUtf8(c.b);
  }
}

TEST(Text, TrimRemovesControlBytesAndBlanksAtTheEndsOnly) {
  // Every byte up to and including the space is cut, zero bytes too, which is why one input is
  // built with an explicit length of 3.
  struct Case {
    std::string in, both, left, right;
  } cases[] = {
      {"", "", "", ""},
      {" \t\r\n", "", "", ""},
      {"  a b  ", "a b", "a b  ", "  a b"},
      {std::string("\0x\x01", 3), "x", "x\x01", std::string("\0x", 2)},
      {"\xA0я\xA0", "\xA0я\xA0", "\xA0я\xA0", "\xA0я\xA0"},  // bytes above ' ' stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.in), c.both);
    EXPECT_EQ(TrimLeft(c.in), c.left);
    EXPECT_EQ(TrimRight(c.in), c.right);
  }
}

// The three rows cover 0x80 to 0x9F, 0xA0 to 0xBF and 0xC0 to 0xFF. Byte 0x98 is absent from the
// first, because Windows-1251 assigns it no character.
TEST(Text, Cp1251ToUtf8AgreesWithTheCompilersTable) {
  // The narrow literal is turned into Windows-1251 by the compiler, the u8 one is not.
  EXPECT_EQ(Cp1251ToUtf8("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ"),
            fromU8(u8"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ"));
  EXPECT_EQ(Cp1251ToUtf8("\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"),
            fromU8(u8"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"));
  EXPECT_EQ(Cp1251ToUtf8("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"),
            fromU8(u8"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"));
}

TEST(Text, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // This includes the zero byte, so lengths must be carried along, and 0x98, which needs a code
  // point that converts back to it.
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Text, Utf8ToCp1251ReplacesUnmappableAndMalformedInput) {
  struct Case {
    std::string utf8, cp1251;
  } cases[] = {
      {fromU8(u8"Привет, мир"), "Привет, мир"},
      {fromU8(u8"日本"), "??"},
      {fromU8(u8"a😀b"), "a?b"},
      {"a\xD0", "a?"},  // truncated sequence at the end
      {"\xD0"
       "a",
       "?a"},                   // lead byte followed by a non-continuation
      {"\x80\xBF", "??"},       // stray continuation bytes
      {"\xF0\x9F\x98", "???"},  // truncated four-byte sequence
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(Text, StrToIntReadsDecimalAndHexWithinRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // The sign comes before the prefix, so "-$10" is -16. The negative range reaches one further
  // than the positive, and hex digits get no wraparound: "$8000000000000000" is refused, not read
  // as the minimum.
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"  42 ", true, 42},
      {"+7", true, 7},
      {"-15", true, -15},
      {"$FF", true, 255},
      {"0x1aB", true, 0x1AB},
      {"0X10", true, 16},
      {"-$10", true, -16},
      {"9223372036854775807", true, kMax},
      {"-9223372036854775808", true, kMin},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"$7FFFFFFFFFFFFFFF", true, kMax},
      {"$8000000000000000", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"--1", false, 0},
      {"$G", false, 0},
      {"1.0", false, 0},
  };
  for (const Case& c : cases) {
    int64_t v = -999;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    // What a failed call leaves in v is not tested; callers should look at the result first.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(StrToIntDef(c.text, -999), c.ok ? c.value : -999) << c.text;
  }
}

TEST(Text, StrToIntDef32RefusesValuesOutsideInt32) {
  // "$FFFFFFFF" is 4294967295, which does not fit, so it gives the default 7 and not -1.
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", 7},
      {"-2147483649", 7},
      {"$FFFFFFFF", 7},
      {"$7FFFFFFF", 2147483647},
      {" -12 ", -12},
      {"x", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntDef32(c.text, 7), c.expected) << c.text;
}

}  // namespace
