// Template fields of the base blank: texts with their default formats, typed values, the
// history listing, the help text and the default template.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "boundary/field_value.h"
#include "module_state.h"
#include "support/clock.h"
#include "support/text.h"
#include "test_blank.h"

namespace {
// A value record with room for 16 bytes; 0x7F marks a record nobody wrote.
struct Record {
  // The record starts with one type byte, then two bytes that hold the room before the call and
  // the value's size after it, then the value from byte 3; 3 + 16 gives the 19 bytes. The 0xEE
  // filling makes a write past the expected end visible.
  Record() {
    bytes.fill(0xEE);
    bytes[0] = 0x7F;
    const uint16_t room = 16;
    std::memcpy(&bytes[1], &room, 2);
  }
  uint8_t Type() const { return bytes[0]; }
  uint16_t Size() const { return tPTFieldValue(const_cast<uint8_t*>(bytes.data()), 19).Size(); }
  // The value begins at the odd offset 3, so it is copied out rather than read through an int32_t
  // pointer.
  int32_t Int() const {
    int32_t v;
    std::memcpy(&v, &bytes[3], 4);
    return v;
  }
  std::array<uint8_t, 19> bytes;
};

// Members are built in the order they stand, so the clock is already fixed at 10.08.2005 14:30:05
// when the blank is made. The blank gets zero handles and so answers without a host.
class BlankTemplatesTest : public ::testing::Test {
 protected:
  // The text goes in as "old", so an empty answer proves that the evaluation cleared it and did
  // not merely leave it alone. The answer comes back in the Windows-1251 code page and is
  // converted before it is compared.
  std::string Eval(const std::string& name, Record& record, const std::string& format = {}) {
    tPTFieldValue value(record.bytes.data(), record.bytes.size());
    std::string text = "old";
    blank.EvaluateField(0, name, text, &value, format);
    return Cp1251ToUtf8(text);
  }

  ScopedClock clock{EncodeDateTime(2005, 8, 10, 14, 30, 5, 0)};
  TestBlankClass blankClass;
  TestBlank blank{blankClass, 0, 0, 1};
  ModuleState moduleState;
};
}  // namespace

TEST_F(BlankTemplatesTest, FieldsWithTheirDefaultFormatsAndTypedValues) {
  // Times are stored as year, month, day, hour, minute and second run together. The duration is in
  // seconds: 3725 = 1 * 3600 + 2 * 60 + 5, which the format with hours, minutes and seconds below
  // turns into 1:02:05.
  blank.LoadFromText("1=4411\r\n2=20050810143005\r\n3=20050810150000\r\n14=3725\r\n99.-1=5\r\n");
  struct Case {
    const char* name;
    const char* format;
    std::string text;
    uint8_t type;
    uint16_t size;
  } cases[] = {
      {"NORDER", "", "4411", fvInt32, 4},
      {"Norder", "", "4411", fvInt32, 4},
      {"norder", "%5d", " 4411", fvInt32, 4},
      {"PAYMTYPE", "", Cp1251ToUtf8("Тестовый"), fvText, 8},
      {"NOW", "", "10.08.2005 14:30", fvDateTime, 8},
      {"ORDERTIME", "", "10.08.2005 14:30", fvDateTime, 8},
      {"PROCTIME", "HH:NN", "15:00", fvDateTime, 8},
      {"CLOSETIME", "", "", fvText, 0},  // 0: no close time yet
      {"ZAKDUR", "", "3725", fvInt32, 4},
      {"ZAKDUR", "%1:d:%2:.2d:%3:.2d", "1:02:05", fvInt32, 4},
      {"STATUS", "", Cp1251ToUtf8("Архивирован"), fvText, 11},
      {"CUROPER", "", "", fvText, 0},  // no host: the operator is -1
      {"FIRSTOPER", "", "", fvText, 0},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so that a type or size left by the case before cannot satisfy
    // the checks.
    Record record;
    EXPECT_EQ(Eval(c.name, record, c.format), c.text) << c.name;
    EXPECT_EQ(record.Type(), c.type) << c.name;
    EXPECT_EQ(record.Size(), c.size) << c.name;
  }
  Record number;
  Eval("NORDER", number);
  EXPECT_EQ(number.Int(), 4411);
}

