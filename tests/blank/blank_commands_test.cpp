// The window's commands on its blank: the checks, the operator's questions and what
// reaches the host.
#include "blank/blank_commands.h"

#include <gtest/gtest.h>

#include <memory>

#include "protocol/message_codes.h"
#include "exchange/pt_host.h"
#include "fake_window.h"
#include "module_state.h"
#include "support/text.h"
#include "test_blank.h"

namespace {
// The handles differ from one another, so a message sent with the wrong one cannot pass for the
// right one.
constexpr tPTHandle kRecord = 500, kSession = 600, kCall = 700;

class BlankCommandsTest : public ::testing::Test {
 protected:
  // The session and the blank's record are put into the host's model before the blank that names
  // them is built. The window's calls are cleared last, so that binding the blank does not show up
  // in what a test counts.
  void SetUp() override {
    host.Model().AddSession(kSession);
    host.Model().currentSession = kSession;
    host.Model().AddCall(kCall);
    record = &host.Model().AddBlank(kRecord);
    blank = std::make_unique<TestBlank>(blankClass, kRecord, kSession, 9);
    window.SetBlank(blank.get());
    window.calls.clear();
  }
  // The blank goes while the window, the host and the module state are still alive. Left to the
  // members' own destruction, the module state and the window would go before it.
  void TearDown() override { blank.reset(); }
  // Runs a command answering every question with answer; returns the questions asked.
  std::vector<std::string> Run(tBlankCommand command, bool answer) {
    std::vector<std::string> asked;
    // The callback stands in for the operator: it notes each question and gives the same answer to
    // all of them. An empty result therefore means that the command asked nothing.
    RunBlankCommand(window, command, [&](const std::string& question) {
      asked.push_back(Cp1251ToUtf8(question));
      return answer;
    });
    return asked;
  }

  PtHost host;
  TestBlankClass blankClass;
  std::unique_ptr<TestBlank> blank;
  FakeWindow window;
  ExchangeModel::BlankRecord* record = nullptr;
  ModuleState moduleState{PtHost::Callback()};
};
}  // namespace

TEST_F(BlankCommandsTest, ConfirmedCommandsAskThenRunTheOperation) {
  struct Case {
    tBlankCommand command;
    const char* question;
    const char* operation;
  } cases[] = {
      {tBlankCommand::Archive, "Архивировать бланк?", "archive"},
      {tBlankCommand::Annul, "Аннулировать заказ?", "annul"},
      {tBlankCommand::Postpone, "Отложить заказ?", "postpone"},
      {tBlankCommand::Duplicate, "Создать дубль бланка?", "duplicate"},
  };
  // Each command runs twice, first refused and then confirmed. The operations are cleared at the
  // start of each round, so the final comparison shows exactly one operation, sent by the second
  // run.
  for (const Case& c : cases) {
    record->operations.clear();
    EXPECT_EQ(Run(c.command, false), std::vector<std::string>{Cp1251ToUtf8(c.question)});
    EXPECT_TRUE(record->operations.empty()) << c.operation;  // cancelled: nothing sent
    EXPECT_EQ(Run(c.command, true).size(), 1u);
    EXPECT_EQ(record->operations, std::vector<std::string>{c.operation});
  }
  record->operations.clear();
  EXPECT_TRUE(Run(tBlankCommand::Execute, false).empty());  // executing asks nothing
  EXPECT_EQ(record->operations, std::vector<std::string>{"execute"});
  // Every command first committed the window's input.
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "commit"), 9);
}

// The answer would be yes, so the empty operation list can only come from the check, which runs
// before the question.
TEST_F(BlankCommandsTest, ARefusedCheckShowsItsReasonAndAsksNothing) {
  blank->LoadFromText("99.-1=5\r\n");  // the test blank refuses to archive twice
  EXPECT_TRUE(Run(tBlankCommand::Archive, true).empty());
  EXPECT_TRUE(record->operations.empty());
  ASSERT_EQ(record->shownMessages.size(), 1u);
  EXPECT_EQ(Cp1251ToUtf8(record->shownMessages[0]), Cp1251ToUtf8("Бланк уже в архиве"));
}

TEST_F(BlankCommandsTest, AReadOnlyOrMissingBlankDoesNothing) {
  blank->SetViewOnly(true);
  EXPECT_TRUE(Run(tBlankCommand::Archive, true).empty());
  EXPECT_TRUE(window.calls.empty());
  window.SetBlank(nullptr);
  // Unbinding the blank may itself leave calls in the list, so it is cleared to leave only what
  // Execute does.
  window.calls.clear();
  EXPECT_TRUE(Run(tBlankCommand::Execute, true).empty());
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(record->operations.empty());
}

// The session's count of 1 shows that it was told exactly once, and the window must be both
// unbound and hidden.
TEST_F(BlankCommandsTest, ReturnToQueueUnbindsAndTellsTheSession) {
  Run(tBlankCommand::ReturnToQueue, true);
  EXPECT_EQ(window.blank, nullptr);
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(host.Model().FindSession(kSession)->returnedToQueue, 1);
}

TEST_F(BlankCommandsTest, AttachingTakesTheSessionsSelectedCall) {
  Run(tBlankCommand::AttachAsA, true);
  ASSERT_EQ(record->shownMessages.size(), 1u);  // no call selected
  EXPECT_EQ(Cp1251ToUtf8(record->shownMessages[0]), Cp1251ToUtf8("Не указан вызов для привязки!"));

  // The same kind of command now succeeds because the session names a call, and the letter B shows
  // that the party comes from the command.
  host.Model().FindSession(kSession)->selectedCall = kCall;
  Run(tBlankCommand::AttachAsB, true);
  EXPECT_EQ(host.Model().FindSession(kSession)->attachedCalls,
            (std::vector<std::pair<tPTHandle, char>>{{kCall, 'B'}}));

  record->calls['A'] = kCall;  // party A is taken: the check refuses
  // The reason is put in by hand, so the last check shows that a refusal displays the blank's last
  // error. The attached list must stay at the one entry made for B.
  blank->SetLastError("Вызов А уже привязан");
  Run(tBlankCommand::AttachAsA, true);
  EXPECT_EQ(host.Model().FindSession(kSession)->attachedCalls.size(), 1u);
  EXPECT_EQ(Cp1251ToUtf8(record->shownMessages.back()), Cp1251ToUtf8("Вызов А уже привязан"));
}
