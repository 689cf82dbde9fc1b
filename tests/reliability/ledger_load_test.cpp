// Several operators' hosts on one database at once, as an exchange runs them: pt-host
// processes each running whole orders one after another, half of them charging one shared
// debit account and the others an account each, some runs killed with SIGKILL half-way and
// run again. Afterwards every finished order is stored once and charged exactly its price,
// no debit account went below zero, every balance equals its postings, the postings sum to
// zero, and once the killed runs' reservations have expired nothing is held. On a database
// file (SQLite) and, when PT_TEST_POSTGRES names a server, on PostgreSQL.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "cli/scenario_file.h"
#include "host_runs.h"
#include "killed_order.h"
#include "ledger_audit.h"
#include "store/blank_store.h"
#include "store/ledger_audit.h"
#include "store/postgres/postgres_database.h"
#include "store/tariff_engine.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {
constexpr int32_t kSharedAccount = 1;
// Every tenth run of a process is killed half-way, then run again.
constexpr int kKillEvery = 10;
using Clock = HostClock;

struct LoadCase {
  const char* name;
  bool postgres;
  int processes;
  int ordersEach;
};
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LedgerLoadTest : public ::testing::TestWithParam<LoadCase> {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() /
              ("pt_ledger_load_" + std::to_string(getpid()) + "_" + GetParam().name);
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    if (!GetParam().postgres) {
      FDatabase = (FFolder / "ledger.db").string();
      return;
    }
    const char* server = std::getenv("PT_TEST_POSTGRES");
    if (!server || !*server)
      GTEST_SKIP() << "PT_TEST_POSTGRES names no PostgreSQL server (make test starts one)";
    // A schema of the test's own, kept while this connection lives; the processes reach it
    // through the search path.
    FSchemaHolder = PostgresDatabase::OpenInNewSchema(server, "pt_load");
    const std::string uri = server;
    FDatabase = uri + (uri.find('?') == std::string::npos ? "?" : "&") +
                "options=-csearch_path%3D" + FSchemaHolder->Schema();
  }
  void TearDown() override {
    FSchemaHolder.reset();
    fs::remove_all(FFolder);
  }
  std::string Path(const std::string& name) const { return (FFolder / name).string(); }

  std::vector<std::string> RunArguments(const std::string& scenario) const {
    return {"run", scenario, PT_SERVICE_MODULE, "--db", FDatabase};
  }

  fs::path FFolder;
  std::string FDatabase;
  std::shared_ptr<PostgresDatabase> FSchemaHolder;
};

