// A blank with a long history against the exact text it is stored as: entries of one
// second, hours and days that follow one another, dates before 1900 and odd bytes in the
// entries' texts. The fixture was written by the blank itself; every byte of it is kept.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "lone_blank_test.h"
#include "support/clock.h"
#include "support/text.h"

namespace {
class BlankStoredTextTest : public LoneBlankTest {};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The history of a blank that was busy for some days, written out of order.
void FillLongHistory(tRMTBlank& blank) {
  tBlankHistory& history = blank.History();
  const TDateTime start = EncodeDateTime(2004, 2, 27, 22, 58, 30, 0);
  uint32_t seed = 20040227;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  // Calls over three days and a leap day, a few to a second, added in no particular order.
  for (int i = 0; i < 240; ++i) {
    const TDateTime at = start + double(next(3 * 86400)) / 86400;
    std::string number = std::to_string(4950000000ull + next(10000000));
    history.Add(i % 2 ? CallAttachedEntry(int(next(97)), number, i % 5 ? "" : "инфо")
                      : CallDetachedEntry(int(next(97)) - 1, number),
                at);
  }
  // One second: texts that differ in case only (Cyrillic and Latin), in both orders.
  const TDateTime second = EncodeDateTime(2004, 2, 29, 23, 59, 59, 0);
  for (const char* text : {"Принят", "ПРИНЯТ", "б", "А", "а", "Б", "x", "X", "ёлка", "Ёлка", "",
                           " ведущий пробел", "принят"})
    history.Add(text, second);
  // Midnight, a new month, a new year; a time that rounds up to the next second.
  history.Add("полночь", EncodeDateTime(2004, 3, 1, 0, 0, 0, 0));
  history.Add("конец года", EncodeDateTime(2004, 12, 31, 23, 59, 59, 0));
  history.Add("новый год", EncodeDateTime(2005, 1, 1, 0, 0, 0, 0));
  history.Add("почти секунда", EncodeDateTime(2005, 1, 1, 0, 0, 1, 999) + 0.0004 / 86400);
  // Before 30 December 1899 the time of day counts away from zero; the first and last years.
  history.Add("до эпохи", EncodeDateTime(1899, 12, 29, 23, 59, 59, 0));
  history.Add("до эпохи, утро", EncodeDateTime(1899, 12, 29, 0, 0, 1, 0));
  history.Add("эпоха", 0);
  history.Add("1812", EncodeDateTime(1812, 9, 7, 5, 30, 0, 0));
  history.Add("первый год", EncodeDateTime(1, 1, 1, 0, 0, 0, 0));
  history.Add("последний", EncodeDateTime(9999, 12, 31, 23, 59, 59, 0));
  // Odd bytes: control bytes become blanks; '=', '|', the unassigned 0x98, 0xFF and a
  // no-break space are kept as they are.
  const TDateTime odd = EncodeDateTime(2004, 2, 28, 12, 0, 0, 0);
  history.Add(std::string("таб\tнуль\0cr\rlf\n", 16), odd);
  history.Add("имя=значение|черта", odd);
  history.Add("\x98\xFF\xA0\x7F H.0=I0000", odd);
  history.Add("H2004022812", odd + 1.0 / 86400);
}

// The fixture beside this file; a failing comparison leaves the text it got in the working
// directory to be looked at.
const std::string kFixture = std::string(PT_BLANK_TEST_DATA) + "/long_history.txt";

void ExpectFixture(const std::string& text, const char* what) {
  const std::string expected = ReadFile(kFixture);
  EXPECT_FALSE(expected.empty()) << kFixture;
  if (text != expected) {
    std::ofstream(std::string("long_history.") + what + ".txt", std::ios::binary) << text;
    ADD_FAILURE() << what << ": the stored text differs from " << kFixture;
  }
}
}  // namespace

TEST_F(BlankStoredTextTest, ALongHistorySavesToTheFixture) {
  TestBlank blank = Make();
  blank.LoadFromText(
      "0=17\r\n1=4411\r\n2=20040227225830\r\n3=20040227230000\r\n50=20040301000500\r\n"
      "99.-1=5\r\n99.-10=12\r\n99.-11=13\r\n99.-12=20050101000000\r\n14=600\r\n");
  FillLongHistory(blank);
  std::string saved;
  blank.SaveToText(saved);
  ExpectFixture(saved, "saved");
}

TEST_F(BlankStoredTextTest, TheFixtureLoadsAndSavesToTheSameBytes) {
  TestBlank blank = Make();
  blank.LoadFromText(ReadFile(kFixture));
  EXPECT_EQ(blank.GetOrderNo(), 4411);
  TestBlank built = Make();
  FillLongHistory(built);
  EXPECT_EQ(blank.History().Lines(), built.History().Lines());
  std::string saved;
  blank.SaveToText(saved);
  ExpectFixture(saved, "resaved");
}
