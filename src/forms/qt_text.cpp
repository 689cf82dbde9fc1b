// Conversions between the module's single-byte texts and Qt strings: Windows-1251 through the
// module's own table, other character sets of a translation through Qt's codecs.
#include "forms/qt_text.h"

#include <QStringDecoder>

#include "support/text.h"

// The module's own table both ways: every byte stands for a character and comes back as
// itself (0x98 too), straight between the bytes and Qt's UTF-16, with no codec opened and
// no text in between.
QString ToQString(std::string_view cp1251) {
  QString text(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char c : cp1251) *out++ = QChar(Cp1251ToUnicode(c));
  return text;
}

// One '?' for each character without a byte, as for the module's other texts: a character
// beyond the 16-bit plane (a surrogate pair) and a lone surrogate are one character each.
std::string FromQString(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  const QChar* in = text.constData();
  const QChar* end = in + text.size();
  while (in < end) {
    const char16_t unit = (in++)->unicode();
    if (QChar::isHighSurrogate(unit) && in < end && in->isLowSurrogate()) {
      ++in;
      bytes += '?';
    } else if (QChar::isSurrogate(unit)) {
      bytes += '?';
    } else {
      bytes += Cp1251FromUnicode(unit);
    }
  }
  return bytes;
}

const char* CharSetCodecName(int charSet) {
  switch (charSet) {
    case 0:
      return "windows-1252";
    case 238:
      return "windows-1250";
    case 161:
      return "windows-1253";
    case 162:
      return "windows-1254";
    case 186:
      return "windows-1257";
    default:
      return "windows-1251";
  }
}

QString ToQString(std::string_view bytes, int charSet) {
  if (std::string_view(CharSetCodecName(charSet)) == "windows-1251") return ToQString(bytes);
  QStringDecoder decoder(CharSetCodecName(charSet), QStringConverter::Flag::Default);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString WithQtLineBreaks(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
