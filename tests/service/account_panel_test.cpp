// The account panel: each placeholder's value and default format, the placeholder syntax,
// rendering with its stored NAME=value lines, rebuilding from those lines, and the text a
// window shows of it.
#include "service/account_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "resources/module_resources.h"
#include "support/format.h"
#include "support/text.h"

namespace {

// Both sides of a comparison are converted, so equality is unaffected and a failure prints
// readable UTF-8 instead of raw CP1251 bytes.
std::string U(const std::string& text) { return Cp1251ToUtf8(text); }

// Copied into a vector so that one comparison checks the count, the order and the text of the
// lines together, and a failure prints them all.
std::vector<std::string> Lines(const StringList& list) { return {list.begin(), list.end()}; }

// A view-only debit account of 123.45 roubles whose last service, an automatic one paid
// with 2.50 dollars, was a day ago.
class AccountPanelTest : public ::testing::Test {
 protected:
  // data points at record and currencies instead of holding copies. A test that changes record
  // changes what data shows; a test that copies data still shares the record until it repoints
  // account.
  AccountPanelTest() {
    currencies.Add("РУБЛЬ", 810);
    currencies.Add("ДОЛЛАР США", 840);
    // Money is in ten-thousandths: 1234500 / 10000 = 123.45, and the 25000 of the last payment is
    // 2.50.
    record.balance = 1234500;
    record.currencyId = 810;
    record.accountType = 0;
    record.lastServiceKnown = 1;
    record.lastServiceKind = 11;
    // TDateTime counts days, so one less is 14.03.2024 12:00, the moment the LASTSERV_TIME cases
    // expect.
    record.lastServiceTime = now - 1;
    record.lastPaymentAmount = 25000;
    record.lastPaymentCurrencyId = 840;
    data.accessLevel = 1;
    data.account = &record;
    data.currencies = &currencies;
    data.accountCurrId = 810;
    data.now = now;
  }

