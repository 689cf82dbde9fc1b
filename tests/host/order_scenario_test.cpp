// OrderScenario and RandomOrder against the built modules: each step leaves the exchange
// model where the exchange would be and sends the blank a workstation's messages in order;
// random orders, sensible or not, run through both modules.
#include "scenario/order_scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/blank_property_ids.h"
#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "scenario/random_order.h"

namespace {
// The expected message texts below spell these handles out in hex, as in "call=0x7001", so a
// changed value here must be changed there too.
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001, kCallA = 0x7001, kCallB = 0x7002;
using Scenario = OrderScenario;

// The host's messages to the module from trace entry from on, as "NAME {fields sent}".
std::vector<std::string> SentSince(const Trace& trace, size_t from) {
  std::vector<std::string> sent;
  // Callers pass the trace's size taken before a step, so what is listed is what that step alone
  // added.
  for (size_t i = from; i < trace.Size(); ++i) {
    const TraceEntry& e = trace.Entries()[i];
    // Entry-point calls and the module's own requests to the host are in the same trace. Left in,
    // they would break the exact lists the tests compare.
    if (e.entryPoint || e.direction != MessageDirection::ToModule) continue;
    std::string line(e.Name());
    // The braces tell a message with a block from one without. A block with no fields sent gives
    // "NAME {}", and a message without a block gives the bare name, as with PTM_BLANK_TIMER.
    if (e.hasBlock) {
      line += " {";
      const std::vector<DecodedField>& fields = e.SentFields();
      for (size_t f = 0; f < fields.size(); ++f)
        line += (f ? " " : "") + fields[f].name + "=" + fields[f].value;
      line += "}";
    }
    sent.push_back(line);
  }
  return sent;
}

// Gives each test an initialised host with one open blank and a scenario that drives it. The
// assertions in SetUp are fatal, so a test body never runs with order still null.
class OrderScenarioTest : public ::testing::Test {
 protected:
  // The module is a constructor argument so that a derived fixture can run the same setup against
  // another one.
  explicit OrderScenarioTest(const char* module = PT_TEST_MODULE) : host(module) {}
  void SetUp() override {
    ASSERT_EQ(host.Initialize().result, 1);
    const tPTHandle blank = Scenario::OpenBlank(host, kRecord, kSession);
    ASSERT_NE(blank, 0u);
    order = std::make_unique<Scenario>(host, blank, kRecord);
  }
  // The result of FindCall is dereferenced unchecked, so the handle must be of a call the test has
  // already attached. A detached call can still be looked up.
  ExchangeModel::Call& Call(tPTHandle handle) { return *host.Model().FindCall(handle); }
  // Valid only while the order has a connection, which takes both parties' calls to come about.
  // The lookup is dereferenced unchecked.
  ExchangeModel::Connection& Connection() {
    return *host.Model().FindConnection(order->Connection());
  }

  PtHost host;
  // Declared after host, on which it is built, so it is destroyed first.
  std::unique_ptr<Scenario> order;
};

class ServiceOrderScenarioTest : public OrderScenarioTest {
 protected:
  ServiceOrderScenarioTest() : OrderScenarioTest(PT_SERVICE_MODULE) {}
  // Asks the module itself by a property message, so the count can be compared with the
  // talkSeconds the host's model keeps. The two are separate counters.
  int64_t TalkSecondsOfTheBlank() {
    BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_GET_PROPERTY);
    block.SetInt("propertyId", BP_TALK_SECONDS);
    // Four zero bytes reserve the room the module writes its answer into, the size of the int32_t
    // read back below.
    block.PutArea("value", std::string(4, '\0'));
    EXPECT_TRUE(host.Send(order->Blank(), PTM_BLANK_GET_PROPERTY, block).result);
    return BlockGet<int32_t>(block.Bytes("value").data(), 0);
  }
};

// The value shows only as its length, so this text is the same for every second of talk. The
// number of seconds is checked through the record instead.
const std::string kSeconds =
    "PTM_BLANK_SET_PROPERTY {propertyId=4 valueSize=4 valueOffset=21 value=<4 bytes>}";
const std::string kCheck = "PTM_BLANK_CHECK_TALK_LIMIT {}";
const std::string kTimer = "PTM_BLANK_TIMER";
}  // namespace

