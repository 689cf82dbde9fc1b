// The service blank and its calls: what it does as the host attaches, dials, answers and
// releases them, the forced auto-dial of an added phone and the periodic updates.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "blank/blank_window.h"
#include "protocol/message_codes.h"
#include "paying_account.h"
#include "proxies/proxy_lookup.h"
#include "service/service_blank.h"
#include "service_fixture.h"
#include "support/program_log.h"
#include "tariff/blank_tar_service.h"
#include "store/tariff_engine.h"

namespace {
constexpr tPTHandle kCallA = 0x7001, kCallB = 0x7002;

class ServiceCallsTest : public ServiceFixture {
 protected:
  // The account and the blank's session carry the same phone, 111. UseEngine comes last, when the
  // engine already holds the data it is to answer from.
  void SetUp() override {
    ServiceFixture::SetUp();
    AddPayingAccount(endpoint().Engine(), 1, "111", 1000 * 10000);
    endpoint().Engine().SetSessionPhone(kBlankId, "111");
    endpoint().UseEngine();
  }
  // A call of the party, attached in the host's record of the blank.
  ExchangeModel::Call& Attach(char party, tPTHandle handle) {
    // A call is linked from both sides: it knows its party letter, and the blank's record maps
    // that letter to its handle. The reference returned is to the model's own call, so a test can
    // go on changing its state after attaching it. The record kRecord must already exist.
    ExchangeModel::Call& call = model().AddCall(handle);
    call.letter = party;
    model().FindBlank(kRecord)->calls[party] = handle;
    return call;
  }
  // Calls sent to the host with that code since the trace was cleared.
  size_t SentCount(uint32_t code) {
    // The trace is searched by message name, so the code is first turned into its name in the
    // to-host direction.
    return trace().Named(MessageName(MessageDirection::ToHost, code)).size();
  }
};

// A window that shows the blank and counts the refreshes of its talk information.
struct TalkInfoWindow : tBlankWindow {
  tRMTBlank* CurrentBlank() const override { return blank; }
  bool IsWindowVisible() const override { return blank != nullptr; }
  int UpdatingCount() const override { return 0; }
  uint32_t WindowHandle() const override { return 0x4242; }
  void SetBlank(tRMTBlank* b) override { blank = b; }
  void HideWindow() override { blank = nullptr; }
  void FocusField(int) override {}
  void CommitInput() override {}
  void RefreshAll() override {}
  void ShowSourceSign() override {}
  void UpdateEnabledState() override {}
  void RefreshTalkInfo() override { ++talkRefreshes; }
  tRMTBlank* blank = nullptr;
  int talkRefreshes = 0;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

// The host value decides whether the caller's number is kept: with 1 it is appended after the
// phones already there, with 0 the list stays "111".
TEST_F(ServiceCallsTest, AnIncomingPartyACallAddsItsNumberUnlessTheHostSaysNot) {
  for (int32_t value105 : {1, 0}) {
    SCOPED_TRACE(value105);
    // A new blank for each round, or the number added in the first would still be there in the
    // second.
    blank = MakeBlank(kRecord, kBlankId);
    blank->SetLocalPhones("111");
    model().hostValues[HV_KEEP_INCOMING_CALLER] = value105;
    ExchangeModel::Call& call = Attach('A', kCallA);
    call.incoming = 1;
    call.callerNumber = "4957654321";
    blank->CallAttached(CallProxy(kCallA));
    EXPECT_EQ(blank->GetLocalPhones(), value105 == 1 ? "111,4957654321" : "111");
  }
}

// One channel cannot serve both parties: when call A turns up on channel 9, which was set for
// party B, B's number goes back to -1.
TEST_F(ServiceCallsTest, APartyACallOnPartyBsChannelFreesIt) {
  blank->SetNumLKB(9);
  Attach('A', kCallA).channel = 9;
  blank->CallAttached(CallProxy(kCallA));
  EXPECT_EQ(blank->NumLKB(), -1);
}

// Follows one added phone through three steps: setting the list marks 333 as new, CheckTalkLimit
// hands it to call B and clears the mark, and a later timer tick, once the call has no channel,
// dials it.
TEST_F(ServiceCallsTest, APhoneAddedDuringTheOrderIsDialledByForce) {
  OpenProgramLog();
  ASSERT_NE(ProgramLog, nullptr);
  // The name is taken while the log is open, because the file is read back later through it.
  const std::string logFile = ProgramLog->GetFileName();
  blank->SetDestPhones("222");
  ExchangeModel::Call& callB = Attach('B', kCallB);
  blank->SetDestPhones("222,333");  // the operator adds 333 while the order runs
  trace().Clear();
  EXPECT_TRUE(blank->CheckTalkLimit());
  // Asserted, not just expected, since the next line dereferences the address.
  ASSERT_TRUE(callB.dialAddress.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(callB.dialAddress->longText) + 1, 3), "333");
  EXPECT_EQ(SentCount(HCM_CALL_ACTION_1F), 1u);
  EXPECT_EQ(blank->NewDestPhones(), "");

