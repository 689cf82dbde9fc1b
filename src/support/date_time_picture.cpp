// FormatDateTime: the date-time picture language over one fixed locale (Russian names, '.'
// between date parts, ':' between time parts), so that texts never depend on the machine.
#include <string>
#include <string_view>
#include <vector>

#include "support/date_time.h"

namespace {

// Turns a date-time into text by walking a pattern. FormatDateTime decodes the value once;
// DateTimeWriter cuts the pattern into tokens and appends the text of each to one output string.
// Codes that stand for a whole date or time call write again with a fixed pattern, on the same
// parts and output. Two codes depend on their neighbours: m looks back at the last code, h looks
// ahead for an am/pm mark.
const char* const kShortMonth[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                     "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kLongMonth[12] = {"Январь",   "Февраль", "Март",   "Апрель",
                                    "Май",      "Июнь",    "Июль",   "Август",
                                    "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
// Sunday comes first to match dayOfWeek, which counts from 1 and is lowered by one for the lookup.
const char* const kShortDay[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const char* const kLongDay[7] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};

constexpr char kDateSeparator = '.';
constexpr char kTimeSeparator = ':';
// The locale's own pictures for ddddd, dddddd, t, tt and c; none of them holds c, ddddd,
// dddddd, t or tt, so expanding them never nests deeper than one level.
constexpr std::string_view kShortDateFormat = "dd/mm/yyyy";
constexpr std::string_view kLongDateFormat = "d mmmm yyyy \"г.\"";
constexpr std::string_view kShortTimeFormat = "h:nn";
constexpr std::string_view kLongTimeFormat = "h:nn:ss";
const char* const kTimeAm = "AM";
const char* const kTimePm = "PM";

// Changes only a to z, so the bytes of Cyrillic letters in a pattern pass through untouched.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only text is folded, so prefix must be given in upper case. at must not exceed text.size(), or
// the unsigned subtraction would wrap.
bool startsWithIgnoringCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k)
    if (upperAscii(text[at + k]) != prefix[k]) return false;
  return true;
}

// Pads but never cuts: 7 with two digits gives "07", 2006 with one digit stays "2006".
void appendNumber(std::string& out, int value, int digits) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  out += s;
}

enum class TokenKind {
  Text,           // copied as it stands
  Code,           // a run of one letter: `code` (upper case) repeated `count` times
  AmPm,           // am/pm as written
  AP,             // a/p as written
  LocaleAmPm,     // ampm: the locale's texts
  DateSeparator,  // '/'
  TimeSeparator,  // ':'
};

// text is a view into the tokenized pattern, so a token must not outlive the pattern's bytes.
struct Token {
  TokenKind kind;
  std::string_view text;  // the pattern bytes the token stands for (without quotes)
  char code = '\0';
  size_t count = 0;
};

bool isAmPm(TokenKind kind) {
  return kind == TokenKind::AmPm || kind == TokenKind::AP || kind == TokenKind::LocaleAmPm;
}

std::vector<Token> tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  // Never more tokens than bytes: one allocation instead of one per doubling.
  tokens.reserve(pattern.size());
  const size_t n = pattern.size();
  size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      const size_t close = pattern.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? n : close;
      tokens.push_back({TokenKind::Text, pattern.substr(i + 1, end - i - 1)});
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    const char code = upperAscii(c);
    if (code == 'A') {
      // The longer forms first: "ampm" must not be read as "a" followed by "mpm".
      if (startsWithIgnoringCase(pattern, i, "AM/PM")) {
        tokens.push_back({TokenKind::AmPm, pattern.substr(i, 5), 'A', 1});
        i += 5;
      } else if (startsWithIgnoringCase(pattern, i, "A/P")) {
        tokens.push_back({TokenKind::AP, pattern.substr(i, 3), 'A', 1});
        i += 3;
      } else if (startsWithIgnoringCase(pattern, i, "AMPM")) {
        tokens.push_back({TokenKind::LocaleAmPm, pattern.substr(i, 4), 'A', 1});
        i += 4;
      } else {
        tokens.push_back({TokenKind::Code, pattern.substr(i, 1), 'A', 1});
        ++i;
      }
    } else if (code >= 'A' && code <= 'Z') {
      size_t run = 1;
      while (i + run < n && upperAscii(pattern[i + run]) == code) ++run;
      tokens.push_back({TokenKind::Code, pattern.substr(i, run), code, run});
      i += run;
    } else {
      const TokenKind kind = c == '/'   ? TokenKind::DateSeparator
                             : c == ':' ? TokenKind::TimeSeparator
                                        : TokenKind::Text;
      tokens.push_back({kind, pattern.substr(i, 1)});
      ++i;
    }
  }
  return tokens;
}

