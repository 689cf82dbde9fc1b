// Tests of IniFile: parsing rules, lookups without regard to case, duplicates, big values
// and loading from disk.
#include "support/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/text.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A line splits at its first equals sign: Eq=x=y=z gives the name Eq and the value x=y=z. Blanks
// around both parts go, those inside a value stay, and a semicolon starts a comment only as the
// first non-blank character.
TEST(IniFile, ReadsNamesAndValuesAsWritten) {
  const IniFile ini = IniFile::FromText(
      "top=ignored before any section\r\n"
      "[Main]\r\n"
      "  Name  =  value with  inner  blanks  \r\n"
      "Quoted=\"  kept quotes  \"\r\n"
      "Semi=a;b ; c\r\n"
      "Eq=x=y=z\r\n"
      "Empty=\r\n"
      "no equals sign here\r\n"
      "; comment=not a value\r\n"
      "   ;indented comment=no\r\n"
      "#hash=is a name\r\n"
      "Текст=Привет, мир\r\n"
      "\tTab\t=\tv\t\r\n");
  const Pairs expected = {
      {"Name", "value with  inner  blanks"},
      {"Quoted", "\"  kept quotes  \""},
      {"Semi", "a;b ; c"},
      {"Eq", "x=y=z"},
      {"Empty", ""},
      {"#hash", "is a name"},
      {"Текст", "Привет, мир"},
      {"Tab", "v"},
  };
  EXPECT_EQ(ini.SectionValues("Main"), expected);
  EXPECT_EQ(ini.ReadString("main", "top", "def"), "def");
  // A present name with an empty value answers the empty string, not the default.
  EXPECT_EQ(ini.ReadString("MAIN", "empty", "def"), "");
  EXPECT_EQ(ini.ReadString("Main", "comment", "def"), "def");
  EXPECT_EQ(ini.ReadString("Main", "; comment", "def"), "def");
}

// CR LF, a lone LF and a lone CR may be mixed, blank lines are skipped, and the last line counts
// without a line end.
TEST(IniFile, EveryKindOfLineEndEndsALine) {
  const char* texts[] = {
      "[S]\r\na=1\r\nb=2\r\n",       "[S]\na=1\nb=2", "[S]\ra=1\rb=2\r", "[S]\r\na=1\nb=2\r",
      "\n\r\n[S]\r\r\na=1\n\n\nb=2",
  };
  for (const char* t : texts) {
    const IniFile ini = IniFile::FromText(t);
    EXPECT_EQ(ini.SectionValues("S"), (Pairs{{"a", "1"}, {"b", "2"}})) << t;
  }
}

// The [FORM] block joins the earlier [Form], so caption has three values and a lookup answers the
// first. The line [broken has no closing bracket and no equals sign: it is skipped, and y stays in
// the section before it.
TEST(IniFile, SectionsAndNamesIgnoreCaseAndTheFirstLineWins) {
  const IniFile ini = IniFile::FromText(
      "[Form]\n"
      "Caption=first\n"
      "CAPTION=second\n"
      "[  Other  ]\n"
      "x=1\n"
      "[FORM]\n"
      "caption=third\n"
      "Extra=e\n"
      "[Ёлка]\n"
      "Ключ=1\n"
      "[broken\n"
      "y=belongs to Ёлка\n");
  EXPECT_TRUE(ini.HasSection("form"));
  EXPECT_TRUE(ini.HasSection("OTHER"));
  EXPECT_TRUE(ini.HasSection("ёлка"));
  EXPECT_FALSE(ini.HasSection("broken"));
  EXPECT_FALSE(ini.HasSection("missing"));
  EXPECT_EQ(ini.ReadString("FORM", "caption", ""), "first");
  EXPECT_EQ(ini.ReadString("form", "EXTRA", ""), "e");
  EXPECT_EQ(ini.ReadString("ЁЛКА", "ключ", ""), "1");
  EXPECT_EQ(ini.ReadString("Ёлка", "y", ""), "belongs to Ёлка");
  // SectionValues, unlike ReadString, keeps the duplicates, spelled as written and in file order.
  EXPECT_EQ(
      ini.SectionValues("Form"),
      (Pairs{{"Caption", "first"}, {"CAPTION", "second"}, {"caption", "third"}, {"Extra", "e"}}));
  EXPECT_EQ(ini.SectionValues("missing"), Pairs{});
  EXPECT_EQ(ini.ReadString("missing", "x", "dflt"), "dflt");
}

