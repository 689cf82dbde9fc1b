// The service blank's operations against pthost's tariff engine: execution and its checks,
// archiving with charging, annulment, the template fields, and every way an order ends
// leaving no tariff service open.
#include <gtest/gtest.h>

#include <functional>

#include "boundary/field_value.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "paying_account.h"
#include "proxies/rmt_dial_address_list.h"
#include "service/service_blank.h"
#include "service_fixture.h"
#include "store/tariff_engine.h"
#include "support/clock.h"
#include "tariff/blank_tar_service.h"

namespace {
constexpr int64_t kUnit = 10000;  // one currency unit in ten-thousandths

class ServiceOperationsTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    TariffEngine& tariff = endpoint().Engine();
    AddPayingAccount(tariff, 1, "111", 100 * kUnit);
    AddPricedService(tariff, "X", 30 * kUnit);
    endpoint().UseEngine();
    model().AddChannel(5, "7001", "МГЛ", "исход");
    model().AddChannel(6, "7002", "ЗСЛ", "входящ");
    model().FindBlank(kRecord)->blankId = kBlankId;
  }
  // The blank's account is the one of its local phone.
  void WithAccount() { blank->SetLocalPhones("111"); }
  bool SentToHost(uint32_t code) {
    return trace().Last(MessageName(MessageDirection::ToHost, code)) != nullptr;
  }
  TariffEngine& tariff() { return endpoint().Engine(); }
};
}  // namespace

TEST_F(ServiceOperationsTest, ExecutionWithAnAccountThatCannotBeAuthorisedSendsNothing) {
  blank->SetDestPhones("84951234567");  // no account: the phone 111 is not the blank's
  trace().Clear();
  EXPECT_FALSE(blank->Execute());
  EXPECT_FALSE(SentToHost(HCM_BLANK_EXECUTE));
  std::string info;
  blank->GetInfoText(info);
  EXPECT_EQ(info, blank->LastError());
}

// A refused authorisation says why: the host's text for request 20's tariff error, or that the
// blank is not authorised when the host has none. The reason is the blank's last error, what
// the operator is shown, and its information text, where the account panel was.
TEST_F(ServiceOperationsTest, ARefusedAuthorisationSaysWhy) {
  const struct {
    const char* name;
    const char* localPhone;  // its account's, or none
    bool fullAccess;
    const char* hostText;  // for the request's error; nullptr: the host refuses it with an
                           // error it has no text for
    const char* reason;
  } cases[] = {
      {"no account", "", true, "Нет лицевого счета", "Нет лицевого счета"},
      {"full access refused", "222", false, "Счет только для просмотра",
       "Счет только для просмотра"},
      {"no text for the error", "", true, nullptr, "Бланк не авторизован!"},
  };
  constexpr int32_t kTextless = 299;
  int32_t dbIndex = 10;  // each case its own blank, account and error texts
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++dbIndex;
    const tPTHandle record = kRecord + tPTHandle(dbIndex);
    const int64_t blankId = (int64_t(dbIndex) << 32) | 1111;
    model().AddBlank(record).blankId = blankId;
    std::unique_ptr<tServiceExMTF> order = MakeBlank(record, blankId);
    const std::string phone = *c.localPhone ? std::to_string(dbIndex) + c.localPhone : "";
    TariffEngine::Account account = PayingAccount(phone, 100 * kUnit);
    account.fullAccess = c.fullAccess;
    if (!phone.empty()) tariff().AddAccount(dbIndex, account);
    if (c.hostText) {
      tariff().SetErrorText(dbIndex, TariffEngine::kNoAccount, c.hostText);
      tariff().SetErrorText(dbIndex, TariffEngine::kNoFullAccess, c.hostText);
    } else {
      endpoint().Script(20, {{}, kTextless, TariffEngine::kRefused, true});
    }
    order->SetLocalPhones(phone);
    order->SetDestPhones("84951234567");
    EXPECT_FALSE(order->Execute());
    EXPECT_EQ(U(order->LastError()), U(c.reason));
    std::string info;
    order->GetInfoText(info);
    EXPECT_EQ(U(info), U(c.reason));
    const std::vector<std::string>& shown = model().FindBlank(record)->shownMessages;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(U(shown.back()), U(c.reason));
    endpoint().Unscript(20);
  }
}

TEST_F(ServiceOperationsTest, ASelfDialChannelAndOneDestinationPhoneExecute) {
  WithAccount();
  blank->SetLocalPhones("");
  blank->SetNumLKA(5);
  blank->SetDestPhones("84951234567");
  EXPECT_TRUE(blank->Execute()) << U(blank->LastError());
  EXPECT_TRUE(SentToHost(HCM_BLANK_EXECUTE));
}

