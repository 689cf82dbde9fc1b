// Conversions between the module's single-byte texts and Qt strings, through Qt's own codecs.
#include "forms/qt_text.h"

#include <QStringDecoder>

#include "support/text.h"

// The module's own table, as FromQString uses: every byte stands for a character and comes
// back as itself (0x98 too), and no codec is opened for each text.
QString ToQString(std::string_view cp1251) {
  const std::string utf8 = Cp1251ToUtf8(cp1251);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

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
  if (std::string_view(CharSetCodecName(charSet)) == "windows-1251") return ToQString(bytes);
  QStringDecoder decoder(CharSetCodecName(charSet), QStringConverter::Flag::Default);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString WithQtLineBreaks(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
