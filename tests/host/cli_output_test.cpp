// pt-host's output pieces: JSON texts escaped so that any module text leaves a readable
// document, and amounts of money shown exactly.
#include <gtest/gtest.h>

#include <string>

#include "cli/json.h"
#include "cli/tariff_summary.h"

TEST(CliOutput, JsonTextsAreEscapedAndComeFromWindows1251) {
  const struct {
    Json value;
    std::string dump;
  } cases[] = {
      {Json("a\"b\\c"), R"("a\"b\\c")"},
      {Json(std::string("line\r\nnext\ttab\x01\x1F", 17)), R"("line\r\nnext\ttab\u0001\u001F\u0000")"},
      {Json::FromCp1251("Архив"), "\"\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2\""},
      // A byte that is no UTF-8 (a Windows-1251 text passed as it is) cannot break the document.
      {Json(std::string("\xC0\xFF", 2)), R"("\uFFFD\uFFFD")"},
      {Json(int64_t(-5000000000)), "-5000000000"},
      {Json(), "null"},
      {Json::Object().Add("a", true).Add("b", Json::Array().Push(1).Push("x")), R"({"a":true,"b":[1,"x"]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.Dump(), c.dump);
}

TEST(CliOutput, MoneyIsShownExactlyWithTwoOrFourDecimals) {
  const struct {
    int64_t tenThousandths;
    const char* text;
  } cases[] = {{5000000, "500.00"}, {300000, "30.00"}, {125, "0.0125"},       {-125, "-0.0125"},
               {-300000, "-30.00"}, {0, "0.00"},        {INT64_MIN, "-922337203685477.5808"}};
  for (const auto& c : cases) EXPECT_EQ(MoneyText(c.tenThousandths), c.text);
}
