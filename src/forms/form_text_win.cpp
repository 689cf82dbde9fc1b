#include "forms/form_text_win.h"

#include <windows.h>

#include "support/text.h"

std::wstring WideOf(std::string_view cp1251) {
  std::wstring wide;
  wide.reserve(cp1251.size());
  for (const char c : cp1251) wide += wchar_t(Cp1251ToUnicode(c));
  return wide;
}

std::string Cp1251Of(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A pair of surrogates is one character, which Windows-1251 has not either.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    bytes += Cp1251FromUnicode(cp);
  }
  return bytes;
}

std::wstring WideOf(std::string_view bytes, int charSet) {
  UINT codePage = 0;
  switch (charSet) {
    case 0:
      codePage = 1252;
      break;
    case 238:
      codePage = 1250;
      break;
    case 161:
      codePage = 1253;
      break;
    case 162:
      codePage = 1254;
      break;
    case 186:
      codePage = 1257;
      break;
    default:
      return WideOf(bytes);
  }
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (length <= 0) return WideOf(bytes);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), length);
  return wide;
}
