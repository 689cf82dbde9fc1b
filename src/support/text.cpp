// Windows-1251 text helpers: the case table, comparison, trimming, UTF-8 conversion and
// integer parsing used wherever the module handles its single-byte texts.
#include "support/text.h"

#include <array>
#include <limits>

namespace {

// Treats each char as one Windows-1251 byte and does its work through two constant tables. The
// case tables feed UpperChar and LowerChar, on which UpperCase, LowerCase, CompareText and
// SameText rest, so all of them agree on what equal without regard to case means. The code point
// table is read forwards by Cp1251ToUtf8 and searched backwards by Utf8ToCp1251. The integer
// parsers share TryStrToInt, and the others only add a default and a narrower range. No function
// depends on the process locale.
struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

// Upper/lower pairs outside the contiguous ASCII and А..я ranges.
constexpr unsigned char kExtraPairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

constexpr CaseTables makeCaseTables() {
  CaseTables t;
  // Each byte first maps to itself, so digits, signs and letters without a partner pass through
  // both tables unchanged.
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = static_cast<unsigned char>(i);
    t.lower[i] = static_cast<unsigned char>(i);
  }
  // Only the crossing entries are set; an upper-case letter already maps to itself in upper, and a
  // lower-case one in lower.
  auto pair = [&t](int up, int low) {
    t.upper[low] = static_cast<unsigned char>(up);
    t.lower[up] = static_cast<unsigned char>(low);
  };
  for (int i = 0; i < 26; ++i) pair('A' + i, 'a' + i);
  for (int i = 0; i < 32; ++i) pair(0xC0 + i, 0xE0 + i);
  for (const auto& p : kExtraPairs) pair(p[0], p[1]);
  return t;
}

// Built at compile time, so it can be used even while other files' static objects are being
// constructed.
constexpr CaseTables kCase = makeCaseTables();

// Unicode code points of bytes 0x80..0xFF.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as blanks,
// and trimming would eat Cyrillic letters.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Three bytes are enough, because the code points come from a 16-bit table. 0x0410 becomes D0 90
// and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

char16_t Cp1251ToUnicode(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80];
}

// The letters А..я are one run in both tables; the rest of the upper half is looked up.
char Cp1251FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (int i = 0; i < 0x40; ++i)
    if (kHighHalf[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Going through unsigned char keeps the table index within 0 to 255.
char UpperChar(char c) { return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]); }
char LowerChar(char c) { return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]); }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerChar(c);
  return r;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(UpperChar(a[i]));
    const int cb = static_cast<unsigned char>(UpperChar(b[i]));
    // The order is that of the upper-cased byte values, not of the alphabet: Ё (0xA8) sorts before
    // А (0xC0).
    if (ca != cb) return ca - cb;
  }
  // With the common part equal, the shorter text comes first: "ab" against "ABC" gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string OneLine(std::string_view s) {
  std::string line(s);
  MakeOneLine(line);
  return line;
}

void MakeOneLine(std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) < 0x20) s[i] = ' ';
}

std::string Cp1251ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) appendUtf8(out, Cp1251ToUnicode(c));
  return out;
}

std::string Utf8ToCp1251(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    }
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok) {
      // One '?' per malformed lead byte; resynchronise on the next byte.
      out += '?';
      ++i;
      continue;
    }
    out += Cp1251FromUnicode(cp);
    i += len;
  }
  return out;
}

bool TryStrToInt(std::string_view s, int64_t& out) {
  // Blanks are dropped at both ends only; one after the sign or between digits makes the parse
  // fail. out is written only on success.
  size_t i = 0, e = s.size();
  while (i < e && isBlank(s[i])) ++i;
  while (e > i && isBlank(s[e - 1])) --e;
  bool negative = false;
  if (i < e && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  // The sign comes before the base prefix, so "-$10" is -16.
  if (i < e && s[i] == '$') {
    base = 16;
    ++i;
  } else if (e - i >= 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches an empty text, a lone sign and a prefix without digits, such as "0x".
  if (i == e) return false;
  // Accumulate the magnitude; the negative range reaches one further than the positive.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  for (; i < e; ++i) {
    const int d = base == 16 ? hexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return false;
    // Tests before multiplying, so value cannot overflow. From 922337203685477580, a further 7 is
    // accepted for a positive number and 8 is refused; after a minus sign 8 still fits.
    if (value > (limit - uint64_t(d)) / uint64_t(base)) return false;
    value = value * uint64_t(base) + uint64_t(d);
  }
  // Negating as unsigned also works for the lowest int64, whose magnitude has no positive int64.
  out = negative ? int64_t(0 - value) : int64_t(value);
  return true;
}

int64_t StrToIntDef(std::string_view s, int64_t def) {
  int64_t v = 0;
  return TryStrToInt(s, v) ? v : def;
}

int32_t StrToIntDef32(std::string_view s, int32_t def) {
  int64_t v = 0;
  if (!TryStrToInt(s, v)) return def;
  // A number too big for 32 bits gives def and is not wrapped: "$FFFFFFFF" is 4294967295 here, not
  // -1.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return def;
  return static_cast<int32_t>(v);
}