// The whole value must be a number that fits: $1F is 16 + 15 = 31, while 2147483648 is one above
// the largest int32_t and yields the default 5.
TEST(IniFile, ReadIntegerFallsBackOnAnythingThatIsNotAnInt32) {
  const IniFile ini =
      IniFile::FromText("[N]\nplain=42\nneg= -7 \nhex=$1F\nbig=2147483648\ntext=12abc\nempty=\n");
  struct Case {
    const char* name;
    int32_t expected;
  } cases[] = {{"plain", 42}, {"neg", -7},  {"hex", 31}, {"big", 5},
               {"text", 5},   {"empty", 5}, {"none", 5}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.name, 5), c.expected) << c.name;
}

TEST(IniFile, LongValuesAreKeptWhole) {
  const std::string big(100000, 'x');
  const IniFile ini = IniFile::FromText("[S]\nbig=" + big + "; still value\nnext=1\n");
  EXPECT_EQ(ini.ReadString("S", "big", ""), big + "; still value");
  EXPECT_EQ(ini.ReadString("S", "next", ""), "1");
}

TEST(IniFile, BadInputNeverBreaksTheReader) {
  // The length 12 keeps the zero bytes of that one text, counting 11 characters and the literal's
  // terminator; without it the string would end at the first zero.
  const std::string texts[] = {
      "",
      "[",
      "]",
      "[]",
      "=",
      "[]\n=\n",
      "[S]\n=v\n",
      std::string("[S]\0\na\0=b\0c", 12),
      "\xEF\xBB\xBF[S]\na=1",
      "[S",
      "[S]]\na=1",
  };
  for (const std::string& t : texts) {
    const IniFile ini = IniFile::FromText(t);
    (void)ini.SectionValues("S");
    (void)ini.ReadString("", "", "");
  }
  EXPECT_EQ(IniFile::FromText("[S]\n=v\n").ReadString("S", "", "d"), "v");
  // A leading UTF-8 byte order mark is skipped, or the header would not start with its bracket.
  EXPECT_EQ(IniFile::FromText("\xEF\xBB\xBF[S]\na=1").ReadString("S", "a", ""), "1");
  // The last bracket closes the header, so this section is named S].
  EXPECT_EQ(IniFile::FromText("[S]]\na=1").ReadString("S]", "a", ""), "1");
  EXPECT_EQ(IniFile::FromText("[]\na=1").ReadString("", "a", ""), "1");
}

// With n below 300 each s * 1000 + n is unique, so a hit in the wrong place shows: section 7, name
// 11 must give 7011.
TEST(IniFile, ManySectionsAndNamesAreIndexed) {
  std::string text;
  for (int s = 0; s < 300; ++s) {
    text += "[Section" + std::to_string(s) + "]\n";
    for (int n = 0; n < 300; ++n)
      text += "Name" + std::to_string(n) + "=" + std::to_string(s * 1000 + n) + "\n";
  }
  const IniFile ini = IniFile::FromText(text);
  for (int s = 0; s < 300; s += 7)
    for (int n = 0; n < 300; n += 11)
      ASSERT_EQ(ini.ReadInteger("SECTION" + std::to_string(s), "name" + std::to_string(n), -1),
                s * 1000 + n);
}

TEST(IniFile, LoadReadsAFileAndRefusesWhatCannotBeRead) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ini_file_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string();
  const std::string path = (folder / "settings.ini").string();
  {
    // The block closes the stream, so the text is written out before Load opens the file.
    std::ofstream out(path, std::ios::binary);
    out << "[Main]\r\nCaption=Оплата\r\n";
  }
  const std::optional<IniFile> ini = IniFile::Load(path);
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->ReadString("main", "caption", ""), "Оплата");

  EXPECT_FALSE(IniFile::Load((folder / "missing.ini").string()).has_value());
  EXPECT_FALSE(IniFile::Load(dir).has_value());  // a folder is not a file
  EXPECT_FALSE(IniFile::Load("").has_value());

  std::filesystem::remove_all(folder);
}

}  // namespace
