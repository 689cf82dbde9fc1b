// Conversions between the module's single-byte texts and Qt strings, through Qt's own codecs.
#include "forms/qt_text.h"

#include <QStringDecoder>

#include "support/text.h"

namespace {
constexpr int kDefaultCharSet = 1;
}

QString ToQString(std::string_view cp1251) { return ToQString(cp1251, kDefaultCharSet); }

// Qt's encoder writes 0x1A for a character it cannot encode; the module's own table writes
// '?', as everywhere else in the module.
std::string FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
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
  QStringDecoder decoder(CharSetCodecName(charSet), QStringConverter::Flag::Default);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString WithQtLineBreaks(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
