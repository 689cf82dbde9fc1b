// The service blank's tariffication: access levels, number analysis and zone look-ups with
// their caches, directories, orderable services, the account panel and the two services.
#include <gtest/gtest.h>

#include "paying_account.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "service_fixture.h"
#include "tariff/blank_tar_service.h"
#include "store/tariff_engine.h"

namespace {
// Drives the service blank against tariff answers scripted per request code, and in the last test
// against the tariff engine itself. A test scripts an answer, calls the blank, then checks both
// the blank's result and the request that reached the endpoint; scripting the same code again
// turns success into failure partway through. Request counts that stay put show that a cache or a
// guard answered instead of the host. Each test gets its own blank from the fixture, so the order
// of calls inside a test matters, but not the order of the tests.
class ServiceTariffTest : public ServiceFixture {};

// The count is written last, from the entries just filled, so it agrees with the list passed in.
void Services(BlockView& r, std::initializer_list<std::pair<const char*, int>> items) {
  int i = 0;
  for (auto [mark, code] : items) {
    r.SetText(TariffEndpoint::Element("items", size_t(i), "mark"), mark);
    r.SetInt(TariffEndpoint::Element("items", size_t(i), "code"), code);
    ++i;
  }
  r.SetInt("count", i);
}
}  // namespace

TEST_F(ServiceTariffTest, ABlankWithoutIdentifierNeverAuthorises) {
  auto anonymous = MakeBlank(0, -1);
  // The host is scripted to agree, so the refusal can only come from the blank; the zero count
  // below shows that it never asked.
  Answer(20);
  EXPECT_FALSE(anonymous->Authorize(true));
  EXPECT_EQ(anonymous->GetAccountAccess(), 0);
  EXPECT_EQ(endpoint().Count(20), 0u);
}

TEST_F(ServiceTariffTest, AccessLevelsFollowTheRequestsAndAFailureKeepsActive) {
  Answer(20);
  EXPECT_TRUE(blank->Authorize(false));
  EXPECT_EQ(blank->GetAccountAccess(), 1);
  EXPECT_EQ(endpoint().Last(20)->Int("viewOnly"), 1);
  EXPECT_TRUE(blank->Authorize(true));
  EXPECT_EQ(blank->GetAccountAccess(), 2);
  EXPECT_EQ(endpoint().Last(20)->Int("paymentTypeId"), 13);

  Answer(20, {}, 3);  // not done
  EXPECT_FALSE(blank->Authorize(true));
  // A failed active request leaves the level reached before, here 2, as it was.
  EXPECT_EQ(blank->GetAccountAccess(), 2);
  Answer(20);
  // A view-only success lowers 2 to 1. The failure scripted next then has a view-only level to
  // lose, and takes it to 0.
  EXPECT_TRUE(blank->Authorize(false));
  EXPECT_EQ(blank->GetAccountAccess(), 1);
  Answer(20, {}, 3);
  EXPECT_FALSE(blank->Authorize(false));
  EXPECT_EQ(blank->GetAccountAccess(), 0) << "a failure resets view only";
}

TEST_F(ServiceTariffTest, NumberAnalysisGivesTheThreeFormsAndCachesThem) {
  // The recognised prefix is cut off and each replacement put before the rest: 84951234567 without
  // 8495 leaves 1234567, giving B1234567, A1234567 and C1234567. Distinct letters expose swapped
  // outputs, as the first form takes firstPrefix and the second takes secondPrefix.
  Answer(25, [](BlockView& r) {
    r.SetText("recognisedPrefix", "8495");
    r.SetText("secondPrefix", "A");
    r.SetText("firstPrefix", "B");
    r.SetText("thirdPrefix", "C");
  });
  std::string first, second, third;
  blank->ParseNumber(" 84951234567 ", first, second, third);
  EXPECT_EQ(first, "B1234567");
  EXPECT_EQ(second, "A1234567");
  EXPECT_EQ(third, "C1234567");
  // The blanks around the number are gone before it is sent. The cache key is trimmed too, or the
  // ask below would miss it.
  EXPECT_EQ(endpoint().Last(25)->Text("number"), "84951234567");

  blank->ParseNumber("84951234567", first, second, third);
  EXPECT_EQ(endpoint().Count(25), 1u) << "the second ask comes from the cache";
  EXPECT_EQ(first, "B1234567");

  // A number that does not begin with the recognised prefix keeps itself three times.
  blank->ParseNumber("1234", first, second, third);
  EXPECT_EQ(first + second + third, "123412341234");
}

