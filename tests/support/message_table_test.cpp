// Tests of the message table: which entries hold built-in texts, blanks kept, 1-based
// access, and the shared table that the translator changes.
#include "support/message_table.h"

#include <gtest/gtest.h>

#include "support/text.h"

namespace {

// The tests work first on tables of their own, whose changes end with them, and then on the shared
// table behind MessageText, SetMessageText and Messages. The shared one outlives its test, so that
// test resets it and other readers get the built-in texts again.
TEST(MessageTable, ListedEntriesHoldTextsAndTheRestAreEmpty) {
  const MessageTable table;
  for (int k = MessageTable::kFirst; k <= MessageTable::kLast; ++k) {
    // The lower end of the first range comes from the loop, which starts at kFirst.
    const bool listed = k <= 14 || (k >= 50 && k <= 94) || k == 100;
    EXPECT_EQ(!table.Text(k).empty(), listed) << "entry " << k;
    EXPECT_EQ(table.Text(k), MessageTable::BuiltInText(k)) << "entry " << k;
  }
}

TEST(MessageTable, BuiltInTextsKeepTheirBlanksAndBytes) {
  struct Case {
    int entry;
    const char* text;
  };
  const Case cases[] = {
      {1, "Кредит"},
      {3, " Стоим.заказа: "},
      {4, " Макс.длит.: "},
      {6, "%4d:%2.2dс."},
      {7, "  Разговор "},
      {14, "Обычный,Парольный,Служебный,Государ.,Вне_очереди"},
      {50, "ВНИМАНИЕ !"},
      {53, "Подтвердите .."},
      {56, "OK"},
      {58, "&Справка"},
      {66, "Да для всех"},
      {94, "Неизвестная ошибка тарификации! Индекс базы %d. Код: %d(0x%x)"},
      {100, "Конференц-связь"},
  };
  const MessageTable table;
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(table.Text(c.entry)), Cp1251ToUtf8(c.text)) << "entry " << c.entry;
  // One byte per character: the literals are Windows-1251, not UTF-8.
  EXPECT_EQ(table.Text(54).size(), 2u);
}

TEST(MessageTable, NumbersOutsideTheTableReadEmptyAndAreNotWritten) {
  MessageTable table;
  // 0 and 101 lie just outside the two ends. A write there is dropped silently and a read gives an
  // empty text, while 1 and 100 can be changed.
  for (int k : {-1, 0, 101}) {
    table.SetText(k, "x");
    EXPECT_EQ(table.Text(k), "") << k;
  }
  table.SetText(100, "last");
  table.SetText(1, "first");
  EXPECT_EQ(table.Text(100), "last");
  EXPECT_EQ(table.Text(1), "first");
  EXPECT_EQ(table.Text(2), MessageTable::BuiltInText(2));
  table.Reset();
  EXPECT_EQ(table.Text(1), "Кредит");
}

TEST(MessageTable, SharedTableIsSeenByEveryReader) {
  // The reference is taken before the change and must show the new text, so an entry has to be
  // changed in place.
  const std::string& held = MessageText(54);
  SetMessageText(54, "Ага");
  EXPECT_EQ(held, "Ага");
  EXPECT_EQ(Messages().Text(54), "Ага");
  Messages().Reset();
  EXPECT_EQ(MessageText(54), "Да");
}

}  // namespace
