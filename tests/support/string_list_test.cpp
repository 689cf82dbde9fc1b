// Tests of StringList: list operations, line text, comma text, name=value lines, sorting.
#include "support/string_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/text.h"

namespace {

// Copies the texts out through begin and end, so a comparison with it is exact to the byte and
// covers order and count, unlike IndexOf, which ignores case. The data numbers are left out and
// have to be checked through Data.
std::vector<std::string> items(const StringList& list) { return {list.begin(), list.end()}; }

StringList listOf(const std::vector<std::string>& texts) {
  StringList l;
  for (const std::string& t : texts) l.Add(t);
  return l;
}

TEST(StringList, EditingKeepsEachTextWithItsData) {
  StringList l;
  EXPECT_EQ(l.Add("b", 2), 0u);
  EXPECT_EQ(l.Add("d", 4), 1u);
  // Add left b, d. Insert at 0 gives a, b, d and at 2 gives a, b, c, d; index 4 then equals the
  // count, so the last Insert appends.
  l.Insert(0, "a", 1);
  l.Insert(2, "c", 3);
  l.Insert(4, "e", 5);
  EXPECT_EQ(items(l), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  for (size_t i = 0; i < l.Count(); ++i) EXPECT_EQ(l.Data(i), int64_t(i) + 1);

  // Deleting b must move the later numbers down with their texts, so c keeps 3 at index 1. Set
  // replaces only a text and SetData only a number.
  l.Delete(1);
  l.Set(0, "A");
  l.SetData(3, -7);
  EXPECT_EQ(items(l), (std::vector<std::string>{"A", "c", "d", "e"}));
  EXPECT_EQ(l[1], "c");
  EXPECT_EQ(l.Data(1), 3);
  EXPECT_EQ(l.Data(3), -7);

  EXPECT_EQ(l.IndexOf("a"), 0);
  EXPECT_EQ(l.IndexOf("E"), 3);
  EXPECT_EQ(l.IndexOf("x"), -1);
  l.Clear();
  EXPECT_EQ(l.Count(), 0u);
}

TEST(StringList, OutOfRangeIndexesThrowInsteadOfTouchingMemory) {
  StringList l;
  l.Add("x");
  EXPECT_THROW(l.Get(1), std::out_of_range);
  EXPECT_THROW(l.Set(1, "y"), std::out_of_range);
  EXPECT_THROW(l.Data(5), std::out_of_range);
  EXPECT_THROW(l.Delete(1), std::out_of_range);
  // An index equal to the count is valid for Insert and appends; with one item, 2 is the first
  // index refused.
  EXPECT_THROW(l.Insert(2, "y"), std::out_of_range);
  EXPECT_THROW(l.Names(1), std::out_of_range);
  EXPECT_EQ(l.Count(), 1u);
}

TEST(StringList, IndexOfMatchesCyrillicWithoutRegardToCase) {
  // Ё and ё lie outside the contiguous А-Я and а-я ranges of Windows-1251, so folding by one fixed
  // offset would miss the second item.
  StringList l = listOf({"Январь", "ёлка"});
  EXPECT_EQ(l.IndexOf("ЯНВАРЬ"), 0);
  EXPECT_EQ(l.IndexOf("ЁЛКА"), 1);
}

TEST(StringList, SetTextSplitsAtEveryKindOfLineBreak) {
  // A break ends a line rather than separating two: "a\r\n" is one line, and only a second break
  // adds an empty one. CR LF counts once, so "a\r\r\nb" reads as CR, then CR LF, and gives a, an
  // empty line and b.
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two breaks
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n\nx", {"", "", "x"}},
  };
  for (const Case& c : cases) {
    StringList l;
    // The old item must be gone afterwards, also when the new text is empty and adds nothing.
    l.Add("stale");
    l.SetText(c.text);
    EXPECT_EQ(items(l), c.lines) << c.text;
  }
}

TEST(StringList, TextEndsEveryLineWithCrLfAndReadsBack) {
  const StringList l = listOf({"one", "", "три"});
  EXPECT_EQ(l.Text(), "one\r\n\r\nтри\r\n");
  // The final line break is what lets the count survive: SetText takes it as the end of the last
  // line, not as the start of another.
  StringList back;
  back.SetText(l.Text());
  EXPECT_EQ(items(back), items(l));
  EXPECT_EQ(StringList().Text(), "");
}

TEST(StringList, SetCommaTextReadsItemsSeparatedByCommasAndBlanks) {
  // Blanks separate items too, but blanks around a comma belong to that comma, so "a , b" has two
  // items and "a, ,b" three. A comma with nothing after it still yields an empty last item. A
  // closing quote ends its item, so x in "\"q\"x" starts a new one; an unclosed quote runs to the
  // end, and a quote inside an unquoted item is plain text.
  struct Case {
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a b\tc", {"a", "b", "c"}},
      {"  a , b  ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"a, ", {"a", ""}},
      {",", {"", ""}},
      {"\"\"", {""}},
      {"\"a b\",\"c,d\"", {"a b", "c,d"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"open, rest", {"open, rest"}},
      {"\"q\"x", {"q", "x"}},
      {"x\"y", {"x\"y"}},
      {"Пн,Вт ,  Ср", {"Пн", "Вт", "Ср"}},
  };
  for (const Case& c : cases) {
    StringList l;
    l.Add("stale");
    l.SetCommaText(c.text);
    EXPECT_EQ(items(l), c.items) << c.text;
  }
}

TEST(StringList, CommaTextQuotesOnlyItemsThatNeedIt) {
  // A single empty item has to be written as two quotes, because empty text reads back as no items
  // at all. Blanks, tabs, commas and quotes also force quoting, and inner quotes are doubled.
  struct Case {
    std::vector<std::string> items;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{"a", "b"}, "a,b"},
      {{""}, "\"\""},
      {{"a b", "c,d", "e\"f", "g"}, "\"a b\",\"c,d\",\"e\"\"f\",g"},
      {{"tab\there"}, "\"tab\there\""},
      {{"Январь"}, "Январь"},
  };
  for (const Case& c : cases) EXPECT_EQ(listOf(c.items).CommaText(), c.text);
}

TEST(StringList, CommaTextRoundTripsEveryList) {
  // Unlike Text, this form must keep line breaks inside an item. The string holding a zero byte is
  // built with its length of 8, since a plain literal would stop after "nul".
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"", ""},
      {"a", "", "b"},
      {"", "a", ""},
      {"\"", "\"\"", "a\"b"},
      {" lead", "trail ", " "},
      {",", ",,", "a,b"},
      {"line\r\nbreak", std::string("nul\0byte", 8)},
      {"\"quoted\"", "Ёж, \"ёлка\""},
  };
  for (const auto& items0 : lists) {
    const StringList l = listOf(items0);
    StringList back;
    back.SetCommaText(l.CommaText());
    EXPECT_EQ(items(back), items0) << Cp1251ToUtf8(l.CommaText());
  }
}