// The phone fields take any text: a text with "=" is its own key, answers for no other and
// is asked once however often it comes.
TEST_F(ServiceTariffTest, AnyTextIsItsOwnCacheKey) {
  // The answer is built from the text asked, so an entry found under the wrong key shows up: "1=2"
  // must give "F=2" and "S1=2", while "1" gives "F" and "S1".
  Answer(25, [](BlockView& r) {
    const std::string number = r.Text("number");
    r.SetText("recognisedPrefix", number.substr(0, 1));
    r.SetText("secondPrefix", "S" + number.substr(0, 1));
    r.SetText("firstPrefix", "F");
    r.SetText("thirdPrefix", "T");
  });
  Answer(303, [](BlockView& r) { r.SetInt("zoneId", int32_t(r.Text("text").size())); });
  // A cache kept as name=value lines would split these at the first "=" and mix up "1", "1=2" and
  // "1=2=3". The last two differ only in case, so a key compared without case would merge them.
  const char* texts[] = {"1=2", "1", "1=2=3", "=", "a=b", "A=B"};
  // The first round fills both caches and the other two must be served from them: 18 asks of each
  // kind, 6 requests.
  for (int round = 0; round < 3; ++round) {
    for (const std::string text : texts) {
      SCOPED_TRACE(text);
      std::string first, second, third;
      blank->ParseNumber(text, first, second, third);
      EXPECT_EQ(first, "F" + text.substr(1));
      EXPECT_EQ(second, "S" + text);
      EXPECT_EQ(blank->CheckNumber(text), int32_t(text.size()));
    }
  }
  EXPECT_EQ(endpoint().Count(25), std::size(texts)) << "each text asked once";
  EXPECT_EQ(endpoint().Count(303), std::size(texts));
  EXPECT_EQ(blank->PhoneCache()->size(), std::size(texts));
  EXPECT_EQ(blank->ZoneIdCache()->size(), std::size(texts));
}

TEST_F(ServiceTariffTest, ZoneOfANumberIsAskedOnceAndAFailureIsMinusOne) {
  Answer(303, [](BlockView& r) { r.SetInt("zoneId", 17); });
  EXPECT_EQ(blank->CheckNumber("8495"), 17);
  EXPECT_EQ(blank->CheckNumber("8495"), 17);
  EXPECT_EQ(endpoint().Count(303), 1u);
  Answer(303, {}, 3);
  // This needs a number not asked before, since 8495 would still be answered with 17 from the
  // cache.
  EXPECT_EQ(blank->CheckNumber("8812"), -1);
  // An empty number gives 0, not -1, although the scripted answer still fails.
  EXPECT_EQ(blank->CheckNumber(""), 0);
}

TEST_F(ServiceTariffTest, OrderableServicesPruneTheNotesAndOnlyCodes1000To1999AreOffered) {
  Answer(20);
  // 999 and 2000 lie just outside the offered range on either side, so a bound off by one would
  // add an entry.
  Answer(70, [](BlockView& r) { Services(r, {{"X", 1500}, {"Z", 2500}, {"L", 999}, {"M", 2000}}); });
  blank->SetServNotes("X,Y,X");
  ASSERT_TRUE(blank->Authorize(false));  // from level 0: the list is read again
  // Y is dropped because the host does not list it; the repeated X stays, as pruning does not
  // remove duplicates.
  EXPECT_EQ(blank->GetServNotes(), "X,X");
  StringList offered;
  EXPECT_EQ(blank->GetSelectableServices(offered), 1);
  EXPECT_EQ(offered.Text(), "X\r\n");
}

TEST_F(ServiceTariffTest, DirectoriesFillUpperCasedAndAreClampedToTheRecord) {
  Answer(302, [](BlockView& r) {
    // The host claims far more entries than were asked for and fills only the first. The list must
    // stop at 101 instead of running past the answer's record.
    r.SetInt("count", 1000);
    r.SetInt(TariffEndpoint::Element("entries", 0, "id"), 810);
    r.SetText(TariffEndpoint::Element("entries", 0, "name"), "Руб");
  });
  Answer(304, {}, 3);
  blank->FillDirectories();
  ASSERT_NE(blank->Currencies(), nullptr);
  EXPECT_EQ(blank->Currencies()->Count(), 101u);
  EXPECT_EQ(U((*blank->Currencies())[0]), U("РУБ"));
  EXPECT_EQ(blank->Currencies()->Data(0), 810);
  // A failed directory request leaves an empty list, not a null one.
  EXPECT_TRUE(blank->Zones()->Empty());
  EXPECT_EQ(endpoint().Last(302)->Int("count"), 100) << "asked for 100";
}