TEST_F(BlankTemplatesTest, EmptyValuesAndUnknownFields) {
  // Each of these has a stored value that still counts as empty: the date 30.12.1899 00:00:00, the
  // duration -1 and the status 3. An empty value is written to the record as text of size 0,
  // unlike an unknown field, which leaves the record as it was.
  blank.LoadFromText("2=18991230000000\r\n14=-1\r\n99.-1=3\r\n");
  for (const char* name : {"ORDERTIME", "ZAKDUR", "STATUS"}) {
    Record record;
    EXPECT_EQ(Eval(name, record), "") << name;
    EXPECT_EQ(record.Type(), fvText) << name;
    EXPECT_EQ(record.Size(), 0) << name;
  }
  Record untouched;
  EXPECT_EQ(Eval("NOSUCH", untouched), "");
  EXPECT_EQ(untouched.Type(), 0x7F);
  EXPECT_EQ(untouched.Size(), 16);
  // A value longer than the record's room is cut to the room.
  Record small;
  // Only the low byte of the room changes; the high byte is already 0, so the room becomes 3. The
  // eight-byte type name then fills bytes 3 to 5, and byte 6 must keep its filling.
  small.bytes[1] = 3;
  Eval("PAYMTYPE", small);
  EXPECT_EQ(small.Size(), 3);
  EXPECT_EQ(small.bytes[6], 0xEE);
}

TEST_F(BlankTemplatesTest, HistoryListsDaysAndEntriesWithoutATypedValue) {
  // Two entries fall on 10 August and one on 11 August, so the listing must print the first day's
  // heading once and start a second heading for the last entry.
  blank.History().Add("Создан оператором 12", EncodeDateTime(2005, 8, 10, 14, 30, 5, 0));
  blank.History().Add("Архивирован", EncodeDateTime(2005, 8, 10, 15, 2, 0, 0));
  blank.History().Add("Взят оператором 14", EncodeDateTime(2005, 8, 11, 9, 0, 1, 0));
  Record record;
  EXPECT_EQ(Eval("HISTORY", record), Cp1251ToUtf8("10 Август 2005\r\n"
                                                  "  14:30:05 Создан оператором 12\r\n"
                                                  "  15:02:00 Архивирован\r\n"
                                                  "11 Август 2005\r\n"
                                                  "  09:00:01 Взят оператором 14\r\n"));
  EXPECT_EQ(record.Type(), 0x7F);
  tBlankHistory empty;
  blank.History() = empty;
  EXPECT_EQ(Eval("HISTORY", record), "");
}

TEST_F(BlankTemplatesTest, HelpTextDefaultTemplateAndTemplateIds) {
  const std::string help = blankClass.GetFieldsHelp(0);
  // 27 bytes make up the first line: 13 for the name padded to its column, 12 for the Russian text
  // at one byte a letter, and 2 for the line break.
  EXPECT_EQ(help.substr(0, 27), "%NORDER      Номер заказа\r\n");
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 10);  // eleven lines
  // The duration field can be evaluated, yet the help text does not list it.
  EXPECT_EQ(help.find("ZAKDUR"), std::string::npos);
  const std::string last = "%HISTORY     История исполнения заказа";
  EXPECT_EQ(help.substr(help.size() - last.size()), last);  // no line break after the last
  std::string text;
  blank.GetDefaultTemplate(text);
  EXPECT_EQ(Cp1251ToUtf8(text),
            Cp1251ToUtf8("  Заказ № {\\Norder   }  от {\\OrderTime,\"DD.MM.YYYY HH:NN\"}\r\n\r\n"
                         "  История: \r\n          {\\History" +
                         std::string(38, ' ') + "}"));
  // The count goes in as the room in the array and comes back as the number of ids the class has,
  // here 2 in and 1 out.
  int32_t ids[2] = {0, 0};
  int32_t count = 2;
  EXPECT_TRUE(blankClass.GetTemplateIds(ids, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ids[0], 10900);
  // Without room the call fails but still answers the count needed. The next call passes that
  // count of 1 with no array, and fails for the missing array alone.
  count = 0;
  EXPECT_FALSE(blankClass.GetTemplateIds(ids, count));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(blankClass.GetTemplateIds(nullptr, count));
}
