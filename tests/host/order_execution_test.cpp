// The host plays the exchange's part of an order: a call for party B comes only from the
// order's execution, which the module asks for (HCM_BLANK_EXECUTE) once the operator has
// pressed PgUp in its window and its checks have passed. So an order the module does not
// execute is never talked, archived or charged, however the scenario goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/report.h"
#include "cli/scenario_file.h"
#include "cli/scenario_runner.h"
#include "exchange/pt_host.h"
#include "module_keyboard.h"
#include "protocol/message_codes.h"
#include "store/tariff_engine.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t kUnit = 10000;
constexpr tPTHandle kRecord = 0x5001;

// A pt-host run in this process: the product module, the operator's keyboard on its windows,
// a database in memory with the demo's exchange (the phone 111's account, the service X at
// 30.00, a minute to Moscow at 5.00).
class ScenarioHost {
 public:
  ScenarioHost() {
    host.SetKeyboard(ModuleWindowKeyboard());
    host.Model().UseDatabase(Database::Open(":memory:"));
    host.Model().tariff.UseEngine();
    EXPECT_EQ(host.Initialize().result, 1);
    host.Model().tariff.Engine().SeedWhenFresh({"error_texts", "demo"});
  }
  ~ScenarioHost() {
    host.Finalize();
    std::fclose(FQuiet);
  }

  void Run(const std::string& text, const std::string& name) {
    Report report(false, FQuiet);
    ScenarioRunner(host, report).Run(ReadScenario(WithOrderNumber(text, 1111, kRecord), name));
  }

  // The party-B calls the blank was told of, each while the host answered the blank's
  // HCM_BLANK_EXECUTE, which it took: inside the execution.
  int PartyBCallsInsideAnExecution() {
    const std::vector<TraceEntry>& entries = host.GetTrace().Entries();
    int calls = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const TraceEntry& e = entries[i];
      if (e.entryPoint || e.direction != MessageDirection::ToModule ||
          e.code != PTM_BLANK_CALL_ATTACHED)
        continue;
      const ExchangeModel::Call* call =
          host.Model().FindCall(tPTHandle(StrToIntDef(e.Sent("call"), 0)));
      if (!call || call->letter != 'B') continue;
      size_t outer = i;
      while (outer > 0 && entries[outer].depth >= e.depth) --outer;
      const TraceEntry& within = entries[outer];
      EXPECT_TRUE(within.depth == e.depth - 1 && within.code == HCM_BLANK_EXECUTE &&
                  within.direction == MessageDirection::ToHost && within.handle == kRecord &&
                  within.result)
          << "party B called unasked: " << e.ToText();
      ++calls;
    }
    return calls;
  }
  bool Executed() {
    for (const TraceEntry* e : host.GetTrace().Named("HCM_BLANK_EXECUTE"))
      if (e->result) return true;
    return false;
  }
  int64_t Charged() {
    int64_t charged = 0;
    for (const auto& [id, service] : host.Model().tariff.Engine().Services())
      charged += service.charged;
    return charged;
  }

  PtHost host{PT_SERVICE_MODULE};

 private:
  std::FILE* FQuiet = std::fopen("/dev/null", "w");
};

std::string FileText(const fs::path& path) { return ScenarioText(path.string()); }
}  // namespace

// The demo and every scenario shipped beside it: party B is called, and only once the order
// was executed.
TEST(OrderExecutionTest, EveryShippedScenarioCallsPartyBOnlyOnceTheOrderIsExecuted) {
  int scenarios = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(PT_SCENARIO_DIR)) {
    if (file.path().extension() != ".pts") continue;
    SCOPED_TRACE(file.path().filename().string());
    ++scenarios;
    ScenarioHost run;
    run.Run(FileText(file.path()), file.path().filename().string());
    EXPECT_GE(run.PartyBCallsInsideAnExecution(), 1);
    EXPECT_TRUE(run.Executed());
    // The talk was charged with the ordered service: 30.00 and three begun minutes at 5.00.
    EXPECT_EQ(run.Charged(), 45 * kUnit);
    EXPECT_EQ(run.host.Model().store.Find(kRecord)->status, 5);
  }
  EXPECT_GE(scenarios, 2);  // the demo and the talk of 125 seconds at least
}

// An order whose phone has no account, or an account the ledger lets it only view, is not
// executed: the module says why, the exchange places no call for party B, and whatever the
// exchange does afterwards the order is never talked, archived or charged. One with full
// access, the same steps, is.
TEST(OrderExecutionTest, AnOrderWithoutFullAccessIsNeverTalkedArchivedOrCharged) {
  const struct {
    const char* name;
    const char* phone;
    const char* access;
    bool executed;
    const char* said;  // what the module tells the operator; nullptr: nothing to tell
  } cases[] = {
      {"a phone without an account", "222", "full", false, "Нет счета для оплаты заказа"},
      {"an account it may only view", "333", "view", false, "Счет разрешен только для просмотра"},
      {"an account of full access", "333", "full", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string phone = c.phone;
    ScenarioHost run;
    run.Run("session 0x6001\n"
            "account 7 phones=333 balance=500.00 currency=810 access=" + std::string(c.access) +
                "\n"
                "open record={record} session=0x6001 blank-id={blank-id} order={order} phone=" +
                phone + " data=\"localPhones=" + phone +
                "\\r\\ndestPhones=84951234567\\r\\nServNotes=X\\r\\nnumLKA=4\\r\\n"
                "numLKB=5\\r\\n\"\n"
                "attach A call=0x7001 channel=4 caller=" + phone + "\n"
                "execute\n"
                "answer A\n"
                "answer B\n"
                "talk-start\n"
                "services-start\n"
                "tick 10\n"
                "release B\n"
                "release A\n"
                "detach B\n"
                "detach A\n"
                "archive\n"
                "save\n",
            "access.pts");
    const ExchangeModel::BlankRecord& record = *run.host.Model().FindBlank(kRecord);
    EXPECT_EQ(run.Executed(), c.executed);
    EXPECT_EQ(run.PartyBCallsInsideAnExecution(), c.executed ? 1 : 0);
    EXPECT_EQ(record.talkSeconds > 0, c.executed);
    EXPECT_EQ(run.host.Model().store.Find(kRecord)->status == 5, c.executed);
    // The ordered service and a begun minute.
    EXPECT_EQ(run.Charged(), c.executed ? 35 * kUnit : 0);
    EXPECT_EQ(run.host.Model().tariff.Engine().Balance(7), c.executed ? 465 * kUnit : 500 * kUnit);
    if (c.said) {
      ASSERT_FALSE(record.shownMessages.empty()) << "the module says why";
      EXPECT_EQ(record.shownMessages.front(), c.said);
    }
  }
}
