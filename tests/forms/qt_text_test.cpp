// Tests of the Windows-1251 <-> UTF-16 boundary and of decoding by character set.
#include "forms/qt_text.h"

#include <gtest/gtest.h>

#include "support/text.h"

namespace {

TEST(QtText, AgreesWithTheModulesOwnTableForEveryByte) {
  // 0x98, unassigned in Windows-1251, comes back as itself too.
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(ToQString(byte).toStdString(), Cp1251ToUtf8(byte)) << "byte " << b;
    // The way back also proves that no two bytes share a character, since one of them would then
    // return as the other.
    EXPECT_EQ(FromQString(ToQString(byte)), byte) << "byte " << b;
  }
  EXPECT_EQ(ToQString("Архивировать бланк?"), QString::fromUtf8(u8"Архивировать бланк?"));
}

TEST(QtText, CharactersOutsideWindows1251BecomeQuestionMarks) {
  const QString mixed = QString::fromUtf8(u8"Да ") + QChar(0x4E2D) + QString::fromUtf8(u8" №");
  EXPECT_EQ(FromQString(mixed), "Да ? №");
  // One character beyond the 16-bit plane is one '?', and so is a lone surrogate at either
  // end or in the middle; a NUL stays a byte of the text.
  const QString emoji = QString::fromUcs4(U"a\U0001F600b", 3);
  EXPECT_EQ(FromQString(emoji), "a?b");
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0, 0xD83D};
  EXPECT_EQ(FromQString(QString(reinterpret_cast<const QChar*>(lone), 6)), std::string("x?y?\0?", 6));
  EXPECT_EQ(FromQString(ToQString(std::string("\0\xC0", 2))), std::string("\0\xC0", 2));
}

TEST(QtText, CharSetPicksTheCodePage) {
  struct Case {
    int charSet;
    char16_t c0, d0;  // what bytes 0xC0 and 0xD0 stand for
  };
  // Two bytes are needed to tell the pages apart: 0 and 162 both read 0xC0 as U+00C0 and differ
  // only at 0xD0.
  const Case cases[] = {
      {204, u'\u0410', u'\u0420'}, {1, u'\u0410', u'\u0420'},   {12345, u'\u0410', u'\u0420'},
      {0, u'\u00C0', u'\u00D0'},   {238, u'\u0154', u'\u0110'}, {161, u'\u0390', u'\u03A0'},
      {162, u'\u00C0', u'\u011E'}, {186, u'\u0104', u'\u0160'},
  };
  for (const Case& c : cases) {
    const QString s = ToQString("\xC0\xD0", c.charSet);
    // Stops here on a wrong length, before s[0] and s[1] are read.
    ASSERT_EQ(s.size(), 2) << c.charSet;
    EXPECT_EQ(s[0].unicode(), c.c0) << c.charSet << " " << CharSetCodecName(c.charSet);
    EXPECT_EQ(s[1].unicode(), c.d0) << c.charSet << " " << CharSetCodecName(c.charSet);
  }
}

TEST(QtText, LineBreaksBecomeLineFeeds) {
  // A CR LF pair counts as one break: "a\r\nb" gives "a\nb", with no empty line between.
  EXPECT_EQ(WithQtLineBreaks(QStringLiteral("a\r\nb\rc\nd\r\n")), QStringLiteral("a\nb\nc\nd\n"));
}

}  // namespace