// One order is carried through the whole table, and each row starts from the state the rows before
// it left. A row moved, removed or added changes what later rows must expect.
TEST_F(OrderScenarioTest, AnOrdersLifeLeavesTheModelAsTheExchangeAndTellsTheBlankInOrder) {
  struct Row {
    const char* step;
    std::function<Scenario::Outcome()> run;
    // The complete list in order: a message too many, missing or out of turn fails the row.
    std::vector<std::string> sent;
    std::function<void()> check;
  };
  // A reference and not a copy, so the checks see the record as each step leaves it. It is still
  // read after the destroy, when only its moduleHandle has gone to 0.
  const ExchangeModel::BlankRecord& record = order->Record();
  const std::vector<Row> rows = {
      {"A rings in on channel 5",
       [&] {
         return order->AttachCall('A', kCallA, Scenario::CallSetup::Incoming(5, "4951234567"));
       },
       {"PTM_BLANK_CALL_ATTACHED {call=0x7001}"},
       [&] {
         EXPECT_EQ(Call(kCallA).letter, 'A');
         EXPECT_EQ(Call(kCallA).channel, 5);
         EXPECT_EQ(Call(kCallA).incoming, 1);
         // Incoming was given channel 5, so the call is on a channel at once and needs no Dial.
         EXPECT_EQ(Call(kCallA).state, Scenario::kCallOnChannel);
         EXPECT_EQ(record.calls.at('A'), kCallA);
         EXPECT_EQ(record.callerNumber, "4951234567");
         EXPECT_EQ(record.connection, 0u);  // one party is no link yet
       }},
      {"B is set up to dial",
       [&] { return order->AttachCall('B', kCallB, Scenario::CallSetup::Outgoing("84951112233")); },
       {"PTM_BLANK_CALL_ATTACHED {call=0x7002}"},
       [&] {
         // Outgoing was given no channel here, so the call waits with channel -1 until the Dial
         // row puts it on channel 7.
         EXPECT_EQ(Call(kCallB).state, Scenario::kCallWaiting);
         EXPECT_EQ(Call(kCallB).channel, -1);
         EXPECT_EQ(Call(kCallB).dialText, "84951112233");
         // The second party's call brings the connection about. It stays idle until the talk
         // starts, even after both have answered.
         EXPECT_EQ(record.connection, order->Connection());
         EXPECT_EQ(Connection().state, Scenario::kConnectionIdle);
       }},
      {"B changes its number",
       [&] { return order->Change('B', 3, "84951112244"); },
       {"PTM_BLANK_CALL_CHANGED {call=0x7002 value=3}"},
       [&] { EXPECT_EQ(Call(kCallB).dialText, "84951112244"); }},
      {"B is dialled on channel 7",
       [&] { return order->Dial('B', 7); },
       {"PTM_BLANK_CALL_STATE_CHANGED {call=0x7002}"},
       [&] {
         EXPECT_EQ(Call(kCallB).channel, 7);
         EXPECT_EQ(Call(kCallB).state, Scenario::kCallOnChannel);
         EXPECT_EQ(Call(kCallB).linkState, Scenario::kLinkRinging);
       }},
      {"B answers",
       [&] { return order->Answer('B'); },
       {"PTM_BLANK_CALL_ANSWERED {call=0x7002}"},
       [&] { EXPECT_EQ(Call(kCallB).linkState, Scenario::kLinkConnected); }},
      {"A is put through",
       [&] { return order->Answer('A'); },
       {"PTM_BLANK_CALL_ANSWERED {call=0x7001}"},
       [&] { EXPECT_EQ(Call(kCallA).linkState, Scenario::kLinkConnected); }},
      {"the talk starts",
       [&] { return order->StartTalk(); },
       {"PTM_BLANK_TALK_STARTED"},
       [&] { EXPECT_EQ(Connection().state, Scenario::kConnectionTalking); }},
      {"two seconds of talk",
       [&] { return order->Tick(2); },
       {kSeconds, kCheck, kTimer, kSeconds, kCheck, kTimer},
       [&] {
         // Each tick of a talk sends the seconds, then the limit check, then the timer. Tick(2)
         // sends that whole group twice and does not send one message for two seconds.
         EXPECT_EQ(record.talkSeconds, 2);
         EXPECT_TRUE(Connection().limitNear.has_value());  // the blank answered the check
       }},
      {"B's tariff times",
       [&] {
         // The message names only the call. The four numbers travel through the model's
         // tariffData, whose last member the check reads.
         return order->ChangeTariffData('B', {1, 2, 3, 4});
       },
       {"PTM_BLANK_CALL_TAR_CHANGED {call=0x7002}"},
       [&] { EXPECT_EQ(Call(kCallB).tariffData->d, 4); }},
      {"event 25", [&] { return order->Event25(); }, {"PTM_BLANK_EVENT_25"}, [] {}},
      {"event 26", [&] { return order->Event26(1); }, {"PTM_BLANK_EVENT_26 {value=1}"}, [] {}},
      {"event 27",
       [&] { return order->Event27(2, 1); },
       {"PTM_BLANK_EVENT_27 {value=2 flag=1}"},
       [] {}},
      {"event 2C", [&] { return order->Event2C(); }, {"PTM_BLANK_EVENT_2C"}, [] {}},
      {"B hangs up during the talk",
       [&] { return order->Release('B'); },
       {"PTM_BLANK_TALK_STOPPED", "PTM_BLANK_CALL_RELEASED {call=0x7002}"},
       [&] {
         // A release in the middle of a talk stops the talk first, which is why
         // PTM_BLANK_TALK_STOPPED comes before the release in the list above.
         EXPECT_EQ(Call(kCallB).state, Scenario::kCallReleased);
         EXPECT_EQ(Call(kCallB).linkState, Scenario::kLinkIdle);
         // The release resets the link but keeps the channel number.
         EXPECT_EQ(Call(kCallB).channel, 7);
         // The idle connection still exists, so the tick in the next row checks the limit and
         // sends the timer but no seconds.
         EXPECT_EQ(Connection().state, Scenario::kConnectionIdle);
       }},
      {"a second without talk",
       [&] { return order->Tick(); },
       {kCheck, kTimer},
       [&] { EXPECT_EQ(record.talkSeconds, 2); }},
      {"A ends",
       [&] { return order->Release('A', Scenario::kCallFailed); },
       {"PTM_BLANK_CALL_RELEASED {call=0x7001}"},
       [&] { EXPECT_EQ(Call(kCallA).state, Scenario::kCallFailed); }},
      {"B leaves the order",
       [&] { return order->Detach('B'); },
       {"PTM_BLANK_CALL_DETACHED {call=0x7002}"},
       [&] {
         EXPECT_EQ(record.calls.count('B'), 0u);
         EXPECT_EQ(record.connection, order->Connection());  // A still holds it
       }},
      {"A leaves the order",
       [&] { return order->Detach('A'); },
       {"PTM_BLANK_CALL_DETACHED {call=0x7001}"},
       [&] {
         EXPECT_TRUE(record.calls.empty());
         // The connection goes only with the last party, and from then on a tick sends nothing but
         // the timer.
         EXPECT_EQ(record.connection, 0u);
         EXPECT_EQ(Call(kCallA).letter, 'A');  // the host still knows whose it was
       }},
      {"no connection, no limit check", [&] { return order->Tick(); }, {kTimer}, [] {}},
      {"archive",
       [&] { return order->Archive(); },
       {"PTM_BLANK_ARCHIVE {}"},
       [&] { EXPECT_EQ(record.operations, std::vector<std::string>{"archive"}); }},
      {"destroy",
       [&] { return order->Destroy(); },
       {"PTM_OBJECT_DESTROY"},
       [&] { EXPECT_EQ(record.moduleHandle, 0u); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    // Taken before the step runs, so that SentSince leaves out all earlier rows.
    const size_t mark = host.GetTrace().Size();
    const Scenario::Outcome outcome = row.run();
    EXPECT_TRUE(outcome.reply.result) << host.GetTrace().ToText();
    EXPECT_EQ(outcome.reply.errOut, PTE_OK);
    EXPECT_EQ(SentSince(host.GetTrace(), mark), row.sent);
    row.check();
  }
}

// An answer is optional so that a message with none can be told from one answered with zero. A
// tick hands back the answer of its limit check, if it made one.
TEST_F(OrderScenarioTest, AnswersComeBackWhereTheMessageHasOne) {
  order->AttachCall('A', kCallA);
  order->AttachCall('B', kCallB);
  const struct {
    const char* step;
    std::function<Scenario::Outcome()> run;
    std::optional<int64_t> answer;
  } rows[] = {
      {"answer", [&] { return order->Answer('A'); }, 1},
      {"limit check", [&] { return order->CheckTalkLimit(); }, 1},
      {"a tick that checks", [&] { return order->Tick(); }, 1},
      {"a tick that does not",
       [&] {
         // Period 0 turns the check off and stays set for the rows that follow, so another ticking
         // row added below would have no answer either.
         order->SetLimitCheckPeriod(0);
         return order->Tick();
       },
       std::nullopt},
      {"event 2C has none", [&] { return order->Event2C(); }, std::nullopt},
      {"annul", [&] { return order->Annul(); }, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    EXPECT_EQ(row.run().answer, row.answer);
  }
}

// No talk is started here: the two attached calls make the connection, and that is enough for the
// check.
TEST_F(OrderScenarioTest, TheLimitIsCheckedEveryPeriodOfTicksWhileConnected) {
  order->AttachCall('A', kCallA);
  order->AttachCall('B', kCallB);
  // Six ticks give six checks at period 1, three at period 2, and one at period 4, as a second
  // would need eight ticks. Period 0 gives none. The timer goes out on every tick regardless.
  for (const auto& [period, checks] : {std::pair{1, 6}, {2, 3}, {4, 1}, {0, 0}}) {
    SCOPED_TRACE(period);
    order->SetLimitCheckPeriod(period);
    // Without this the counts would include the ticks of the periods before.
    host.GetTrace().Clear();
    order->Tick(6);
    EXPECT_EQ(host.GetTrace().Named("PTM_BLANK_CHECK_TALK_LIMIT").size(), size_t(checks));
    EXPECT_EQ(host.GetTrace().Named("PTM_BLANK_TIMER").size(), 6u);
  }
}

TEST_F(OrderScenarioTest, StepsOutOfOrderAreStillSentAndAnswered) {
  // Steps for a party that never had a call name call 0.
  Scenario::Outcome outcome = order->Release('B');
  EXPECT_EQ(host.GetTrace().Last("PTM_BLANK_CALL_RELEASED")->Sent("call"), "0x0");
  EXPECT_EQ(outcome.reply.errOut, PTE_OK);

  // A release before the answer, a detach twice: the second names the same call and
  // leaves the model as the first did.
  order->AttachCall('A', kCallA, Scenario::CallSetup::Incoming(5, "111"));
  order->Release('A', Scenario::kCallFailed);
  EXPECT_EQ(Call(kCallA).linkState, Scenario::kLinkIdle);
  order->Detach('A');
  outcome = order->Detach('A');
  EXPECT_EQ(outcome.reply.errOut, PTE_OK);
  EXPECT_EQ(host.GetTrace().Named("PTM_BLANK_CALL_DETACHED").size(), 2u);
  EXPECT_EQ(host.GetTrace().Last("PTM_BLANK_CALL_DETACHED")->Sent("call"), "0x7001");
  EXPECT_TRUE(order->Record().calls.empty());

  // A talk without a connection counts no seconds.
  order->StartTalk();
  order->Tick(3);
  EXPECT_FALSE(order->Talking());
  EXPECT_EQ(order->Record().talkSeconds, 0);

  // After the destroy the blank's old handle names nothing.
  EXPECT_EQ(order->Destroy().reply.errOut, PTE_OK);
  // Marks where the next step's entries begin, so that the last line can show the message was
  // really sent, addressed to the destroyed blank's handle, and was not held back by the scenario.
  const size_t mark = host.GetTrace().Size();
  outcome = order->Answer('A');
  EXPECT_FALSE(outcome.reply.result);
  EXPECT_EQ(outcome.reply.errOut, PTE_NO_OBJECT);
  // A refused message leaves the answer empty, although the same step answers 1 on a living blank.
  EXPECT_FALSE(outcome.answer.has_value());
  EXPECT_EQ(order->Archive().reply.errOut, PTE_NO_OBJECT);
  EXPECT_EQ(host.GetTrace().Entries()[mark].handle, order->Blank());
}

// Three ticks of talk count 3, two ticks after the stop add nothing, and one tick of a second talk
// makes 4: a new talk goes on from the old count. A is never answered, and the talk starts all the
// same.
TEST_F(ServiceOrderScenarioTest, TheBlankCountsTheTalkSecondsTheHostTellsIt) {
  order->AttachCall('A', kCallA, Scenario::CallSetup::Incoming(5, "4951234567"));
  order->AttachCall('B', kCallB, Scenario::CallSetup::Outgoing("84951112233", 7));
  order->Answer('B');
  order->StartTalk();
  order->Tick(3);
  EXPECT_EQ(order->Record().talkSeconds, 3);
  EXPECT_EQ(TalkSecondsOfTheBlank(), 3);
  order->StopTalk();
  order->Tick(2);
  EXPECT_EQ(TalkSecondsOfTheBlank(), 3);
  order->StartTalk();
  order->Tick(1);
  EXPECT_EQ(TalkSecondsOfTheBlank(), 4);
}

TEST(RandomOrder, TheSameSeedGivesTheSameOrderOneLineAStep) {
  const std::string text = OrderText(RandomOrder(7, 40));
  EXPECT_EQ(OrderText(RandomOrder(7, 40)), text);
  EXPECT_NE(OrderText(RandomOrder(8, 40)), text);
  // Every step ends its line, the last one too, so 40 steps give 40 line breaks.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
  // The numbering starts at 1, as does the step number in the failure text of RandomOrderRun, so a
  // failed step can be found in the printed order.
  EXPECT_EQ(text.substr(0, 5), "  1. ");
  OrderStep attach;
  attach.kind = OrderStep::Kind::Attach;
  attach.party = 'A';
  attach.call = 0x7002;
  attach.setup = Scenario::CallSetup::Incoming(7, "4951234567");
  EXPECT_EQ(attach.ToText(), "attach A call=0x7002 channel=7 caller=4951234567");
  // A call the module did not ask for is the hostile host's.
  attach.kind = OrderStep::Kind::HostileAttach;
  attach.party = 'B';
  attach.setup = Scenario::CallSetup::Outgoing("84951234567");
  EXPECT_EQ(attach.ToText(), "hostile-attach B call=0x7002 channel=-1 dial=84951234567");
}

// The kinds are gathered over all 40 seeds, as no single order need contain every one.
TEST(RandomOrder, OrdersReachEveryStepAndSomeOutOfOrder) {
  std::set<OrderStep::Kind> kinds;
  int detachedWithoutCall = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Fresh for each seed, because each order starts with no calls.
    std::set<char> attached;
    for (const OrderStep& step : RandomOrder(seed, 60)) {
      kinds.insert(step.kind);
      if (step.kind == OrderStep::Kind::Attach || step.kind == OrderStep::Kind::HostileAttach)
        attached.insert(step.party);
      // erase returns 0 when the party has no call at that point. Attach A, detach A, detach A
      // counts once, for the second detach.
      if (step.kind == OrderStep::Kind::Detach && !attached.erase(step.party))
        ++detachedWithoutCall;
    }
  }
  // Every kind up to the destroy, and the hostile host's attach.
  EXPECT_EQ(kinds.size(), size_t(OrderStep::Kind::Destroy) + 2);
  // The expected size above is the kinds numbered 0 to Destroy, which is Destroy's value plus one,
  // and this one more.
  EXPECT_TRUE(kinds.count(OrderStep::Kind::HostileAttach));
  EXPECT_GT(detachedWithoutCall, 0);
}

// Every message of every step, sensible or not, is carried out while the blank lives and
// refused after its destroy; a failing seed prints its order.
class RandomOrderRun : public ::testing::TestWithParam<const char*> {};

// Each seed gets its own host and blank, so no order inherits state from another. The assertions
// are fatal, so the first wrong entry ends the test for that module and the later seeds are not
// tried.
TEST_P(RandomOrderRun, EveryMessageIsCarriedOutWhileTheBlankLives) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::vector<OrderStep> steps = RandomOrder(seed, 60);
    SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + OrderText(steps));
    PtHost host(GetParam());
    ASSERT_EQ(host.Initialize().result, 1);
    const tPTHandle blank = Scenario::OpenBlank(host, kRecord, kSession);
    ASSERT_NE(blank, 0u);
    Scenario order(host, blank, kRecord);
    bool destroyed = false;
    for (size_t i = 0; i < steps.size(); ++i) {
      const size_t mark = host.GetTrace().Size();
      RunStep(order, steps[i]);
      // One step can send several messages, or many for a tick, so every entry it added is
      // checked.
      for (size_t e = mark; e < host.GetTrace().Size(); ++e) {
        const TraceEntry& entry = host.GetTrace().Entries()[e];
        if (entry.direction != MessageDirection::ToModule) continue;
        // Releasing a handle the table no longer has is no error, only done already.
        const bool gone = destroyed && entry.code != PTM_OBJECT_DESTROY;
        ASSERT_EQ(entry.errOut, gone ? PTE_NO_OBJECT : PTE_OK)
            << "step " << i + 1 << ": " << entry.ToText();
        // A destroy sent a second time therefore has PTE_OK in errOut but a false result, while
        // any other message after the destroy has PTE_NO_OBJECT and a false result.
        ASSERT_EQ(entry.result, !destroyed) << "step " << i + 1 << ": " << entry.ToText();
      }
      // Set only after the step's entries are checked, because the first destroy is itself still
      // carried out and must have a true result.
      destroyed = destroyed || steps[i].kind == OrderStep::Kind::Destroy;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, RandomOrderRun,
                         ::testing::Values(PT_TEST_MODULE, PT_SERVICE_MODULE),
                         [](const auto& info) {
                           // The parameters may hold characters GoogleTest does not allow in a
                           // test name, so the name comes from the index. It must follow the order
                           // of the values above: index 0 is PT_TEST_MODULE.
                           return std::string(info.index == 0 ? "TestType" : "ServiceEx");
                         });
