// Blank history: sorted entries, the compact form, its place in the blank text, and
// stored histories that are damaged.
#include "blank/blank_history.h"

#include <gtest/gtest.h>

#include "blank/date_stamp.h"
#include "support/text.h"

namespace {
// Milliseconds are 0, because the stored form goes no finer than a second and a fraction would not
// survive a save.
TDateTime At(int y, int m, int d, int h, int n, int s) {
  return EncodeDateTime(y, m, d, h, n, s, 0);
}

// Texts are Windows-1251; failure messages show them as UTF-8.
std::string Utf8(const std::string& text) { return Cp1251ToUtf8(text); }
// The list overload lets expected and actual lines go through the same conversion before they are
// compared.
std::vector<std::string> Utf8(std::vector<std::string> lines) {
  for (auto& line : lines) line = Cp1251ToUtf8(line);
  return lines;
}

// Turns a history into lines such as "20050810143005 text", in the order in which the history
// keeps its entries, so one comparison checks times, texts and sorting together.
std::vector<std::string> Entries(const tBlankHistory& history) {
  std::vector<std::string> out;
  TDateTime t;
  std::string text;
  for (int i = 0; i < history.Count(); ++i) {
    history.Get(i, t, text);
    out.push_back(Cp1251ToUtf8(DateToStamp(t) + " " + text));
  }
  return out;
}
}  // namespace

// The fallback is -1 and not 0, because 0 is itself a real date: it is written as 18991230000000
// and must read back as 0.
TEST(DateStamp, WritesAndReadsFourteenDigits) {
  EXPECT_EQ(DateToStamp(EncodeDateTime(2005, 8, 10, 14, 30, 5, 400)), "20050810143005");
  EXPECT_EQ(DateToStamp(0), "18991230000000");
  EXPECT_EQ(StampToDate("18991230000000", -1), 0);
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"20050810143005", At(2005, 8, 10, 14, 30, 5)},
      {"  20050810143005  ", At(2005, 8, 10, 14, 30, 5)},
      {"2005081014", -1},  // minute and second parts empty
      {"", -1},
      {"20051310143005", -1},  // month 13
      {"20050229000000", -1},  // no 29 February in 2005
      {"20050810243005", -1},  // hour 24
      {"2005o810143005", -1},
  };
  // Blanks around the digits are accepted, but an absent part, a letter or a day that is not in
  // the calendar gives the fallback.
  for (const Case& c : cases) EXPECT_EQ(StampToDate(c.text, -1), c.expected) << c.text;
  // Before 30 December 1899 the time of day still reads back as written.
  EXPECT_EQ(DateToStamp(StampToDate("12111111111111", -1)), "12111111111111");
  // The compact form splits a time between two lines: the hour line holds 11 November 1211, 11
  // hours, and the entry 11 minutes 11 seconds. Import joins them and export splits them again,
  // and both must agree for dates before the zero day too.
  tBlankHistory old;
  old.ImportCompact({"H1211111111", "I1111x"});
  EXPECT_EQ(old.ExportCompact(), (std::vector<std::string>{"H1211111111", "I1111x"}));
}

// The entries are added out of order. Time decides first, so the one of second 04 leads, and the
// text decides only between the two of second 05.
TEST(BlankHistory, EntriesOfOneSecondAreSortedByText) {
  tBlankHistory history;
  history.Add("б", At(2005, 8, 10, 14, 30, 5));
  history.Add("А", At(2005, 8, 10, 14, 30, 5));
  history.Add("ранее", At(2005, 8, 10, 14, 30, 4));
  EXPECT_EQ(Entries(history),
            Utf8({"20050810143004 ранее", "20050810143005 А", "20050810143005 б"}));
  // Both variables start with other values, to show that a failed Get resets them. Index 3 is the
  // first one past the three entries.
  TDateTime t = 1;
  std::string text = "x";
  EXPECT_FALSE(history.Get(3, t, text));
  EXPECT_EQ(t, 0);
  EXPECT_EQ(text, "");
}