TEST_F(ServiceTariffTest, AuthorisingRendersThePanelAndStoresItsValues) {
  // The currency's name with blanks around it, which the stored text cannot keep.
  Answer(302, [](BlockView& r) {
    r.SetInt("count", 1);
    r.SetInt(TariffEndpoint::Element("entries", 0, "id"), 810);
    r.SetText(TariffEndpoint::Element("entries", 0, "name"), "  РУБ ");
  });
  // Filled before authorising, so that currency 810 of the account answer has a name when the
  // panel is rendered.
  blank->FillDirectories();
  Answer(20);
  Answer(21, [](BlockView& r) {
    r.SetInt("balance", 1234500);
    r.SetInt("currencyId", 810);
    r.SetInt("accountType", 0);
  });
  ASSERT_TRUE(blank->Authorize(false));
  std::string info;
  blank->GetInfoText(info);
  EXPECT_NE(U(info).find(U("ПРОСМОТР")), std::string::npos) << U(info);
  EXPECT_NE(U(info).find(U("ДЕБЕТ")), std::string::npos) << U(info);
  EXPECT_NE(U(info).find(U("руб")), std::string::npos) << U(info);
  EXPECT_EQ(blank->GetAccountCurrID(), 810);

  // A stored copy opened without host handle shows the panel rebuilt from its values.
  std::string text;
  blank->SaveToText(text);
  auto stored = MakeBlank(0, kBlankId);
  stored->LoadFromText(text);
  std::string rebuilt;
  stored->GetInfoText(rebuilt);
  EXPECT_EQ(U(rebuilt), U(info));
  // What was saved is what a load keeps.
  EXPECT_NE(text.find("AccountCurrName=руб\r\n"), std::string::npos) << U(text);
  // Saving the loaded copy must give the same text; a name saved with its blanks would lose them
  // on loading and make the two differ.
  std::string savedAgain;
  stored->SaveToText(savedAgain);
  EXPECT_EQ(U(savedAgain), U(text));
}

TEST_F(ServiceTariffTest, EachServiceIsFinishedOnceAndAnIdleOneWithNothing) {
  model().AddCall(0x7001).dialText = "84951234567";
  model().FindBlank(kRecord)->calls['A'] = 0x7001;
  Answer(30, [](BlockView& r) { r.SetInt("serviceId", 44); });
  Answer(60);
  ASSERT_TRUE(blank->OpenCallingService());
  EXPECT_EQ(endpoint().Last(30)->Int("side"), 2);
  EXPECT_EQ(endpoint().Last(30)->Int("kind"), 12);
  blank->CloseCallingService(90, "X", false);
  EXPECT_EQ(endpoint().Count(60), 1u);
  // The 90 passed to the close is not sent, because a service that never started has no duration
  // to charge.
  EXPECT_EQ(endpoint().Last(60)->Int("duration"), 0) << "opened, never started";
  EXPECT_EQ(blank->CallingService(), nullptr);
  // The first close dropped the service, so a second one, even with other arguments, finds nothing
  // to finish and the count stays at 1.
  blank->CloseCallingService(90, "X", true);
  EXPECT_EQ(endpoint().Count(60), 1u);

  Answer(30, {}, 3);
  EXPECT_FALSE(blank->OpenCallingService());
  // A refused open must not leave a half-made service behind for a later close to finish.
  EXPECT_EQ(blank->CallingService(), nullptr);
}

TEST_F(ServiceTariffTest, TheHostsTariffEngineFindsTheAccountOfTheLocalPhone) {
  TariffEngine& tariff = endpoint().Engine();
  // The balance is in ten-thousandths: 1234500 is the 123.45 looked for in the panel.
  TariffEngine::Account account = PayingAccount("111", 1234500);
  account.currencyId = 810;
  tariff.AddAccount(1, account);
  tariff.AddCurrency({810, "РУБ"});
  tariff.SetPhoneInputZone("111", 3);
  endpoint().UseEngine();
  // Comes after the switch to the engine, so that the currency added above is what the directory
  // holds.
  blank->FillDirectories();

  blank->SetLocalPhones("111");  // opens the session for the phone: its account is the blank's
  EXPECT_EQ(endpoint().Last(5)->Text("callingNumber"), "111");
  ASSERT_TRUE(blank->Authorize(true)) << blank->LastError();
  EXPECT_EQ(blank->GetAccountAccess(), 2);
  std::string info;
  blank->GetInfoText(info);
  EXPECT_NE(U(info).find(U("АКТИВЕН")), std::string::npos) << U(info);
  EXPECT_NE(U(info).find("123.45"), std::string::npos) << U(info);
}