TEST_F(ServiceOperationsTest, TheExecutionChecksSayWhatIsMissing) {
  struct Case {
    const char* label;
    std::function<void(tServiceExMTF&)> setUp;
    const char* text;
  } cases[] = {
      {"no access", [](tServiceExMTF&) {}, "Бланк не авторизован!"},
      {"no caller",
       [](tServiceExMTF& b) {
         b.SetLocalPhones("");
         b.SetNumLKA(6);
         b.SetDestPhones("333");
       },
       "Нет вызывающего абонента!"},
      {"no called phone", [](tServiceExMTF& b) { b.SetNumLKB(6); },
       "Не введен телефон вызываемого абонента!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    blank = MakeBlank(kRecord, kBlankId);
    if (std::string(c.label) != "no access") {
      WithAccount();
      ASSERT_TRUE(blank->Authorize(true));
    }
    c.setUp(*blank);
    blank->SetLastError({});
    EXPECT_FALSE(blank->CanExecute());
    EXPECT_EQ(U(blank->LastError()), U(c.text));
  }
}

TEST_F(ServiceOperationsTest, AnOrderWithATalkCannotBeAnnulled) {
  WithAccount();
  blank->SetStatus(bsInService);
  blank->SetTalkSeconds(1);
  EXPECT_FALSE(blank->Annul(false));
  EXPECT_EQ(U(blank->LastError()), U("Нельзя аннулировать бланки с состоявшимся разговором!"));
  EXPECT_EQ(blank->GetStatus(), bsInService);
}

TEST_F(ServiceOperationsTest, ArchivingChargesTheOrderedServicesBeforeItArchives) {
  WithAccount();
  blank->SetStatus(bsInService);
  blank->SetServNotes("X");
  ASSERT_TRUE(blank->Archive(false)) << U(blank->LastError());
  EXPECT_EQ(blank->GetStatus(), bsArchived);
  EXPECT_EQ(tariff().Balance(1), 70 * kUnit);
  EXPECT_EQ(model().FindBlank(kRecord)->operations.back(), "archive");

  // Not enough money: the status stays, the operator is told why, and the debit account
  // keeps its money.
  tariff().SetBalance(1, 10 * kUnit);
  model().FindBlank(kRecord)->blankId = kBlankId + 1;  // another order
  blank = MakeBlank(kRecord, kBlankId + 1);
  WithAccount();
  blank->SetStatus(bsInService);
  blank->SetServNotes("X");
  EXPECT_FALSE(blank->Archive(false));
  EXPECT_EQ(blank->GetStatus(), bsInService);
  EXPECT_EQ(U(blank->LastError()), U("Недостаточно денег для оплаты услуг!"));
  blank.reset();  // the order ends: its service is finished, and not posted
  EXPECT_EQ(tariff().Balance(1), 10 * kUnit);
  EXPECT_EQ(tariff().Held(1), 0);
}

TEST_F(ServiceOperationsTest, TemplateFieldsAndTheirHelp) {
  blank->SetDestPhones("111 222");
  blank->SetTalkSeconds(125);
  blank->SetTalkStart(EncodeDateTime(2001, 9, 24, 17, 10, 0, 0));
  std::vector<uint8_t> area(64, 0xAB);
  tPTFieldValue value(area.data(), area.size());
  std::string text;
  blank->EvaluateField(2300, "destphones", text, &value, "");
  EXPECT_EQ(text, "111,222");
  blank->EvaluateField(2300, "SHORTTALKINFO", text, nullptr, "");
  EXPECT_EQ(U(text), U("Разговор    2:05с. 24.09.2001 17:10"));
  blank->SetTalkSeconds(0);
  blank->EvaluateField(2300, "ShortTalkInfo", text, &value, "");
  EXPECT_EQ(text, "");
  EXPECT_EQ(area[0], fvText);
  // The base's fields still answer.
  blank->EvaluateField(2300, "PAYMTYPE", text, nullptr, "");
  EXPECT_EQ(U(text), U("Служебный2"));

  const std::string help = ServiceExClass().GetFieldsHelp(0);
  EXPECT_EQ(help.size(), 662u);
  EXPECT_EQ(help.find("%PROCTIME"), std::string::npos);
  EXPECT_EQ(U(help.substr(0, 27)), U("%NORDER        Номер заказа"));
}

TEST_F(ServiceOperationsTest, DialAddressListsComeFromThePhonesAndChannels) {
  blank->SetLocalPhones("111,222");
  blank->SetNumLKA(5);
  tRMTDialAddressList* a = blank->GetDialAddressList('A');
  ASSERT_EQ(a->Count(), 2);
  EXPECT_EQ(int32_t(a->Item(1)->channel), 5);
  EXPECT_EQ(int32_t(a->Item(1)->routeA), -2);
  EXPECT_EQ(a->Item(1)->dialString[0], 3);
  // No destination phone: a channel that dials by itself is dialled at its own number.
  blank->SetNumLKB(5);
  tRMTDialAddressList* b = blank->GetDialAddressList('B');
  ASSERT_EQ(b->Count(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->Item(0)->shortText) + 1, 4), "7001");
  blank->SetLocalPhones("");
  EXPECT_EQ(blank->GetDialAddressList('A')->Count(), 0);
}