  // A fixed moment, because the age of the last service is measured from it; with the real clock
  // the dates and the age limit below would drift.
  const TDateTime now = EncodeDateTime(2024, 3, 15, 12, 0, 0, 0);
  StringList currencies;
  tTarAccountRequest record{};
  tAccountPanelData data;
};

// Runs the module's real template through a render and then a rebuild. Rendering returns the panel
// and fills values on the way; the rebuild gets only the template and those lines, with no account
// data, and has to give the same text.
TEST_F(AccountPanelTest, EmbeddedTemplateShowsTheAccountOnItsFirstLine) {
  const auto embedded = FindModuleResource("TEMPLATE_HTML_1024", "PT_SERVICEEX_NFO");
  ASSERT_TRUE(embedded);
  StringList values;
  const std::string panel = RenderAccountPanel(*embedded, data, values);

  // The three decimals come from the template's own format 0.000; the field's default would give
  // 123.45. The currency is listed as РУБЛЬ and is shown in lower case.
  EXPECT_NE(panel.find("<b>ПРОСМОТР</b> Тип:ДЕБЕТ На счете:123.450(рубль)<br>\r\n"),
            std::string::npos)
      << U(panel);
  // The blank fills only the first line's placeholders; the others render empty.
  EXPECT_NE(panel.find("Счет №: Группа:<br>\r\n"), std::string::npos) << U(panel);
  // An empty placeholder takes nothing but itself away: the commas, spaces and labels around it
  // stay in a plain rendering.
  EXPECT_NE(panel.find(",  д. кв.<br>"), std::string::npos) << U(panel);
  EXPECT_EQ(panel.find('%'), std::string::npos) << U(panel);
  // Placeholders that render empty, such as the account number and the group, leave no stored
  // line.
  EXPECT_EQ(Lines(values),
            (std::vector<std::string>{"ACCOUNT_STATUS=ПРОСМОТР", "ACCOUNT_TYPE=ДЕБЕТ",
                                      "ACCOUNT_SUMM=123.450", "ACCOUNT_CURRENCY=рубль"}));
  // A blank opened without the tariff subsystem shows the same text from those lines.
  EXPECT_EQ(U(RebuildAccountPanel(*embedded, values)), U(panel));
}

// Each row calls GetAccountField directly, without a template, so that a value and its format are
// checked apart from the placeholder syntax.
TEST_F(AccountPanelTest, FieldValuesByNameAndFormat) {
  using Change = std::function<void(tAccountPanelData&, tTarAccountRequest&)>;
  const Change none = [](tAccountPanelData&, tTarAccountRequest&) {};
  struct Case {
    const char* name;
    const char* format;
    Change change;
    const char* expected;
  };
  const Case cases[] = {
      {"ACCOUNT_STATUS", "", none, "ПРОСМОТР"},
      {"account_status", "[%s]", none, "[ПРОСМОТР]"},
      {"ACCOUNT_STATUS", "", [](auto& d, auto&) { d.accessLevel = 2; }, "АКТИВЕН"},
      {"ACCOUNT_STATUS", "", [](auto& d, auto&) { d.accessLevel = 0; }, ""},
      {"ACCOUNT_STATUS", "", [](auto& d, auto&) { d.accessLevel = 3; }, ""},
      {"Account_Type", "", none, "ДЕБЕТ"},
      {"ACCOUNT_TYPE", "<%s>", [](auto&, auto& r) { r.accountType = 1; }, "<КРЕДИТ>"},
      {"ACCOUNT_TYPE", "", [](auto&, auto& r) { r.accountType = 2; }, "БЕЗЛИМИТ"},
      // An unknown type ignores the format.
      {"ACCOUNT_TYPE", "<%s>", [](auto&, auto& r) { r.accountType = 7; }, "\?\?\?( 7)"},
      {"ACCOUNT_TYPE", "", [](auto&, auto& r) { r.accountType = -12; }, "\?\?\?(-12)"},
      {"ACCOUNT_SUMM", "", none, "123.45"},
      {"ACCOUNT_SUMM", "0.000", [](auto&, auto& r) { r.balance = -1234500; }, "-123.450"},
      {"ACCOUNT_SUMM", "0.0000", [](auto&, auto& r) { r.balance = 1; }, "0.0001"},
      {"ACCOUNT_SUMM", "0.0000", [](auto&, auto& r) { r.balance = 999999999999999; },
       "99999999999.9999"},
      {"ACCOUNT_CURRENCY", "", none, "рубль"},
      {"ACCOUNT_CURRENCY", "%1:d %0:s", none, "810 рубль"},
      {"ACCOUNT_CURRENCY", "", [](auto& d, auto&) { d.accountCurrId = 978; }, ""},
      // Without a currency list the blank's own name stands.
      {"ACCOUNT_CURRENCY", "",
       [](auto& d, auto&) {
         // The blank's own name is a fallback for a null or empty list. While the list has entries
         // it is not used, even for an id the list lacks, so the list has to go for this row to
         // show it.
         d.currencies = nullptr;
         d.accountCurrName = "евро";
       },
       "евро"},
      // The currency is the blank's, not the record's: it shows without access as well.
      {"ACCOUNT_CURRENCY", "", [](auto& d, auto&) { d.accessLevel = 0; }, "рубль"},
      {"LASTSERV_TIME", "", none, "14.03.2024 в 12:00"},
      {"LASTSERV_TIME", "YYYY", none, "2024"},
      {"LASTSERV_TYPE", "", none, "автоматике"},
      {"LASTSERV_TYPE", "%0:s/%2:d", none, "автоматика/11"},
      {"LASTSERV_TYPE", "", [](auto&, auto& r) { r.lastServiceKind = 12; }, "заказу"},
      {"LASTSERV_TYPE", "%s", [](auto&, auto& r) { r.lastServiceKind = 12; }, "заказа"},
      {"LASTSERV_TYPE", "", [](auto&, auto& r) { r.lastServiceKind = 13; }, ""},
      {"LASTSERV_PAY", "", none, "2.50"},
      {"LASTSERV_CURR", "", none, "доллар сша"},
      {"LASTSERV_CURR", "%s(%d)", [](auto&, auto& r) { r.lastPaymentCurrencyId = 5; }, "(5)"},
      {"ACCOUNT_ID", "", none, ""},
      {"", "", none, ""},
  };
  // Every row starts from fresh copies, so a change made by one row cannot reach the next.
  for (const Case& c : cases) {
    tAccountPanelData d = data;
    tTarAccountRequest r = record;
    // The copied data still points at the fixture's record. Without this line a change to r would
    // not be seen.
    d.account = &r;
    c.change(d, r);
    EXPECT_EQ(U(GetAccountField(c.name, c.format, d)), U(c.expected))
        << c.name << " [" << U(c.format) << "]";
  }
}

// Status and currency are not in the list of names because they come from the panel data itself,
// not from the account record. Either condition alone, no access or no record, has to empty the
// rest.
TEST_F(AccountPanelTest, WithoutTheRecordEveryValueFromItIsEmpty) {
  tAccountPanelData noAccess = data;
  noAccess.accessLevel = 0;  // the record is not to be read, even when handed over
  tAccountPanelData noRecord = data;
  noRecord.account = nullptr;
  for (const tAccountPanelData& d : {noAccess, noRecord})
    for (const char* name : {"ACCOUNT_TYPE", "ACCOUNT_SUMM", "LASTSERV_TIME", "LASTSERV_TYPE",
                             "LASTSERV_PAY", "LASTSERV_CURR"})
      EXPECT_EQ(GetAccountField(name, "", d), "") << name << " access " << int(d.accessLevel);
}

// The four last-service fields share one rule: when the service is unknown or too old, each shows
// "---" in place of its own value. The limit lies between 3649.5 days, which still shows a date,
// and 3650 days, which does not.
TEST_F(AccountPanelTest, UnknownOrOldLastServiceShowsThreeHyphens) {
  using Change = std::function<void(tTarAccountRequest&)>;
  // The not-a-number time needs its own row: NaN makes every ordered comparison false, so an age
  // check written as "too old if age >= limit" would let it through as recent.
  const std::pair<const char*, Change> cases[] = {
      {"never (time 0)", [](auto& r) { r.lastServiceTime = 0; }},
      {"not known", [](auto& r) { r.lastServiceKnown = 0; }},
      {"3650 days ago", [this](auto& r) { r.lastServiceTime = now - 3650; }},
      {"time not a number", [](auto& r) { r.lastServiceTime = std::nan(""); }},
  };
  for (const auto& [what, change] : cases) {
    tTarAccountRequest r = record;
    change(r);
    tAccountPanelData d = data;
    d.account = &r;
    for (const char* name : {"LASTSERV_TIME", "LASTSERV_TYPE", "LASTSERV_PAY", "LASTSERV_CURR"})
      EXPECT_EQ(GetAccountField(name, "%s", d), "---") << what << ": " << name;
  }
  // Changes the shared record, which data already points at, so no copy is needed. 3650 days
  // before 15.03.2024 12:00 is 18.03.2014 12:00, and half a day later is 19.03.2014 00:00.
  record.lastServiceTime = now - 3649.5;
  EXPECT_EQ(U(GetAccountField("LASTSERV_TIME", "", data)), U("19.03.2014 в 00:00"));
}

// The same mismatch has two outcomes: GetAccountField throws, while RenderAccountPanel catches it,
// renders that placeholder empty and carries on with the rest of the template.
TEST_F(AccountPanelTest, FormatThatDoesNotFitRaisesAndRendersEmptyWithoutALine) {
  EXPECT_THROW(GetAccountField("ACCOUNT_STATUS", "%d", data), FormatError);
  StringList values;
  // A leftover line, to show that rendering replaces the list's contents and does not add to them.
  values.Add("OLD=value");
  // "%d" does not fit the status text, and "%2:s" asks for an argument the currency does not have
  // (it has 0, the name, and 1, the id). Both vanish and leave A, B and C; the type has no format
  // and renders.
  EXPECT_EQ(U(RenderAccountPanel("A%Account_Status[%d]B%Account_Currency[%2:s]C%Account_Type", data,
                                 values)),
            U("ABCДЕБЕТ"));
  EXPECT_EQ(Lines(values), (std::vector<std::string>{"ACCOUNT_TYPE=ДЕБЕТ"}));
}

TEST_F(AccountPanelTest, PlaceholderSyntax) {
  // In plain text each stray "%" is dropped, so "100%%" gives "100". Inside a format "%%" is the
  // formatter's escape and gives one "%", which is why the unclosed format ends in a literal
  // "%Account_Type". "%Account_Status2" is a different, unknown name, since digits belong to the
  // name, and renders empty. A space before "[" ends the placeholder, so the brackets stay as
  // text.
  const std::pair<const char*, const char*> cases[] = {
      // A "%" that starts no placeholder disappears.
      {"скидка 50% от суммы", "скидка 50 от суммы"},
      {"100%%, %1, %_x, %Счет, конец%", "100, 1, _x, Счет, конец"},
      // The name runs over Latin letters, digits and "_" only.
      {"<%Account_Status>-%Account_Status2", "<ПРОСМОТР>-"},
      // The format starts right after the name; an empty one is the default.
      {"%Account_Summ[] %Account_Summ [0.000]", "123.45 123.45 [0.000]"},
      {"%Account_Status[(%s)][x]", "(ПРОСМОТР)[x]"},
      // Without its "]" the format takes the rest of the text.
      {"<b>%Account_Status[%s</b> Тип:%%Account_Type", "<b>ПРОСМОТР</b> Тип:%Account_Type"},
      {"%Account_Status[", "ПРОСМОТР"},
      {"", ""},
  };
  for (const auto& [tpl, expected] : cases) {
    StringList values;
    EXPECT_EQ(U(RenderAccountPanel(tpl, data, values)), U(expected)) << U(tpl);
  }
}

// The stored lines are a name-to-value list, so they cannot hold everything the panel shows: a
// name used twice keeps one value, and a value spanning lines has to be flattened.
TEST_F(AccountPanelTest, StoredLinesAreOnePerNameAndOneLineEach) {
  StringList values;
  // 123.45 renders as 123.5 and then as 123.450. The later value is the one stored, under the
  // upper-case name, whichever case the template used. CR and LF each become a space in the stored
  // line, hence two spaces, while the panel keeps the break.
  const std::string panel = RenderAccountPanel(
      "%Account_Summ[0.0] %account_summ[0.000] %Account_Status[%s\r\nследующая]", data, values);
  EXPECT_EQ(U(panel), U("123.5 123.450 ПРОСМОТР\r\nследующая"));
  EXPECT_EQ(Lines(values), (std::vector<std::string>{"ACCOUNT_SUMM=123.450",
                                                     "ACCOUNT_STATUS=ПРОСМОТР  следующая"}));
}

// A rebuild looks each name up in the stored lines and needs no account data. A name without a
// line renders empty, as the currency does here, leaving "()".
TEST(AccountPanel, RebuildTakesEachPlaceholderFromTheStoredLines) {
  StringList values;
  // The lines are awkward on purpose: the name is matched in any case, the value starts after the
  // first "=" so "a=b" stays whole, the first of two equal names wins (1.000), and a line without
  // a name does no harm.
  values.Add("account_status=АКТИВЕН");
  values.Add("ACCOUNT_TYPE=a=b");
  values.Add("ACCOUNT_SUMM=1.000");
  values.Add("ACCOUNT_SUMM=2.000");
  values.Add("=stray");
  EXPECT_EQ(U(RebuildAccountPanel(GetDefaultInfoTemplate(), values)),
            U("<body scroll=\"no\" color=\"#000\" bgcolor=\"#FFFFC0\" topmargin=\"3\" "
              "leftmargin=\"5\" rightmargin=\"0\" bottommargin=\"0\"><b>АКТИВЕН</b> "
              "Cчет:<b>a=b</b> На счете:<b><i>1.000</i></b>()</body>"));
  // Formats play no part in a rebuild; a lone "%" still disappears.
  EXPECT_EQ(U(RebuildAccountPanel("%Account_Status[%d] 5%", values)), U("АКТИВЕН 5"));
  EXPECT_EQ(RebuildAccountPanel("[%Account_Type]", StringList()), "[]");
}

// NameOfId gives the first entry with the id, unchanged, and an empty text for an unknown id or a
// null list. AccountCurrencyName puts the list's name in lower case and turns to the fallback only
// for a null or empty list: id 1 in a filled list gives an empty text, not "стар".
TEST(AccountPanel, CurrencyNames) {
  StringList list;
  list.Add("РУБЛЬ", 810);
  list.Add("ЕВРО", 978);
  list.Add("РУБЛЬ ВТОРОЙ", 810);
  const StringList empty;
  EXPECT_EQ(U(NameOfId(&list, 810)), U("РУБЛЬ"));
  EXPECT_EQ(NameOfId(&list, 1), "");
  EXPECT_EQ(NameOfId(nullptr, 810), "");
  EXPECT_EQ(U(AccountCurrencyName(&list, 978, "стар")), U("евро"));
  EXPECT_EQ(AccountCurrencyName(&list, 1, "стар"), "");
  EXPECT_EQ(U(AccountCurrencyName(&empty, 978, "стар")), U("стар"));
  EXPECT_EQ(U(AccountCurrencyName(nullptr, 978, "стар")), U("стар"));
}

}  // namespace

