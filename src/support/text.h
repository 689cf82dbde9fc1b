// Windows-1251 text: case mapping, comparison, trimming, conversion to and from UTF-8
// and integer parsing, for texts kept as single-byte strings throughout the module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Case mapping covers ASCII and every Cyrillic pair of the Windows-1251 table; other bytes
// map to themselves.
char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Compares byte by byte after UpperChar (as unsigned bytes); when one text is a prefix of
// the other the shorter is less. Returns <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Remove bytes <= ' ' (as unsigned) at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// The text as one line: every control byte (below 0x20: CR, LF, tab, NUL...) becomes a
// blank. Texts from the host that go into a stored name=value text pass through it, so
// that a line break can never split a stored line or forge the next one.
std::string OneLine(std::string_view s);
// The same in place, for the bytes of s from `from` on.
void MakeOneLine(std::string& s, size_t from = 0);

// Every Windows-1251 byte has a Unicode character (0x98, unassigned, stands for U+0098),
// so Utf8ToCp1251(Cp1251ToUtf8(s)) == s. Characters without a Windows-1251 byte and
// malformed UTF-8 become '?'.
std::string Cp1251ToUtf8(std::string_view s);
std::string Utf8ToCp1251(std::string_view s);
// One character of the same table: a byte's character, and a character's byte or '?'.
char16_t Cp1251ToUnicode(char c);
char Cp1251FromUnicode(char32_t cp);

// Accepts optional blanks around the number, an optional sign, then decimal digits or
// hex digits after a "$" or "0x" prefix. A value outside int64 (or int32 for the 32-bit
// variant) is not a number.
bool TryStrToInt(std::string_view s, int64_t& out);
int64_t StrToIntDef(std::string_view s, int64_t def);
int32_t StrToIntDef32(std::string_view s, int32_t def);