// The host tells a side's services of one blank apart by the second they start in: a side's
// service opened again within the second starts a second after the one before, and is a
// service of its own.
TEST_F(ServiceOperationsTest, ASidesNextServiceStartsASecondAfterTheLast) {
  model().AddCall(0x7002).dialText = "84951234567";
  model().FindBlank(kRecord)->calls = {{'B', 0x7002}};
  tariff().SetSessionPhone(kBlankId, "111");  // the account that pays for the order
  tariff().Authorize(kBlankId, false);  // granted in full, as an execution does
  ScopedClock clock(45000.5);
  tReentrantScope scope;
  blank->SetStatus(bsInService);
  ASSERT_TRUE(blank->OpenCalledService());
  ASSERT_TRUE(blank->OpenCalledService()) << "the first one finished, a second one opened";
  const std::map<int32_t, TariffEngine::Service> services = tariff().Services();
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services.begin()->second.state, TariffEngine::ServiceState::Finished);
  EXPECT_NEAR((services.rbegin()->second.startTime - services.begin()->second.startTime) * 86400,
              1.0, 1e-3);
}

TEST_F(ServiceOperationsTest, EveryWayAnOrderEndsFinishesEachServiceOnce) {
  model().AddCall(0x7001).dialText = "111";
  model().AddCall(0x7002).dialText = "84951234567";
  enum class End { Archive, Annul, Destroy, Finalize, DestroyInsideACallOut };
  for (End end :
       {End::Archive, End::Annul, End::Destroy, End::Finalize, End::DestroyInsideACallOut}) {
    SCOPED_TRACE(int(end));
    // Each way is the order opened again a minute later: the host tells a side's services of
    // one blank apart by the second they start in.
    ScopedClock clock(45000.5 + int(end) / 1440.0);
    const size_t servicesBefore = tariff().Services().size();
    tariff().SetBalance(1, 100 * kUnit);
    tariff().SetSessionPhone(kBlankId, "111");  // the account that pays for the order
    tariff().Authorize(kBlankId, false);  // granted in full, as an execution does
    ExchangeModel::BlankRecord& record = *model().FindBlank(kRecord);
    record.calls = {{'A', 0x7001}, {'B', 0x7002}};
    tServiceExMTF* order = MakeBlank(kRecord, kBlankId).release();
    const tPTHandle token = ObjectManager->IssueBlankHandle();
    ObjectManager->AddEntry(okBlank, token, order);
    {
      tReentrantScope scope;  // as the host's message that reaches the order holds one
      order->SetStatus(bsInService);
      order->SetServNotes("X");
      ASSERT_TRUE(order->Authorize(true));
      ASSERT_TRUE(order->OpenCallingService());
      ASSERT_TRUE(order->OpenCalledService());
      switch (end) {
        case End::Archive:
          EXPECT_TRUE(order->Archive(false)) << U(order->LastError());
          break;
        case End::Annul:
          EXPECT_TRUE(order->Annul(false)) << U(order->LastError());
          break;
        case End::Destroy:
          ObjectManager->ReleaseHandle(token);
          break;
        case End::Finalize:
          ObjectManager->EndAll();
          break;
        case End::DestroyInsideACallOut:
          endpoint().Script(50, {[&](BlockView&) { ObjectManager->ReleaseHandle(token); }});
          order->CalledService()->Start(-1, 0, true, "X", "111", Now());
          order->UpdateTarServices();
          endpoint().Unscript(50);
          break;
      }
    }
    EXPECT_EQ(tariff().Services().size(), servicesBefore + 2);
    EXPECT_EQ(tariff().NotFinishedOnce(), std::vector<int32_t>{});
    if (ObjectManager->Find<tServiceExMTF>(token, okBlank)) ObjectManager->ReleaseHandle(token);
    EXPECT_EQ(tariff().NotFinishedOnce(), std::vector<int32_t>{}) << "finished again when freed";
  }
}