TEST_P(LedgerLoadTest, EveryOrderIsChargedOnceAndTheLedgerAddsUp) {
  const LoadCase& load = GetParam();
  // Even processes charge the shared account, odd ones an account of their own.
  std::map<int, int32_t> accountOf;
  std::map<int, std::string> scenarioOf;
  for (int p = 0; p < load.processes; ++p) {
    const bool shared = p % 2 == 0;
    accountOf[p] = shared ? kSharedAccount : 100 + p;
    const std::string phone = shared ? "111" : std::to_string(3100 + p);
    scenarioOf[p] = Path("process" + std::to_string(p) + ".pts");
    std::ofstream(scenarioOf[p], std::ios::binary) << ScenarioFor(accountOf[p], phone);
  }

  // A first order makes and seeds the database; then every account gets room for its runs.
  const Clock::time_point first = Clock::now();
  const HostExit warmUp = RunHost(RunArguments(scenarioOf[0]), Path("first.out"));
  ASSERT_TRUE(warmUp.Succeeded()) << warmUp.Describe();
  const double orderSeconds = SecondsSince(first);
  std::map<int32_t, LedgerExpectation> expected;
  {
    TariffEngine engine(Database::Open(FDatabase));
    const int64_t perProcess = (load.ordersEach + load.ordersEach / kKillEvery + 2) *
                               (kOrderPrice + kRoomPerRun);
    for (int p = 0; p < load.processes; ++p) {
      const int32_t id = accountOf[p];
      if (id == kSharedAccount) continue;
      TariffEngine::Account account;
      account.phones = {std::to_string(3100 + p)};
      account.currencyId = 810;
      // As the scenario's account step makes it: a view-only account has no order executed.
      account.fullAccess = true;
      engine.AddAccount(id, account);
    }
    for (const auto& [p, id] : accountOf) {
      int processes = 0;
      for (const auto& [q, other] : accountOf) processes += other == id;
      engine.SetBalance(id, processes * perProcess);
    }
  }
  for (const auto& [p, id] : accountOf) {
    expected[id].account = id;
    expected[id].soleAccount = accountOf.size() == 1;
    ReadStart(FDatabase, expected[id]);
  }
  const int64_t revenueBefore = expected.begin()->second.startRevenue;

  // The processes at once; a killed run is run again, so each process finishes its orders.
  struct Finished {
    int process;
    StoredOrder order;
  };
  std::vector<std::vector<Finished>> finished(size_t(load.processes));
  std::vector<std::vector<std::string>> faults(size_t(load.processes));
  std::vector<int> killed(size_t(load.processes), 0);
  const Clock::time_point all = Clock::now();
  std::vector<std::thread> processes;
  for (int p = 0; p < load.processes; ++p)
    processes.emplace_back([&, p] {
      std::mt19937 random(20261216u + unsigned(p));
      std::uniform_real_distribution<double> delay(0.1 * orderSeconds, 0.9 * orderSeconds);
      for (int r = 0; r < load.ordersEach; ++r) {
        const std::string name = "p" + std::to_string(p) + "_r" + std::to_string(r);
        if (r % kKillEvery == kKillEvery / 2) {
          const HostRun run = StartHost(RunArguments(scenarioOf[p]), Path(name + "_killed.out"));
          std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
          kill(run.pid, SIGKILL);
          const HostExit exit = WaitHost(run);
          if (exit.Succeeded()) {
            if (const std::optional<StoredOrder> stored = StoredOrderOf(exit.output))
              finished[size_t(p)].push_back({p, *stored});
          } else {
            ++killed[size_t(p)];
          }
        }
        const HostExit exit = RunHost(RunArguments(scenarioOf[p]), Path(name + ".out"));
        const std::optional<StoredOrder> stored = StoredOrderOf(exit.output);
        if (!exit.Succeeded() || !stored)
          faults[size_t(p)].push_back(name + " failed: " + exit.Describe());
        else
          finished[size_t(p)].push_back({p, *stored});
      }
    });
  for (std::thread& process : processes) process.join();
  int killedRuns = 0;
  size_t finishedRuns = 0;
  for (int p = 0; p < load.processes; ++p) {
    killedRuns += killed[size_t(p)];
    finishedRuns += finished[size_t(p)].size();
  }
  std::printf("%s: %d processes x %d orders, %d killed and run again: %.1f s (one order %.2f s)\n",
              load.name, load.processes, load.ordersEach, killedRuns, SecondsSince(all),
              orderSeconds);

  // The killed runs' reservations expire, as once their timeout has passed, before a last order.
  ExpireAsMuchLater(FDatabase);
  const HostExit last = RunHost(RunArguments(scenarioOf[0]), Path("last.out"));
  ASSERT_TRUE(last.Succeeded()) << last.Describe();

  std::vector<std::string> found;
  for (const auto& runFaults : faults) found.insert(found.end(), runFaults.begin(), runFaults.end());
  // Each finished order: stored once, its services finished once each, its price charged.
  {
    std::shared_ptr<Database> db = Database::Open(FDatabase);
    Statement& services = db->Prepare(
        "SELECT count(*), coalesce(sum(charged), 0), coalesce(max(finishes), 0),"
        " coalesce(min(finishes), 0) FROM services WHERE blank_id = ?1");
    for (const auto& process : finished)
      for (const Finished& f : process) {
        services.Bind(1, f.order.blankId);
        if (!services.Step() || services.Int(0) == 0 || services.Int(1) != kOrderPrice ||
            services.Int(2) != 1 || services.Int(3) != 1)
          found.push_back("order " + std::to_string(f.order.orderNo) + " of process " +
                          std::to_string(f.process) + ": " + std::to_string(services.Int(0)) +
                          " services charged " + std::to_string(services.Int(1)) +
                          ", finished " + std::to_string(services.Int(3)) + " to " +
                          std::to_string(services.Int(2)) + " times");
        services.Reset();
      }
  }
  // The ledger's promises, account by account; the stored orders' once for all.
  const size_t started = 2 + finishedRuns + size_t(killedRuns);
  for (auto& [id, expectation] : expected) {
    for (const auto& process : finished)
      for (const Finished& f : process) expectation.reported.push_back(f.order);
    expectation.reported.push_back(*StoredOrderOf(warmUp.output));
    expectation.reported.push_back(*StoredOrderOf(last.output));
    expectation.fewestOrders = expectation.reported.size();
    expectation.mostOrders = started;
    for (const std::string& fault : LedgerFaults(FDatabase, expectation))
      found.push_back("account " + std::to_string(id) + ": " + fault);
  }
  // What all the accounts spent went to the revenue.
  {
    std::shared_ptr<Database> db = Database::Open(FDatabase);
    int64_t spent = 0;
    for (const auto& [id, expectation] : expected)
      spent += expectation.startBalance -
               db->QueryInt("SELECT balance FROM accounts WHERE id = " + std::to_string(id));
    const int64_t revenue =
        db->QueryInt("SELECT coalesce(sum(amount), 0) FROM postings WHERE account_id IN"
                     " (SELECT id FROM accounts WHERE role = 'revenue')") -
        revenueBefore;
    if (revenue != spent)
      found.push_back("the accounts spent " + std::to_string(spent) + ", the revenue got " +
                      std::to_string(revenue));
  }
  EXPECT_TRUE(found.empty()) << found.size() << " faults:\n" << [&] {
    std::string text;
    for (const std::string& fault : found) text += "  " + fault + "\n";
    return text;
  }();
}

