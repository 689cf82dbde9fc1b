// Scenario files: what a step line gives, and how a fault names its file, line and the form
// the step expects.
#include "cli/scenario_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scenario/random_order.h"
#include "support/text.h"

TEST(ScenarioFile, ReadsValuesQuotesEscapesAndComments) {
  const auto steps = ReadScenario(
      std::string("# an order\n"
      "\n"
      "open record=0x5002 blank-id=0x200000458 data=\"localPhones=111\\r\\nX=\\x41 #\\\"\" # comment\r\n"
      "hostile-connect b call=0x7001 phone=111 channel=4\n"
      "account 1 phones=111 balance=-0.0125\n") +
          Cp1251ToUtf8("currency 810 name=РУБ\n") +
      "tick\n",
      "order.pts");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[0].Int("record"), 0x5002);
  EXPECT_EQ(steps[0].Int("blank-id"), 0x200000458);
  // Inside quotes '#' is a character; after them it begins the comment.
  EXPECT_EQ(steps[0].Text("data"), "localPhones=111\r\nX=A #\"");
  EXPECT_EQ(steps[0].text, "open record=0x5002 blank-id=0x200000458 data=\"localPhones=111\\r\\nX=\\x41 #\\\"\"");
  EXPECT_EQ(steps[1].Party(), 'B');
  EXPECT_EQ(steps[2].Money("balance"), -125);
  // The file is UTF-8; the module's texts are Windows-1251.
  EXPECT_EQ(steps[3].Text("name"), "РУБ");
  EXPECT_EQ(steps[4].Int("seconds", 1), 1);
  EXPECT_FALSE(steps[4].Has("seconds"));
}

TEST(ScenarioFile, AFaultNamesTheFileTheLineAndWhatTheStepExpects) {
  const std::string open = "open record=1\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {open + "tlk\n", "t.pts:2: unknown step \"tlk\"; the steps are: session, account"},
      {"tick 5\n", "t.pts:1: tick acts on an order: an \"open\" step comes first"},
      {open + "tick five\n",
       "t.pts:2: tick seconds: \"five\" is not a 32-bit whole number; expected: tick [<seconds:int>]"},
      {open + "tick 5 6\n", "t.pts:2: tick: one value too many (\"6\")"},
      {open + "hostile-connect A call=1 phone=1\n",
       "t.pts:2: hostile-connect: channel= is missing; expected: hostile-connect <party> "
       "call=<handle> phone=<text> channel=<int>"},
      // Party B's call comes from the execute step, or from a host named hostile.
      {open + "attach B call=1 caller=111\n",
       "t.pts:2: attach party: only party A rings in; party B's call the exchange places when "
       "the order is executed (a hostile host's unasked call: hostile-attach)"},
      {open + "attach A call=1\n", "t.pts:2: attach: caller= is missing"},
      {open + "release C\n", "t.pts:2: release party: \"C\" is not a party (A or B)"},
      {open + "dial A chanel=4\n", "t.pts:2: dial has no chanel="},
      {open + "dial A channel=4 channel=5\n", "t.pts:2: dial: channel= is given twice"},
      {"open record=-1\n", "t.pts:1: open record: \"-1\" is not a handle"},
      {"account 1 phones=1 balance=1.23456\n", "t.pts:1: account balance: \"1.23456\" is not an amount"},
      {"account 1 phones=1 balance=1 type=savings\n",
       "t.pts:1: account type: \"savings\" is none of debit|credit|unlimited"},
      {"send PTM_NO_SUCH\n", "t.pts:1: send code: \"PTM_NO_SUCH\" is neither a message"},
      {"describe data=\"open\n", "t.pts:1: a quote is not closed"},
      {"describe data=\"\\q\"\n", "t.pts:1: unknown escape in quotes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReadScenario(c.text, "t.pts");
      ADD_FAILURE() << "no fault";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
}

// An order step's text, as the random orders print it, is a line of a scenario file that reads
// back as the same step: the file, its runner and the random orders share one table of steps.
TEST(ScenarioFile, EveryOrderStepsTextReadsBackAsTheSameStep) {
  std::vector<OrderStep> steps;
  for (uint32_t seed = 1; seed <= 20; ++seed)
    for (const OrderStep& step : RandomOrder(seed, 60)) steps.push_back(step);
  OrderStep connect;
  connect.kind = OrderStep::Kind::HostileConnect;
  connect.party = 'B';
  connect.call = 0x7009;
  connect.setup = OrderScenario::CallSetup::Outgoing("8 495 123", 6);
  OrderStep change;
  change.kind = OrderStep::Kind::Change;
  change.value = 2;
  change.dial = "";
  OrderStep quietCaller;
  quietCaller.kind = OrderStep::Kind::Attach;
  quietCaller.setup = OrderScenario::CallSetup::Incoming(3, Utf8ToCp1251("Иван \"#\\\t"));
  OrderStep execute;
  execute.kind = OrderStep::Kind::Execute;
  steps.insert(steps.end(), {connect, change, quietCaller, execute});

  std::string text = "open record=1\n";
  for (const OrderStep& step : steps) text += step.ToText() + "\n";
  const std::vector<ScenarioStep> read = ReadScenario(text, "random.pts");
  ASSERT_EQ(read.size(), steps.size() + 1);
  std::set<OrderStep::Kind> kinds;
  for (size_t i = 0; i < steps.size(); ++i) {
    const OrderStepForm* form = FindOrderStep(read[i + 1].verb);
    ASSERT_NE(form, nullptr) << read[i + 1].text;
    EXPECT_EQ(ReadOrderStep(*form, read[i + 1].values).ToText(), steps[i].ToText());
    kinds.insert(steps[i].kind);
  }
  EXPECT_EQ(kinds.size(), OrderStepForms().size());
}
