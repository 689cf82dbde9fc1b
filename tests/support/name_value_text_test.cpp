// Name=value texts: the one-pass reader and writer against NameValueText's look-ups and
// updates, which they stand in for.
#include "support/name_value_text.h"

#include <gtest/gtest.h>

// NameValueText is the reference: the same input goes through it and through the one-pass reader
// and writer, and the answers must agree. The reader's look-up returns a pointer to a view, null
// for a missing name. The writer appends to the string it was built on, so its output is read from
// that string.
TEST(NameValueReader, FindsWhatNameValueTextFinds) {
  const std::string texts[] = {
      "a=1\r\nA=2\r\nb=\r\n=empty name\r\nno equals\r\nc=x=y\r\n",
      "first=1\rsecond=2\nthird=3\r\n\r\nlast=4",
      "\xE0\xE1=lower\r\n\xC0\xC1=upper\r\n",  // Cyrillic names in either case
      std::string("nul\0name=v\r\n", 12),
      "",
      "\r\n\n\r=\r\r\n",
  };
  const char* names[] = {"a", "A", "b", "", "no equals", "c", "first", "second", "third",
                         "last", "\xC0\xC1", "\xE0\xE1", "missing", "c=x"};
  for (const std::string& text : texts) {
    const NameValueText expected(text);
    const NameValueReader reader(text);
    EXPECT_EQ(reader.Lines().size(), expected.Lines().Count()) << text;
    for (const char* name : names) {
      const std::string* want = expected.Find(name);
      const std::string_view* got = reader.Find(name);
      // This ends the test when only one side found the name, so below it a non-null want means
      // that got may be dereferenced too.
      ASSERT_EQ(got != nullptr, want != nullptr) << text << " / " << name;
      if (want) {
        EXPECT_EQ(std::string(*got), *want) << text << " / " << name;
      }
    }
    EXPECT_EQ(reader.Find(std::string("nul\0name", 8)) != nullptr,
              expected.Find(std::string("nul\0name", 8)) != nullptr);
  }
}

TEST(NameValueReader, ManyNamesAreEachFoundAtTheirFirstLine) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "K." + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  // This repeats K.7 in the other case. The loop steps by 7 and so asks for K.7, which must still
  // give 7 and not "later".
  text += "k.7=later\r\n";
  const NameValueReader reader(text);
  for (int i = 0; i < 5000; i += 7) {
    const std::string_view* value = reader.Find("K." + std::to_string(i));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, std::to_string(i));
  }
  EXPECT_EQ(reader.Find("K.5000"), nullptr);
}

TEST(NameValueWriter, WritesWhatSetValueWritesForNewNames) {
  const std::pair<std::string, std::string> values[] = {
      {"plain", "value"},
      {"empty", ""},  // no line at all
      {"breaks", "a\r\nb\tc"},
      {"nul", std::string("x\0y", 3)},
      {"odd", "\x98\xFF\xA0=|"},
      {"blank", " "},
  };
  NameValueText expected;
  // The text already holds a line, so the comparison also shows that Add keeps what is there and
  // appends after it.
  std::string written = "kept=1\r\n";
  NameValueText before(written);
  NameValueWriter writer(written);
  for (const auto& [name, value] : values) {
    expected.SetValue(name, value);
    before.SetValue(name, value);
    writer.Add(name, value);
  }
  // This is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating point
  // would change the last digit.
  writer.Add("number", int64_t(-9007199254740993));
  before.SetValue("number", "-9007199254740993");
  EXPECT_EQ(written, before.Text());
}