TEST(StringList, NameValueLinesAreFoundWithoutRegardToCase) {
  // The first '=' splits a line, so "other=x=y" has the value "x=y". Of Key and KEY the earlier
  // line wins. Names gives "" for "plain" as well, yet looking up the empty name skips it and
  // finds "=empty name" at 4.
  StringList l = listOf({"plain", "Key=v1", "other=x=y", "KEY=v2", "=empty name", "Ключ=знач"});
  EXPECT_EQ(l.Names(0), "");
  EXPECT_EQ(l.ValueFromIndex(0), "");
  EXPECT_EQ(l.Names(2), "other");
  EXPECT_EQ(l.ValueFromIndex(2), "x=y");
  EXPECT_EQ(l.IndexOfName("key"), 1);
  EXPECT_EQ(l.Value("KEY"), "v1");
  EXPECT_EQ(l.Value("ключ"), "знач");
  EXPECT_EQ(l.Value("plain"), "");  // a line without '=' has no name
  EXPECT_EQ(l.IndexOfName("plain"), -1);
  EXPECT_EQ(l.IndexOfName(""), 4);
  EXPECT_EQ(l.Value("missing"), "");
}

TEST(StringList, SetValueReplacesInPlaceAppendsOrRemoves) {
  StringList l = listOf({"a=1", "b=2", "c=3"});
  l.SetData(1, 42);
  // The line is found without regard to case but rewritten with the caller's spelling, so b=2
  // becomes B=20, in place and with its data 42.
  l.SetValue("B", "20");
  EXPECT_EQ(items(l), (std::vector<std::string>{"a=1", "B=20", "c=3"}));
  EXPECT_EQ(l.Data(1), 42);
  l.SetValue("d", "4");
  EXPECT_EQ(items(l), (std::vector<std::string>{"a=1", "B=20", "c=3", "d=4"}));
  // An empty value removes the line instead of leaving "a="; for a name not in the list it adds
  // nothing.
  l.SetValue("a", "");
  EXPECT_EQ(items(l), (std::vector<std::string>{"B=20", "c=3", "d=4"}));
  l.SetValue("absent", "");
  EXPECT_EQ(l.Count(), 3u);
}

TEST(StringList, SortIsStableAndCaseInsensitive) {
  StringList l;
  const char* texts[] = {"b", "A", "a", "B", "я", "Я", "ab", "", "a"};
  // Each text's data is its original index, which makes stability visible: A, a, a were added as
  // 1, 2, 8 and must come out in that order.
  for (int i = 0; i < 9; ++i) l.Add(texts[i], i);
  l.Sort();
  EXPECT_EQ(items(l), (std::vector<std::string>{"", "A", "a", "a", "ab", "b", "B", "я", "Я"}));
  // Equal texts keep their order, and each text its data.
  const int64_t data[] = {7, 1, 2, 8, 6, 0, 3, 4, 5};
  for (size_t i = 0; i < l.Count(); ++i) EXPECT_EQ(l.Data(i), data[i]) << i;
}

}  // namespace
