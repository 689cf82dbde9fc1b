// FormatFloat: the number picture language. A picture is read into items once, the value is
// rounded as the picture asks (fixed or scientific), and the items then lay the digits out.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/date_time.h"
#include "support/format.h"

namespace {

constexpr char kDecimalSeparator = '.';
constexpr char kThousandSeparator = ',';
// A fixed picture shows a value with more integer digits in the general form.
constexpr size_t kMaxFixedIntegerDigits = 18;
constexpr size_t kMaxExponentDigits = 4;

// The quoted text that opens at `open`, without its quotes (an open quote runs to the end),
// and where the picture goes on after it.
struct Quoted {
  std::string_view text;
  size_t next;
};

Quoted readQuoted(std::string_view s, size_t open) {
  const size_t close = s.find(s[open], open + 1);
  if (close == std::string_view::npos) return {s.substr(open + 1), s.size()};
  return {s.substr(open + 1, close - open - 1), close + 1};
}

// The sections positive; negative; zero. Text after a third ';' belongs to no section.
struct Sections {
  std::string_view part[3];
  size_t count = 0;
  bool has(size_t k) const { return k < count && !part[k].empty(); }
};

Sections splitSections(std::string_view picture) {
  Sections r;
  size_t start = 0;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '"' || c == '\'') {
      i = readQuoted(picture, i).next;
    } else if (c == ';') {
      r.part[r.count++] = picture.substr(start, i - start);
      if (r.count == 3) return r;
      start = ++i;
    } else {
      ++i;
    }
  }
  r.part[r.count++] = picture.substr(start);
  return r;
}

enum class ItemKind { Digit, Point, Exponent, Text, Skip };

struct Item {
  ItemKind kind;
  std::string_view text;  // Digit: "0" or "#"; Exponent: "E+" and its zeros; Text: the bytes
};

// One section read: its items and what they ask of the rounding and the layout.
struct Section {
  std::vector<Item> items;
  size_t intPlaces = 0;    // placeholders before the point
  size_t minInt = 0;       // from the leftmost '0' before the point to the point
  size_t decimals = 0;     // placeholders after the point
  size_t minDecimals = 0;  // up to the rightmost '0' after the point
  bool grouped = false;
  bool scientific = false;
};

Section readSection(std::string_view text) {
  Section s;
  // First the raw items; '.' and ',' are settled once the placeholders are known.
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const Quoted quoted = readQuoted(text, i);
      s.items.push_back({ItemKind::Text, quoted.text});
      i = quoted.next;
    } else if (c == '0' || c == '#') {
      s.items.push_back({ItemKind::Digit, text.substr(i, 1)});
      ++i;
    } else if ((c == 'E' || c == 'e') && !s.scientific && i + 1 < text.size() &&
               (text[i + 1] == '+' || text[i + 1] == '-')) {
      s.scientific = true;
      size_t end = i + 2;
      while (end < text.size() && text[end] == '0') ++end;
      s.items.push_back({ItemKind::Exponent, text.substr(i, end - i)});
      i = end;
    } else {
      // '.' and ',' wait as Skip items holding their byte.
      s.items.push_back(
          {c == '.' || c == ',' ? ItemKind::Skip : ItemKind::Text, text.substr(i, 1)});
      ++i;
    }
  }

  size_t firstDigit = s.items.size(), lastDigit = s.items.size();
  for (size_t k = 0; k < s.items.size(); ++k) {
    if (s.items[k].kind != ItemKind::Digit) continue;
    if (firstDigit == s.items.size()) firstDigit = k;
    lastDigit = k;
  }
  bool pointSeen = false;
  bool zeroSeen = false;
  for (size_t k = 0; k < s.items.size(); ++k) {
    Item& item = s.items[k];
    const bool beforeLast = lastDigit < s.items.size() && k < lastDigit;
    if (item.kind == ItemKind::Skip && item.text == ".") {
      // The first '.' with a placeholder after it is the point; others among the
      // placeholders are dropped, those after the last one are text.
      if (beforeLast && !pointSeen)
        item.kind = ItemKind::Point, pointSeen = true;
      else if (!beforeLast)
        item.kind = ItemKind::Text;
    } else if (item.kind == ItemKind::Skip) {  // ','
      if (beforeLast && k > firstDigit)
        s.grouped = true;
      else
        item.kind = ItemKind::Text;
    } else if (item.kind == ItemKind::Digit && !pointSeen) {
      if (item.text[0] == '0') zeroSeen = true;
      ++s.intPlaces;
      if (zeroSeen) ++s.minInt;
    } else if (item.kind == ItemKind::Digit) {
      ++s.decimals;
      if (item.text[0] == '0') s.minDecimals = s.decimals;
    }
  }
  return s;
}

// The value as the section will show it.
struct Number {
  bool general = false;  // beyond a fixed picture: show the general form instead
  bool zero = false;
  bool negative = false;
  std::string integer;   // no leading zeros; empty below one
  std::string fraction;  // exactly the section's decimals
  int exponent = 0;      // scientific sections only
};