// H.Count gives the number of stored lines, not of entries: two entries in two different hours
// take two hour lines and two entry lines, so it is 4. The time 14:30:05 is split into H2005081014
// and I3005.
TEST(BlankHistory, TwoEntriesMakeTheFiveStoredLines) {
  tBlankHistory history;
  history.Add("Создан оператором 12", At(2005, 8, 10, 14, 30, 5));
  history.Add("Архивирован", At(2005, 8, 10, 15, 2, 0));
  EXPECT_EQ(Utf8(HistoryToText("", &history)),
            Utf8("H.Count=4\r\nH.0=H2005081014\r\nH.1=I3005Создан оператором 12\r\n"
                 "H.2=H2005081015\r\nH.3=I0200Архивирован\r\n"));
}

// An hour line is written when the date or the hour differs from the entry before. "b" shares the
// line of "a", while "d" needs its own although its hour is 15 like that of "c". Four entries thus
// make seven lines.
TEST(BlankHistory, HourLinesStartEachNewHour) {
  tBlankHistory history;
  history.Add("a", At(2005, 8, 10, 14, 0, 0));
  history.Add("b", At(2005, 8, 10, 14, 59, 59));
  history.Add("c", At(2005, 8, 10, 15, 0, 0));
  history.Add("d", At(2005, 8, 11, 15, 0, 0));  // same hour, next day
  EXPECT_EQ(history.ExportCompact(),
            (std::vector<std::string>{"H2005081014", "I0000a", "I5959b", "H2005081015", "I0000c",
                                      "H2005081115", "I0000d"}));
  tBlankHistory back;
  back.ImportCompact(history.ExportCompact());
  EXPECT_EQ(Entries(back), Entries(history));
}

// A save writes each control byte of an entry as a blank. Read back, the entries keep that
// form, and their order is the order of what was saved: here a NUL sorts "b" before "c",
// and as blanks "c" comes first.
TEST(BlankHistory, ControlBytesOfAStoredEntryLoadAsTheSaveWritesThem) {
  using namespace std::string_literals;
  // The s suffix keeps the whole literal. Built from a plain pointer, the string would end at the
  // first zero byte. "x", two control bytes, two blanks and "c" load as x with four blanks before
  // c.
  const std::string stored =
      "H.Count=3\r\nH.0=H2005081014\r\nH.1=I3005x\0\0b\r\nH.2=I3005x\x01\x05  c\r\n"s;
  tBlankHistory history;
  HistoryFromText(stored, &history);
  EXPECT_EQ(Entries(history), (std::vector<std::string>{"20050810143005 x    c", "20050810143005 x  b"}));
  // Saving, loading and saving again must give the same bytes; an order or a character that
  // changed on loading would show here.
  const std::string saved = HistoryToText("", &history);
  tBlankHistory again;
  HistoryFromText(saved, &again);
  EXPECT_EQ(HistoryToText("", &again), saved);
}

// An empty history and a null one are treated alike: even the old H.Count=7 stays as it is.
TEST(BlankHistory, AnEmptyHistoryLeavesTheTextAlone) {
  tBlankHistory empty;
  const std::string text = "1=5\r\nH.Count=7\r\n";
  EXPECT_EQ(HistoryToText(text, &empty), text);
  EXPECT_EQ(HistoryToText(text, nullptr), text);
  // A present name gets its new value in place; new names are appended.
  tBlankHistory one;
  // H.Count goes from 7 to 2 where it stands, after the line "1=5", and the two H lines follow at
  // the end.
  one.Add("x", At(2005, 8, 10, 14, 0, 0));
  EXPECT_EQ(HistoryToText(text, &one), "1=5\r\nH.Count=2\r\nH.0=H2005081014\r\nH.1=I0000x\r\n");
}