// An h code shows the 12-hour clock when an am/pm code follows it before the next h code.
bool usesTwelveHourClock(const std::vector<Token>& tokens, size_t hourToken) {
  for (size_t k = hourToken + 1; k < tokens.size(); ++k) {
    if (isAmPm(tokens[k].kind)) return true;
    if (tokens[k].kind == TokenKind::Code && tokens[k].code == 'H') return false;
  }
  return false;
}

// Keeps references only, so the parts and the output string must outlive the writer.
class DateTimeWriter {
 public:
  DateTimeWriter(const DateTimeParts& parts, std::string& out) : p_(parts), out_(out) {}

  void write(std::string_view pattern) {
    const std::vector<Token> tokens = tokenize(pattern);
    // Local to each call, so a nested pattern neither sees nor changes the outer last code: in "t
    // mm" the mm follows T, not the H inside the short time, and shows the month.
    char lastCode = '\0';
    for (size_t k = 0; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      switch (t.kind) {
        case TokenKind::Text:
          out_ += t.text;
          break;
        case TokenKind::DateSeparator:
          out_ += kDateSeparator;
          break;
        case TokenKind::TimeSeparator:
          out_ += kTimeSeparator;
          break;
        case TokenKind::AmPm:
          // The token holds five bytes as written: the first two are the morning form, the two
          // after the slash the afternoon form. Hour 0 counts as morning, hour 12 as afternoon.
          out_ += p_.hour < 12 ? t.text.substr(0, 2) : t.text.substr(3, 2);
          break;
        case TokenKind::AP:
          out_ += p_.hour < 12 ? t.text[0] : t.text[2];
          break;
        case TokenKind::LocaleAmPm:
          out_ += p_.hour < 12 ? kTimeAm : kTimePm;
          break;
        case TokenKind::Code: {
          char code = t.code;
          // m and mm right after an hour are minutes; mmm and mmmm stay month names.
          if (code == 'M' && lastCode == 'H' && t.count <= 2) code = 'N';
          writeCode(code, t, tokens, k);
          break;
        }
      }
      // Text and separators leave the last code alone, so mm in "h:mm" still means minutes. The
      // token's own letter is stored, not the N it may have been read as: in "h:mm mm" the second
      // mm follows M and shows the month.
      if (t.kind == TokenKind::Code || isAmPm(t.kind)) lastCode = t.code;
    }
  }

 private:
  static int width(const Token& t) { return t.count >= 2 ? 2 : 1; }

  void writeCode(char code, const Token& t, const std::vector<Token>& tokens, size_t index) {
    switch (code) {
      case 'Y':
        // One or two letters give two digits, 2006 as "06"; three or more give at least four, year
        // 33 as "0033".
        if (t.count <= 2)
          appendNumber(out_, p_.year % 100, 2);
        else
          appendNumber(out_, p_.year, 4);
        break;
      case 'E':
        appendNumber(out_, p_.year, 1);
        break;
      case 'G':
        break;
      case 'M':
        if (t.count <= 2)
          appendNumber(out_, p_.month, width(t));
        else
          out_ += (t.count == 3 ? kShortMonth : kLongMonth)[p_.month - 1];
        break;
      case 'D':
        if (t.count <= 2)
          appendNumber(out_, p_.day, width(t));
        else if (t.count <= 4)
          out_ += (t.count == 3 ? kShortDay : kLongDay)[p_.dayOfWeek - 1];
        else
          write(t.count == 5 ? kShortDateFormat : kLongDateFormat);
        break;
      case 'H': {
        int hour = p_.hour;
        // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1.
        if (usesTwelveHourClock(tokens, index)) hour = hour % 12 == 0 ? 12 : hour % 12;
        appendNumber(out_, hour, width(t));
        break;
      }
      case 'N':
        appendNumber(out_, p_.minute, width(t));
        break;
      case 'S':
        appendNumber(out_, p_.second, width(t));
        break;
      case 'Z':
        // zz counts as z: 7 milliseconds show as "7", and as "007" only from three letters on.
        appendNumber(out_, p_.msec, t.count >= 3 ? 3 : 1);
        break;
      case 'T':
        write(t.count == 1 ? kShortTimeFormat : kLongTimeFormat);
        break;
      case 'C':
        write(kShortDateFormat);
        // The parts are already rounded, so a value 0.1 ms after midnight still shows the date
        // alone.
        if (p_.hour != 0 || p_.minute != 0 || p_.second != 0 || p_.msec != 0) {
          out_ += ' ';
          write(kLongTimeFormat);
        }
        break;
      default:
        // Letters without a case above are copied from the pattern, so their own case and
        // repetition survive.
        out_ += t.text;
        break;
    }
  }

  const DateTimeParts& p_;
  std::string& out_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  const DateTimeParts parts = DecodeDateTime(value);
  std::string out;
  // Only a starting size: a short code such as c can write more than this, and the string then
  // grows.
  out.reserve(pattern.size() + 8);
  DateTimeWriter(parts, out).write(pattern);
  return out;
}