// Twenty orders at once on an account whose money covers eleven of them: as many are paid as
// the money covers, the others charge nothing, and once every run has ended nothing is held
// (no ended order keeps a reservation), on either backend: the order's service asked last
// holds its reservation, so that no order holds its mark on both sides and keeps another
// from being paid.
TEST_P(LedgerLoadTest, OrdersAtOnceOnMoneyForSomeArePaidAsFarAsItGoesAndHoldNothingAfter) {
  constexpr int kOrders = 20;
  constexpr int64_t kMoney = 11 * kOrderPrice + 50000;  // 500.00
  const std::string scenario = Path("order.pts");
  std::ofstream(scenario, std::ios::binary) << ScenarioFor(kSharedAccount, "111");
  // A first order makes and seeds the database; then the account has the money.
  const HostExit warmUp = RunHost(RunArguments(scenario), Path("first.out"));
  ASSERT_TRUE(warmUp.Succeeded()) << warmUp.Describe();
  TariffEngine(Database::Open(FDatabase)).SetBalance(kSharedAccount, kMoney);

  std::vector<HostRun> runs;
  for (int i = 0; i < kOrders; ++i)
    runs.push_back(StartHost(RunArguments(scenario), Path("order" + std::to_string(i) + ".out")));
  std::vector<StoredOrder> orders;
  for (const HostRun& run : runs) {
    const HostExit exit = WaitHost(run);
    EXPECT_TRUE(exit.Succeeded()) << exit.Describe();
    if (const std::optional<StoredOrder> stored = StoredOrderOf(exit.output))
      orders.push_back(*stored);
  }
  ASSERT_EQ(orders.size(), size_t(kOrders));

  TariffEngine engine(Database::Open(FDatabase));
  int paid = 0;
  std::string charges;
  for (const StoredOrder& order : orders) {
    int64_t charged = 0;
    for (const auto& [id, service] : engine.ServicesOfBlank(order.blankId))
      charged += service.charged;
    paid += charged == kOrderPrice;
    if (charged != 0 && charged != kOrderPrice)
      charges += " order " + std::to_string(order.orderNo) + " " + std::to_string(charged);
  }
  EXPECT_EQ(charges, "") << "an order paid in part";
  EXPECT_EQ(paid, 11);
  EXPECT_EQ(engine.Balance(kSharedAccount), kMoney - paid * kOrderPrice);
  EXPECT_EQ(engine.Held(kSharedAccount), 0) << "money held by ended orders";
  // An unpaid order keeps the service whose finish the account could not pay open, holding
  // nothing, until its reservation expires (and the receivable owes it) or a top-up pays it.
  for (int32_t id : engine.OpenServices()) EXPECT_EQ(engine.FindService(id)->pending, 0) << id;
  EXPECT_EQ(AuditLedger(engine.Db()), std::vector<std::string>{});
}