namespace {

// With a value for the status alone, %Account_Status keeps a line in the cases below and
// %Account_ID, having none, lets it go.
StringList StatusOnly() {
  StringList values;
  values.Add("ACCOUNT_STATUS=АКТИВЕН");
  return values;
}

// A line here ends at a break tag, not at a newline. It goes, with its text and its break, when it
// has placeholders and none has a value; other tags in it stay, so that the markup remains
// balanced. In "%Account_ID[x<br>y]z<br>%Account_Status" the first break belongs to the format, so
// the line is the placeholder and "z", and only the status is left. A last line without a break is
// kept even when it has no value.
TEST(AccountPanelDisplay, LeavesOutLinesWhosePlaceholdersAllLackAValue) {
  const struct {
    const char* what;
    const char* tpl;
    const char* shown;
  } cases[] = {
      {"a line without value goes", "A:%Account_Status<br>B:%Account_ID<br>", "A:АКТИВЕН<br>"},
      {"a line of plain text stays", "Итого<br>%Account_ID<br>", "Итого<br>"},
      {"one value keeps the line", "%Account_Status Счет:%Account_ID<br>", "АКТИВЕН Счет:<br>"},
      {"a last line without a break stays", "%Account_Status<br>Счет:%Account_ID",
       "АКТИВЕН<br>Счет:"},
      {"every spelling of the break", "x%Account_ID<BR/>y%Account_Status<br />z%Account_ID<Br >",
       "yАКТИВЕН<br />"},
      {"the line's CR LF goes with it", "a%Account_ID<br>\r\nb%Account_Status<br>\r\n",
       "bАКТИВЕН<br>\r\n"},
      {"a line after a newline", "<p>\r\n%Account_ID<br>\r\n%Account_Status<br>\r\n</p>",
       "<p>\r\nАКТИВЕН<br>\r\n</p>"},
      {"the tags of a left-out line stay", "<p><b>Счет:%Account_ID</b><br>%Account_Status</p>",
       "<p><b></b>АКТИВЕН</p>"},
      {"a lone per cent is no placeholder", "50%<br>%Account_ID<br>", "50<br>"},
      {"a break inside a format is no line end", "%Account_ID[x<br>y]z<br>%Account_Status",
       "АКТИВЕН"},
      {"a tag that only starts like a break", "%Account_ID<brx>%Account_Status<br>",
       "<brx>АКТИВЕН<br>"},
      {"no lines, no values", "<b>%Account_ID</b>", "<b></b>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U(DisplayAccountPanel(c.tpl, StatusOnly())), U(c.shown)) << c.what;
}

// Checks the real template, whose labels would otherwise stand with nothing after them, as they do
// in the plain rendering of the first test.
TEST(AccountPanelDisplay, TheModulesTemplateShowsOnlyTheLinesItHasValuesFor) {
  const auto embedded = FindModuleResource("TEMPLATE_HTML_1024", "PT_SERVICEEX_NFO");
  ASSERT_TRUE(embedded);
  StringList values;
  values.Add("ACCOUNT_STATUS=ПРОСМОТР");
  values.Add("ACCOUNT_TYPE=ДЕБЕТ");
  values.Add("ACCOUNT_SUMM=123.450");
  values.Add("ACCOUNT_CURRENCY=рубль");
  const std::string shown = DisplayAccountPanel(*embedded, values);
  EXPECT_NE(shown.find("<b>ПРОСМОТР</b> Тип:ДЕБЕТ На счете:123.450(рубль)<br>\r\n"),
            std::string::npos)
      << U(shown);
  for (const char* gone : {"Счет №", "Группа", "Владелец", " д.", " кв.", "%"})
    EXPECT_EQ(shown.find(gone), std::string::npos) << U(gone) << "\n" << U(shown);
  // What surrounds the lines is the template's own.
  EXPECT_EQ(shown.substr(0, shown.find("<b>")), embedded->substr(0, embedded->find("<b>")));
  EXPECT_NE(shown.find("</p>\r\n</body>"), std::string::npos) << U(shown);

  // One value is enough to bring its line back, so what is left out depends on the stored lines at
  // the time of display.
  values.Add("ACCOUNT_FIO=Иванов");
  EXPECT_NE(DisplayAccountPanel(*embedded, values).find("Владелец:Иванов<br>"), std::string::npos);
}

// The info text may be something other than a panel, such as an error message, so it is shortened
// only when it equals the rendering of this template with these values, apart from blanks around
// it. Other text passes through as it is, and so does a rendering without values, which would
// otherwise lose all its lines.
TEST(AccountPanelDisplay, OnlyTheTemplatesOwnRenderingIsShortened) {
  const std::string tpl = "A:%Account_Status<br>B:%Account_ID<br>";
  // This is "A:АКТИВЕН<br>B:<br>"; the shortened form drops the "B:" line because it has no value.
  const std::string rendered = RebuildAccountPanel(tpl, StatusOnly());
  const struct {
    const char* what;
    std::string info;
    StringList values;
    std::string shown;
  } cases[] = {
      {"the rendering", rendered, StatusOnly(), "A:АКТИВЕН<br>"},
      {"the rendering with blanks around it", "  " + rendered + "\r\n", StatusOnly(),
       "A:АКТИВЕН<br>"},
      {"an error text", "Бланк не авторизован!", StatusOnly(), "Бланк не авторизован!"},
      {"no values", RebuildAccountPanel(tpl, StringList()), StringList(),
       RebuildAccountPanel(tpl, StringList())},
      {"no text", "", StatusOnly(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U(AccountPanelToShow(c.info, tpl, c.values)), U(c.shown)) << c.what;
}

}  // namespace