TEST(BlankHistory, ReadsWhatAStoredTextHolds) {
  // The name is shown when a case fails, and the entries are listed in sorted order. Minutes and
  // seconds are added to the hour and not checked against 59: after hour 14, I9999 is 99 minutes
  // and 99 seconds, which makes 15:40:39. The minute may be signed or hex, so I-100 gives 13:59:00
  // and I$A00 gives 14:10:00. Entries with no readable hour line before them count from 30
  // December 1899.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"count larger than the lines", "H.Count=2\r\nH.0=H2005081014\r\n", {}},
      {"entry after an absent name",
       "H.Count=3\r\nH.0=H2005081014\r\nH.2=I0102x\r\n",
       {"20050810140102 x"}},
      {"minutes and seconds up to 99",
       "H.Count=2\r\nH.0=H2005081014\r\nH.1=I9999x\r\n",
       {"20050810154039 x"}},
      {"names in any case, lone CR",
       "h.count=2\rh.0=H2005081014\rH.1=I0000y\r",
       {"20050810140000 y"}},
      {"entry before any hour line", "H.Count=1\r\nH.0=I0001z\r\n", {"18991230000001 z"}},
      {"unreadable lines skipped",
       "H.Count=5\r\nH.0=H20050810xx\r\nH.1=Ixx00a\r\nH.2=Q\r\nH.3=\r\nH.4=I0000b\r\n",
       {"18991230000000 b"}},
      {"leading zero is another name",
       "H.Count=2\r\nH.00=H2005081014\r\nH.1=I0000c\r\n",
       {"18991230000000 c"}},
      {"count not a number", "H.Count=lots\r\nH.0=I0000d\r\n", {}},
      {"huge count",
       "H.Count=2147483647\r\nH.0=H2005081014\r\nH.1=I0000e\r\n",
       {"20050810140000 e"}},
      {"no line ends, no equals sign", "garbage without structure", {}},
      {"lines out of index order",
       "H.Count=4\r\nH.3=I0000c\r\nH.0=H2005081014\r\nH.2=H2005081015\r\nH.1=I0000b\r\n",
       {"20050810140000 b", "20050810150000 c"}},
      {"a repeated name: its first line wins",
       "H.Count=2\r\nH.1=I0000first\r\nH.0=H2005081014\r\nh.1=I0000second\r\n",
       {"20050810140000 first"}},
      {"entries out of time order are sorted",
       "H.Count=5\r\nH.0=H2005081015\r\nH.1=I0000b\r\nH.2=H2005081014\r\nH.3=I5959a\r\n"
       "H.4=I5959A\r\n",
       {"20050810145959 a", "20050810145959 A", "20050810150000 b"}},
      {"a carry into the next hour, a signed and a hex minute",
       "H.Count=4\r\nH.0=H2005081014\r\nH.1=I6000x\r\nH.2=I-100y\r\nH.3=I$A00z\r\n",
       {"20050810135900 y", "20050810141000 z", "20050810150000 x"}},
  };
  for (const Case& c : cases) {
    tBlankHistory history;
    // The old entry must be gone in every case, also where the text yields no entries: loading
    // replaces the history and does not add to it.
    history.Add("old", At(2001, 1, 1, 0, 0, 0));
    HistoryFromText(c.text, &history);
    // In the case with "a" and "A" at the same second, "a" is expected first. The order is
    // therefore not that of byte values, where A is 65 and a is 97.
    EXPECT_EQ(Entries(history), Utf8(c.entries)) << c.name;
  }
}

TEST(BlankHistory, AnHourLineThatNamesNoRealHourEndsTheLoad) {
  // These lines have digits in every place but name month 13, hour 25 and 30 February, and they
  // throw. An hour line with letters in it, as in the table above, is merely skipped.
  for (const char* line : {"H2005131014", "H2005081025", "H2005023010"}) {
    tBlankHistory history;
    EXPECT_THROW(
        HistoryFromText(std::string("H.Count=2\r\nH.0=") + line + "\r\nH.1=I0000x\r\n", &history),
        HistoryError)
        << line;
  }
}

// The information part is left out when it is empty, while the number's label stays even with
// nothing after it. A channel of -1 is written as it is.
TEST(BlankHistory, CallEntryTexts) {
  EXPECT_EQ(Utf8(CallAttachedEntry(12, "4951234567", "")),
            Utf8("Присоединен вызов [Канал=12,АОН=4951234567]"));
  EXPECT_EQ(Utf8(CallAttachedEntry(3, "", "инфо")),
            Utf8("Присоединен вызов [Канал=3,АОН=,Инф.=инфо]"));
  EXPECT_EQ(Utf8(CallDetachedEntry(-1, "7")), Utf8("Отсоединен вызов [Канал=-1,АОН=7]"));
}
