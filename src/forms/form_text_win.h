// The one place where the module's single-byte texts meet Win32's UTF-16: Windows-1251 both
// ways whatever the system's code page, and the decoding of translated texts by the character
// set a form was given.
#pragma once

#include <string>
#include <string_view>

std::wstring WideOf(std::string_view cp1251);
// Characters without a Windows-1251 byte become '?'.
std::string Cp1251Of(std::wstring_view text);
// Bytes in the code page of a translation file's character set ("Common", "CharSet": 0
// Western, 238 Central European, 161 Greek, 162 Turkish, 186 Baltic; 204, 1 and any other
// number Windows-1251).
std::wstring WideOf(std::string_view bytes, int charSet);