  // The dialling waits for this: the tick below sends the flag once the call has lost its channel.
  callB.channel = -1;
  trace().Clear();
  blank->OnTimer();
  EXPECT_EQ(SentCount(HCM_CALL_SET_FLAG_1D), 1u);
  EXPECT_NE(ReadFile(logFile).find("Forced AutoDial B"), std::string::npos);
  // Cleared again so that the second tick is counted alone; the request to dial must have been
  // used up by the first.
  trace().Clear();
  blank->OnTimer();
  EXPECT_EQ(SentCount(HCM_CALL_SET_FLAG_1D), 0u) << "dialled once";
  CloseProgramLog();
}

// Drives the timer by hand, setting the talk second before each tick, so 131 seconds of talk run
// without waiting.
TEST_F(ServiceCallsTest, PeriodicUpdatesComeEveryPeriodFromTheFirstSecond) {
  Attach('B', kCallB).linkState = 2;
  for (int32_t period : {60, 5}) {
    SCOPED_TRACE(period);
    blank->EndLife();  // the order before ends as the host ends one: its services finish
    blank = MakeBlank(kRecord, kBlankId);
    // Set before the blank is authorized and its service opened, so that the whole order runs with
    // this period.
    endpoint().Engine().SetUpdatePeriod(period);
    ASSERT_TRUE(blank->Authorize(true));
    ASSERT_TRUE(blank->OpenCalledService());
    ASSERT_TRUE(blank->CalledService()->Start(-1, 0, true, {}, "111", Now()));
    std::vector<int32_t> updatedAt;
    for (int32_t second = 0; second <= 130; ++second) {
      blank->SetTalkSeconds(second);
      // The count of code 50 requests before and after a single tick shows in which second an
      // update went out.
      const size_t before = endpoint().Count(50);
      blank->OnTimer();
      if (endpoint().Count(50) > before) updatedAt.push_back(second);
    }
    // With a period of 60 updates fall in seconds 1, 61 and 121; the next, 181, is past the loop's
    // end. With a period of 5 none is sent at all.
    const std::vector<int32_t> expected =
        period == 60 ? std::vector<int32_t>{1, 61, 121} : std::vector<int32_t>{};
    EXPECT_EQ(updatedAt, expected);
  }
}

// The timer refreshes the shown talk after a periodic update went out, not after one that had
// nothing new to tell (a second tick within the same talk second).
TEST_F(ServiceCallsTest, TheTimerRefreshesTheTalkOnlyAfterAnUpdateWentOut) {
  Attach('B', kCallB).linkState = 2;
  endpoint().Engine().SetUpdatePeriod(60);
  ASSERT_TRUE(blank->Authorize(true));
  ASSERT_TRUE(blank->OpenCalledService());
  ASSERT_TRUE(blank->CalledService()->Start(-1, 0, true, {}, "111", Now()));
  TalkInfoWindow window;
  window.SetBlank(blank.get());
  blank->SetForm(&window);
  const struct {
    int32_t second;
    size_t updates;  // requests 50 so far
    int refreshes;
  } ticks[] = {{61, 1, 1}, {61, 1, 1}, {62, 1, 1}, {121, 2, 2}};
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.second);
    blank->SetTalkSeconds(tick.second);
    blank->OnTimer();
    EXPECT_EQ(endpoint().Count(50), tick.updates);
    EXPECT_EQ(window.talkRefreshes, tick.refreshes);
  }
  blank->SetForm(nullptr);
}

// Event 0x2C drops full access to viewing when party A has no call or its call is not
// connected (link state 0); a call ringing or connected keeps it.
TEST_F(ServiceCallsTest, Event2CDropsFullAccessWhenPartyAIsNotConnected) {
  const struct {
    std::optional<uint8_t> linkA;  // none: no party-A call
    uint8_t access;
  } cases[] = {{std::nullopt, 1}, {0, 1}, {1, 2}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linkA ? std::to_string(*c.linkA) : "no call");
    model().FindBlank(kRecord)->calls.clear();
    if (c.linkA) Attach('A', kCallA).linkState = *c.linkA;
    ASSERT_TRUE(blank->Authorize(true));
    blank->OnHostEvent2C();
    EXPECT_EQ(blank->GetAccountAccess(), c.access);
  }
}

// The text for party A is the ordered time, a slash and the limit: 125 seconds give 2:05, and
// nothing follows the slash without a limit. Party B gets no text.
TEST_F(ServiceCallsTest, PartyTextsForTheHost) {
  Attach('A', kCallA);
  std::string text;
  blank->GetCallText('A', 0, text);
  EXPECT_EQ(text, "") << "nothing ordered, no limit";
  blank->SetOrderedDuration(125);
  blank->GetCallText('A', 0, text);
  EXPECT_EQ(text, "2:05/");
  blank->GetCallText('B', 0, text);
  EXPECT_EQ(text, "");
  blank->GetCallText('A', 7, text);
  EXPECT_EQ(text, std::string(3, '\0'));
}

// Answering opens the tariff service without starting it, which is why its state is Created. A
// release at that point has to finish it, or it would stay open in the engine.
TEST_F(ServiceCallsTest, AnsweringPartyBOpensItsServiceAndTheTalkStartsIt) {
  blank->SetDestPhones("84951234567");
  ASSERT_TRUE(blank->Authorize(true));
  ExchangeModel::Call& callB = Attach('B', kCallB);
  callB.linkState = 2;
  EXPECT_TRUE(blank->CallAnswered(CallProxy(kCallB)));
  ASSERT_NE(blank->CalledService(), nullptr);
  EXPECT_EQ(blank->CalledService()->GetState(), tTarServiceState::Created);
  // Released before the talk: the opened service is finished abnormally, once.
  callB.linkState = 0;
  // The link state is changed first because the blank is given only a handle and reads the state
  // from the host's record.
  blank->CallReleased(CallProxy(kCallB));
  EXPECT_EQ(blank->CalledService(), nullptr);
  // An empty list means that no service was left unfinished or finished twice; the last request
  // with code 60 then shows the reason given, 501.
  EXPECT_EQ(endpoint().Engine().NotFinishedOnce(), std::vector<int32_t>{});
  EXPECT_EQ(endpoint().Last(60)->Int("reason"), 501);
}
