// Tests of the translation file's message side: unescaping, reloading the message table,
// and the cases where no file is found.
#include "support/translation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/message_table.h"
#include "support/text.h"
#include "translation_file_fixture.h"

namespace {

TEST(UnescapeText, QuotesAndEscapes) {
  // One pair of quotes is removed, and only when both ends have one; a lone quote as the whole
  // text also gives "". A backslash does not escape another: in a\\nb the first stays and the
  // second forms the line break with n. Only lower-case n and t count.
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"\"", ""},
      {"\"\"", ""},
      {"\"Ага\"", "Ага"},
      {"\"  blanks kept  \"", "  blanks kept  "},
      {"\"only leading", "\"only leading"},
      {"only trailing\"", "only trailing\""},
      {"\"\"inner\"\"", "\"inner\""},
      {"Первая\\nВторая", "Первая\r\nВторая"},
      {"a\\\\nb", "a\\\r\nb"},
      {"a\\tb\\t", "a\tb\t"},
      {"\"x\\ny\"", "x\r\ny"},
      {"upper \\N and \\T stay", "upper \\N and \\T stay"},
      {"\\\\", "\\\\"},
      {"trailing \\", "trailing \\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(UnescapeText(c.in)), Cp1251ToUtf8(c.out)) << Cp1251ToUtf8(c.in);
}

using TranslationFileTest = TranslationFileFixture;

TEST_F(TranslationFileTest, OpenReloadsTheTableFromMessages) {
  // Entry 55 keeps its text because its key lacks the leading zeros, and entry 56 because its key
  // stands in another section. The quotes around entry 3 preserve its outer blanks.
  Write(
      "[Messages]\r\n"
      "0054=\"Ага\"\r\n"
      "0003=\"  Цена: \"\r\n"
      "0057=Стоп\\tсейчас\r\n"
      "55=keys need four digits\r\n"
      "0101=beyond the table\r\n"
      "[Common]\r\n"
      "0056=other sections do not count\r\n");
  // OpenTranslation takes the path from this global, so it has to be set first.
  TranslationFileName = path_;
  OpenTranslation();
  ASSERT_NE(TranslationFile(), nullptr);
  EXPECT_EQ(MessageText(54), "Ага");
  EXPECT_EQ(MessageText(3), "  Цена: ");
  EXPECT_EQ(MessageText(57), "Стоп\tсейчас");
  EXPECT_EQ(MessageText(55), "Нет");
  EXPECT_EQ(MessageText(56), "OK");
  EXPECT_EQ(MessageText(100), "Конференц-связь");
  CloseTranslation();
  EXPECT_EQ(TranslationFile(), nullptr);
  EXPECT_EQ(MessageText(54), "Ага") << "closing keeps what was loaded";
}

TEST_F(TranslationFileTest, MissingKeysKeepTheCurrentTextNotTheBuiltIn) {
  Write("[Messages]\n0001=one\n");
  // This text differs from the built-in one, so a load that first reset the table would be
  // noticed.
  SetMessageText(2, "set before");
  TranslationFileName = path_;
  LoadMessages();  // opens the file itself
  EXPECT_NE(TranslationFile(), nullptr);
  EXPECT_EQ(MessageText(1), "one");
  EXPECT_EQ(MessageText(2), "set before");
}

TEST_F(TranslationFileTest, LongValuesAndSemicolonsSurvive) {
  // The length shows that a value is not cut at some fixed buffer size, and the tail that a
  // semicolon within a value starts no comment.
  const std::string longText(5000, 'x');
  Write("[Messages]\n0080=" + longText + " ; not a comment\n");
  TranslationFileName = path_;
  OpenTranslation();
  EXPECT_EQ(MessageText(80), longText + " ; not a comment");
}

TEST_F(TranslationFileTest, NoFileLeavesTheTableAsItIs) {
  // An empty name, a path that does not exist and a directory must all count as no file.
  for (const std::string& name : {std::string(), (dir_ / "missing.ini").string(), dir_.string()}) {
    TranslationFileName = name;
    OpenTranslation();
    EXPECT_EQ(TranslationFile(), nullptr) << name;
    // With nothing open LoadMessages tries to open the file itself, so it must fail just as
    // quietly.
    LoadMessages();
    EXPECT_EQ(TranslationFile(), nullptr) << name;
    for (int k = MessageTable::kFirst; k <= MessageTable::kLast; ++k)
      ASSERT_EQ(MessageText(k), MessageTable::BuiltInText(k)) << name << " entry " << k;
  }
}

TEST_F(TranslationFileTest, OpeningAgainReadsTheFileAfresh) {
  Write("[Messages]\n0054=first\n");
  TranslationFileName = path_;
  OpenTranslation();
  // The open translation keeps what it read, so rewriting the file changes nothing until
  // OpenTranslation runs again.
  Write("[Messages]\n0054=second\n");
  LoadMessages();  // the open file is still the first one
  EXPECT_EQ(MessageText(54), "first");
  OpenTranslation();
  EXPECT_EQ(MessageText(54), "second");
  std::filesystem::remove(path_);
  OpenTranslation();
  EXPECT_EQ(TranslationFile(), nullptr) << "a file that went away closes the old one";
}

}  // namespace