int clampedCount(size_t count) { return static_cast<int>(std::min<size_t>(count, INT_MAX / 4)); }

Number roundFor(const Section& s, double value) {
  Number n;
  if (s.scientific) {
    // Without any placeholder the mantissa still keeps one digit, shown before the exponent.
    const size_t intDigits = s.intPlaces == 0 && s.decimals == 0 ? 1 : s.intPlaces;
    const SignificantDigits d =
        roundToSignificant(value, clampedCount(intDigits) + clampedCount(s.decimals));
    n.zero = d.digits.find_first_not_of('0') == std::string::npos;
    n.negative = d.negative;
    n.integer = n.zero ? std::string() : d.digits.substr(0, intDigits);
    n.fraction = d.digits.substr(std::min(intDigits, d.digits.size()));
    n.exponent = n.zero ? 0 : d.exponent - (clampedCount(intDigits) - 1);
    return n;
  }
  const FixedDigits f = roundToFixed(value, clampedCount(s.decimals));
  n.general = f.integer.size() > kMaxFixedIntegerDigits;
  n.zero = f.integer.empty() && f.fraction.find_first_not_of('0') == std::string::npos;
  n.negative = f.negative;
  n.integer = f.integer;
  n.fraction = f.fraction;
  return n;
}

std::string exponentText(std::string_view item, int exponent) {
  std::string out(1, item[0]);
  if (exponent < 0)
    out += '-';
  else if (item[1] == '+')
    out += '+';
  const std::string digits = std::to_string(exponent < 0 ? -int64_t(exponent) : int64_t(exponent));
  const size_t minDigits = std::min(item.size() - 2, kMaxExponentDigits);
  if (digits.size() < minDigits) out.append(minDigits - digits.size(), '0');
  return out + digits;
}

std::string layOut(const Section& s, Number n, bool minus) {
  std::string& digits = n.integer;
  if (digits.size() < s.minInt) digits.insert(0, s.minInt - digits.size(), '0');
  while (n.fraction.size() > s.minDecimals && n.fraction.back() == '0') n.fraction.pop_back();

  std::string out = minus ? "-" : "";
  const size_t len = digits.size();
  // Writes the integer digit at `place` (0 = units) with a group separator after it.
  auto writeDigit = [&](size_t place) {
    out += digits[len - 1 - place];
    if (s.grouped && place > 0 && place % 3 == 0) out += kThousandSeparator;
  };
  // Integer digits beyond the placeholders go before the first integer placeholder, the
  // point or the exponent, whichever comes first; with none of them, after the section.
  auto writeExtraDigits = [&] {
    for (size_t place = len; place-- > s.intPlaces;) writeDigit(place);
  };
  bool extrasWritten = false;
  bool afterPoint = false;
  size_t intSeen = 0, fracSeen = 0;
  for (const Item& item : s.items) {
    const bool spot = item.kind == ItemKind::Point || item.kind == ItemKind::Exponent ||
                      (item.kind == ItemKind::Digit && !afterPoint);
    if (spot && !extrasWritten) {
      writeExtraDigits();
      extrasWritten = true;
    }
    switch (item.kind) {
      case ItemKind::Digit:
        if (!afterPoint) {
          const size_t place = s.intPlaces - 1 - intSeen++;
          if (place < len) writeDigit(place);
        } else if (fracSeen < n.fraction.size()) {
          out += n.fraction[fracSeen++];
        }
        break;
      case ItemKind::Point:
        afterPoint = true;
        if (!n.fraction.empty()) out += kDecimalSeparator;
        break;
      case ItemKind::Exponent:
        out += exponentText(item.text, n.exponent);
        break;
      case ItemKind::Text:
        out += item.text;
        break;
      case ItemKind::Skip:
        break;
    }
  }
  if (!extrasWritten) writeExtraDigits();
  return out;
}

// A zero as the section shows it: no sign, its forced zeros only.
std::string zeroText(std::string_view sectionText) {
  const Section section = readSection(sectionText);
  return layOut(section, roundFor(section, 0.0), false);
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  const Sections sections = splitSections(picture);
  const size_t signSection = value < 0 && sections.has(1) ? 1 : 0;
  if (!sections.has(signSection))
    return value == 0 && sections.has(2) ? zeroText(sections.part[2]) : generalFloatText(value);
  const Section section = readSection(sections.part[signSection]);
  const Number n = roundFor(section, value);
  if (n.general) return generalFloatText(value);
  // Only the first section shows the minus; the negative section carries its own.
  if (!n.zero) return layOut(section, n, n.negative && signSection == 0);
  // Rounds to zero: the zero section, else the first section.
  if (sections.has(2)) return zeroText(sections.part[2]);
  return sections.has(0) ? zeroText(sections.part[0]) : generalFloatText(0.0);
}
