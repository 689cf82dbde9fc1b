// The one place where the module's single-byte texts meet Qt's UTF-16 strings: Windows-1251
// both ways, and the decoding of translated texts by the character set a form was given.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view cp1251);
// Characters without a Windows-1251 byte become '?'.
std::string FromQString(const QString& text);

// Character set numbers of the translation file ("Common", "CharSet") as Qt codec names:
// 0 Western (windows-1252), 204 Cyrillic, 238 Central European (windows-1250), 161 Greek
// (windows-1253), 162 Turkish (windows-1254), 186 Baltic (windows-1257). 1, the system's
// default, and any other number mean windows-1251, the module's own text.
const char* CharSetCodecName(int charSet);
QString ToQString(std::string_view bytes, int charSet);

// Qt widgets break lines at LF; the module's texts break them with CR LF.
QString WithQtLineBreaks(QString text);