// An order's host killed after each step of its talk in turn, its reservations left to expire,
// then the order taken up again from the store and archived: whichever step it died after, the
// order is archived, charged its mark once and at most its three minutes of talk (what the
// ledger had heard of before the kill), nothing of it stays open or held, and the ledger adds
// up, on either backend.
TEST_P(LedgerLoadTest, AnOrderKilledAfterAnyStepExpiredAndTakenUpAgainIsChargedOnce) {
  const std::string text = ScenarioFor(kSharedAccount, "111");
  // A first order makes and seeds the database.
  const std::string first = Path("first.pts");
  std::ofstream(first, std::ios::binary) << text;
  const HostExit warmUp = RunHost(RunArguments(first), Path("first.out"));
  ASSERT_TRUE(warmUp.Succeeded()) << warmUp.Describe();

  const std::vector<ScenarioStep> steps = ReadScenario(WithOrderNumber(text, 1, 1), "talk");
  size_t opened = 0;
  while (opened < steps.size() && steps[opened].verb != "open") ++opened;
  ASSERT_LT(opened, steps.size());
  std::vector<std::string> found;
  for (size_t last = opened; last + 1 < steps.size(); ++last) {
    const int32_t orderNo = 3000 + int32_t(last);
    const int64_t record = 0x5100 + int64_t(last);
    const int64_t blankId = (kScenarioDatabaseIndex << 32) | uint32_t(orderNo);
    const std::string where = "killed after \"" + steps[last].text + "\"";
    TariffEngine(Database::Open(FDatabase)).SetBalance(kSharedAccount, 500 * 10000);
    if (!RunStepsThenKill(PT_SERVICE_MODULE, FDatabase, WithOrderNumber(text, orderNo, record),
                          last + 1)) {
      found.push_back(where + ": the host did not get that far");
      continue;
    }
    ExpireAsMuchLater(FDatabase);
    // Taken up again as the store keeps it.
    std::string stored;
    if (const auto blank = BlankStore(Database::Open(FDatabase)).Find(record))
      stored = Cp1251ToUtf8(blank->storedText);
    const std::string resume = Path("resume.pts");
    std::ofstream(resume, std::ios::binary)
        << "session 0x6001\nopen record=" << record << " session=0x6001 blank-id=" << blankId
        << " order=" << orderNo << " phone=111 data=" << Quoted(stored)
        << "\narchive\nsave\ndestroy\n";
    const HostExit resumed = RunHost(RunArguments(resume), Path("resume.out"));
    if (!resumed.Succeeded()) found.push_back(where + ": taken up again: " + resumed.Describe());

    const std::shared_ptr<Database> db = Database::Open(FDatabase);
    TariffEngine engine(db);
    int64_t charged = 0;
    for (const TariffEngine::UsageRecord& usage : engine.UsageRecords())
      if (engine.FindService(usage.serviceId)->blankId == blankId)
        charged += usage.posted + usage.receivable;
    constexpr int64_t kMark = 300000, kMinute = 50000;
    if (charged < kMark || charged > kOrderPrice || (charged - kMark) % kMinute != 0)
      found.push_back(where + ": charged " + std::to_string(charged));
    const auto blank = BlankStore(db).Find(record);
    if (!blank || blank->status != BlankStore::kArchived)
      found.push_back(where + ": not archived after it was taken up again");
    for (const auto& [id, service] : engine.ServicesOfBlank(blankId))
      if (service.state == TariffEngine::ServiceState::Created ||
          service.state == TariffEngine::ServiceState::Started)
        found.push_back(where + ": service " + std::to_string(id) + " left open");
    if (engine.Held(kSharedAccount) != 0)
      found.push_back(where + ": " + std::to_string(engine.Held(kSharedAccount)) + " held");
    for (const std::string& fault : AuditLedger(engine.Db())) found.push_back(where + ": " + fault);
  }
  EXPECT_TRUE(found.empty()) << found.size() << " faults:\n" << [&] {
    std::string lines;
    for (const std::string& fault : found) lines += "  " + fault + "\n";
    return lines;
  }();
}

// The sanitizers' build runs each process's orders several times slower: fewer of them
// there, the same promises.
#ifdef PT_SANITIZED_BUILD
constexpr int kOrdersEach = 20;
#else
constexpr int kOrdersEach = 100;
#endif

INSTANTIATE_TEST_SUITE_P(Backends, LedgerLoadTest,
                         ::testing::Values(LoadCase{"Sqlite4Processes", false, 4, kOrdersEach},
                                           LoadCase{"Postgres8Processes", true, 8, kOrdersEach}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
