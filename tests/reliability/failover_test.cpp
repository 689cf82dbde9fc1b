// The host's database as an exchange runs it: a primary with a synchronous standby
// (scripts/pg-pair), reached through the URI that names both. Workstations' pt-host runs take
// orders one after another while the primary is stopped at once at random points, the standby
// promoted and the old primary made its standby again; the runs go on against the new
// primary. Afterwards every order a run finished is on the new primary, archived, with its
// postings; every order in flight was finished once, or its run reported the failure and the
// order keeps its reservation; nothing was charged twice and the ledger adds up. And a lost
// standby: with PT_PG_STANDBY_LOST=wait nothing is answered until it is back (a request fails
// after its busy deadline), with alone the primary goes on without it.
//
// The pairs live under PT_PG_PAIRS, which `scripts/pg-pair -- test_failover` sets and removes
// with every server in it; without it the tests are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "host_runs.h"
#include "ledger_audit.h"
#include "store/ledger_audit.h"
#include "store/tariff_engine.h"

namespace fs = std::filesystem;

namespace {
constexpr int kWorkstations = 4;
constexpr int kKills = 4;

// A primary and its standby under PT_PG_PAIRS, stopped and removed with the object.
class Pair {
 public:
  Pair(const fs::path& folder, const std::string& standbyLost)
      : FFolder(folder), FStandbyLost(standbyLost) {
    FUri = Script("start");
    while (!FUri.empty() && FUri.back() == '\n') FUri.pop_back();
  }
  ~Pair() { Script("stop"); }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;

  const std::string& Uri() const { return FUri; }
  // A command of scripts/pg-pair on the pair; what it printed. A command that fails fails
  // the test.
  std::string Script(const std::string& command) const {
    const std::string line = "PT_PG_STANDBY_LOST=" + FStandbyLost + " '" PT_PG_PAIR_SCRIPT "' " +
                             command + " '" + FFolder.string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << line;
      return output;
    }
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << line << ":\n" << output;
    return output;
  }
  // The node that is the standby now, by itself (it takes no writes).
  std::string StandbyUri() const {
    const std::string status = Script("status");
    const std::string node = status.find("a standby") != std::string::npos ? "a" : "b";
    return "postgresql:///pt?host=" + (FFolder / node).string() + "&user=postgres";
  }

 private:
  fs::path FFolder;
  std::string FStandbyLost;
  std::string FUri;
};

struct OrderRun {
  int workstation = 0;
  std::string name;
  HostClock::time_point started;
  HostExit exit;
  std::optional<StoredOrder> stored;
};

std::string Lines(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += "  " + fault + "\n";
  return text;
}

// The lines of a run's output that say why it failed.
std::string Reasons(const std::string& output) {
  std::string reasons;
  for (size_t at = 0; at < output.size();) {
    const size_t end = std::min(output.find('\n', at), output.size());
    const std::string line = output.substr(at, end - at);
    if (line.starts_with("pt-host: ") || line.starts_with("database failure: "))
      reasons += "\n  " + line;
    at = end + 1;
  }
  return reasons;
}

class FailoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pairs = std::getenv("PT_PG_PAIRS");
    if (!pairs || !*pairs)
      GTEST_SKIP() << "PT_PG_PAIRS is not set: scripts/pg-pair -- test_failover runs these";
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // Short: a server's socket path has room for about a hundred bytes.
    static int pairCount = 0;
    FPairFolder = fs::path(pairs) / ("p" + std::to_string(++pairCount));
    FFolder = fs::temp_directory_path() / ("pt_failover_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string& name) const { return (FFolder / name).string(); }

  // Workstation w's scenario: an order of its own account (100 + w, phone 3100 + w).
  std::string Scenario(int w) {
    const std::string path = Path("workstation" + std::to_string(w) + ".pts");
    if (!fs::exists(path))
      std::ofstream(path, std::ios::binary) << ScenarioFor(100 + w, std::to_string(3100 + w));
    return path;
  }
  std::vector<std::string> RunArguments(int w, const std::string& database) {
    return {"run", Scenario(w), PT_SERVICE_MODULE, "--db", database};
  }

  // A first order makes and seeds the database; then each workstation's account gets money
  // for many orders. The accounts' starts, for the checks after.
  std::map<int32_t, LedgerExpectation> Prepare(const std::string& database) {
    const HostExit first = RunHost(RunArguments(0, database), Path("first.out"));
    EXPECT_TRUE(first.Succeeded()) << first.Describe();
    std::map<int32_t, LedgerExpectation> accounts;
    {
      TariffEngine engine(Database::Open(database));
      for (int w = 0; w < kWorkstations; ++w) {
        const int32_t id = 100 + w;
        if (!engine.FindAccount(id)) {
          TariffEngine::Account account;
          account.phones = {std::to_string(3100 + w)};
          account.currencyId = 810;
          engine.AddAccount(id, account);
        }
        engine.SetBalance(id, 1000 * (kOrderPrice + kRoomPerRun));
      }
    }
    for (int w = 0; w < kWorkstations; ++w) {
      LedgerExpectation& expected = accounts[100 + w];
      expected.account = 100 + w;
      expected.soleAccount = false;
      ReadStart(database, expected);
    }
    FRevenueBefore = Revenue(database);
    return accounts;
  }

  static int64_t Revenue(const std::string& database) {
    return Database::Open(database)->QueryInt(
        "SELECT coalesce(sum(amount), 0) FROM postings WHERE account_id IN"
        " (SELECT id FROM accounts WHERE role = 'revenue')");
  }

  // What the runs promise on the database as it is now: each finished run's order archived
  // with its charge posted once; each failed run reported why; no order charged beyond its
  // price, every order still open holding its reservation; the ledger's promises and the
  // accounts' money (what they spent is what their services charged and the revenue got).
  std::vector<std::string> Faults(const std::string& database, const std::vector<OrderRun>& runs,
                                  std::map<int32_t, LedgerExpectation> accounts) {
    std::vector<std::string> faults;
    std::shared_ptr<Database> db = Database::Open(database);
    Statement& blank = db->Prepare(
        "SELECT status FROM blanks WHERE record_handle = ?1 AND blank_id = ?2 AND order_no = ?3");
    Statement& services = db->Prepare(
        "SELECT count(*), coalesce(sum(charged), 0), count(*) FILTER (WHERE state = 'finished'),"
        " (SELECT count(*) FROM usage_records u JOIN services v ON v.id = u.service_id"
        " WHERE v.blank_id = ?1), (SELECT coalesce(sum(p.amount), 0) FROM postings p"
        " JOIN transfers t ON t.id = p.transfer_id JOIN services v ON v.id = t.service_id"
        " WHERE v.blank_id = ?1 AND p.account_id = v.account_id)"
        " FROM services WHERE blank_id = ?1");
    bool anyFailed = false;
    for (const OrderRun& run : runs) {
      if (!run.exit.Succeeded()) {
        anyFailed = true;
        if (run.exit.output.find("database failure") == std::string::npos &&
            run.exit.output.find("pt-host: ") == std::string::npos)
          faults.push_back(run.name + " failed without saying why: " + run.exit.Describe());
        continue;
      }
      if (!run.stored) {
        faults.push_back(run.name + " finished but stored no order: " + run.exit.Describe());
        continue;
      }
      accounts[100 + run.workstation].reported.push_back(*run.stored);
      const StoredOrder& order = *run.stored;
      blank.Bind(1, order.recordHandle).Bind(2, order.blankId).Bind(3, int64_t(order.orderNo));
      const int64_t status = blank.Step() ? blank.Int(0) : -1;
      blank.Reset();
      if (status != 5)
        faults.push_back(run.name + ": order " + std::to_string(order.orderNo) +
                         (status < 0 ? " is not on the primary" : " is not archived there"));
      services.Bind(1, order.blankId);
      services.Step();
      if (services.Int(0) == 0 || services.Int(1) != kOrderPrice ||
          services.Int(2) != services.Int(0) || services.Int(3) != services.Int(0) ||
          services.Int(4) != -kOrderPrice)
        faults.push_back(run.name + ": order " + std::to_string(order.orderNo) + " has " +
                         std::to_string(services.Int(0)) + " services, " +
                         std::to_string(services.Int(2)) + " finished, " +
                         std::to_string(services.Int(3)) + " usage records, charged " +
                         std::to_string(services.Int(1)) + ", posted " +
                         std::to_string(-services.Int(4)) + " (its price " +
                         std::to_string(kOrderPrice) + ")");
      services.Reset();
    }
    // Every order, finished or in flight: charged its price at most; one that is open holds
    // what its ordered service X costs, beyond what it was charged, once its called side
    // asked for it.
    Statement& orders = db->Prepare(
        "SELECT s.blank_id, coalesce(sum(s.charged), 0), count(*) FILTER (WHERE s.state IN"
        " ('created', 'started')), count(*) FILTER (WHERE s.state IN ('created', 'started')"
        " AND s.side = 0), coalesce(sum(t.held) FILTER (WHERE t.state = 'pending'), 0)"
        " FROM services s LEFT JOIN transfers t ON t.service_id = s.id AND t.purpose = 'service'"
        " GROUP BY s.blank_id");
    constexpr int64_t kServiceX = 300000;
    while (orders.Step()) {
      const std::string blankId = std::to_string(orders.Int(0));
      if (orders.Int(1) > kOrderPrice)
        faults.push_back("order of blank " + blankId + " charged " + std::to_string(orders.Int(1)));
      if (orders.Int(3) > 0 && orders.Int(4) < kServiceX - orders.Int(1))
        faults.push_back("order of blank " + blankId + " is open holding " +
                         std::to_string(orders.Int(4)) + ", charged " +
                         std::to_string(orders.Int(1)));
      if (orders.Int(2) > 0 && !anyFailed)
        faults.push_back("order of blank " + blankId + " is open, though every run finished");
    }
    orders.Reset();
    int64_t spent = 0;
    for (auto& [id, expected] : accounts) {
      expected.fewestOrders = 0;
      expected.mostOrders = runs.size() + 2;
      expected.openServicesAllowed = anyFailed;
      spent += expected.startBalance -
               db->QueryInt("SELECT balance FROM accounts WHERE id = " + std::to_string(id));
      for (const std::string& fault : LedgerFaults(database, expected))
        faults.push_back("account " + std::to_string(id) + ": " + fault);
    }
    const int64_t revenue = Revenue(database) - FRevenueBefore;
    if (revenue != spent)
      faults.push_back("the accounts spent " + std::to_string(spent) + ", the revenue got " +
                       std::to_string(revenue));
    return faults;
  }

  fs::path FFolder, FPairFolder;
  int64_t FRevenueBefore = 0;
};

TEST_F(FailoverTest, EveryAnsweredOrderOutlivesThePrimaryAndTheOrdersGoOnAgainstTheNewOne) {
  Pair pair(FPairFolder, "wait");
  std::map<int32_t, LedgerExpectation> accounts = Prepare(pair.Uri());

  std::mutex mutex;
  std::vector<OrderRun> runs;
  std::atomic<bool> stop{false};
  std::vector<std::thread> workstations;
  for (int w = 0; w < kWorkstations; ++w)
    workstations.emplace_back([&, w] {
      for (int r = 0; !stop; ++r) {
        OrderRun run;
        run.workstation = w;
        run.name = "w" + std::to_string(w) + "_r" + std::to_string(r);
        run.started = HostClock::now();
        run.exit = RunHost(RunArguments(w, pair.Uri()), Path(run.name + ".out"));
        run.stored = StoredOrderOf(run.exit.output);
        std::lock_guard<std::mutex> lock(mutex);
        runs.push_back(std::move(run));
      }
    });
  // The primary stops at a random point of the runs; a moment later the standby is promoted,
  // then the old primary is made its standby again, as the operator's switch does.
  std::mt19937 random(20270104u);
  std::uniform_int_distribution<int> before(300, 1500), switchAfter(0, 400);
  HostClock::time_point lastSwitch;
  for (int k = 0; k < kKills; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(before(random)));
    pair.Script("kill");
    std::this_thread::sleep_for(std::chrono::milliseconds(switchAfter(random)));
    pair.Script("promote");
    lastSwitch = HostClock::now();
    pair.Script("rejoin");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  stop = true;
  for (std::thread& workstation : workstations) workstation.join();

  int finished = 0, failed = 0, afterLastSwitch = 0, reconnected = 0;
  for (const OrderRun& run : runs) {
    if (!run.exit.Succeeded()) {
      ++failed;
      std::printf("%s failed: %s\n", run.name.c_str(), Reasons(run.exit.output).c_str());
      continue;
    }
    ++finished;
    reconnected += run.exit.output.find("databaseReconnects: ") != std::string::npos;
    afterLastSwitch += run.started > lastSwitch;
  }
  std::printf("%zu runs on the pair, %d kills: %d finished (%d of them across a switch), %d"
              " failed, %d begun after the last switch\n",
              runs.size(), kKills, finished, reconnected, failed, afterLastSwitch);
  EXPECT_GT(reconnected, 0) << "no order was in flight when the primary stopped";
  EXPECT_GT(afterLastSwitch, 0) << "no order went on against the new primary";
  const std::vector<std::string> faults = Faults(pair.Uri(), runs, accounts);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// With PT_PG_STANDBY_LOST=wait a primary without its standby answers no commit: a run's request
// fails once its busy deadline has passed, and what it began is kept or not as a whole; once
// the standby is back the orders go on and the ledger adds up.
TEST_F(FailoverTest, WithoutItsStandbyAWaitingPrimaryAnswersNoCommitUntilItIsBack) {
  Pair pair(FPairFolder, "wait");
  std::map<int32_t, LedgerExpectation> accounts = Prepare(pair.Uri());
  Database::Open(pair.Uri())
      ->Exec("UPDATE settings SET value = 2000 WHERE name = 'busy_deadline_ms'");
  pair.Script("stop-standby");
  std::vector<OrderRun> runs(1);
  runs[0].name = "without the standby";
  const HostClock::time_point start = HostClock::now();
  runs[0].exit = RunHost(RunArguments(0, pair.Uri()), Path("alone.out"));
  const double seconds = SecondsSince(start);
  EXPECT_FALSE(runs[0].exit.Succeeded()) << runs[0].exit.Describe();
  EXPECT_NE(runs[0].exit.output.find("within the busy deadline of 2000 ms"), std::string::npos)
      << runs[0].exit.Describe();
  EXPECT_LT(seconds, 20) << "a request waited for the standby past its deadline";

  pair.Script("start-standby");
  runs.emplace_back();
  runs[1].name = "with the standby back";
  runs[1].exit = RunHost(RunArguments(0, pair.Uri()), Path("back.out"));
  runs[1].stored = StoredOrderOf(runs[1].exit.output);
  EXPECT_TRUE(runs[1].exit.Succeeded()) << runs[1].exit.Describe();
  const std::vector<std::string> faults = Faults(pair.Uri(), runs, accounts);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// With PT_PG_STANDBY_LOST=alone the primary goes on without its standby once it has been gone
// for the grace (2 s): the orders are answered; once the standby streams again it has them and
// the primary waits for it again.
TEST_F(FailoverTest, WithoutItsStandbyAPrimaryLeftAloneGoesOnAndTheStandbyCatchesUp) {
  Pair pair(FPairFolder, "alone");
  std::map<int32_t, LedgerExpectation> accounts = Prepare(pair.Uri());
  pair.Script("stop-standby");
  std::vector<OrderRun> runs;
  for (int r = 0; r < 3; ++r) {
    OrderRun run;
    run.name = "alone " + std::to_string(r);
    run.exit = RunHost(RunArguments(0, pair.Uri()), Path(run.name + ".out"));
    run.stored = StoredOrderOf(run.exit.output);
    EXPECT_TRUE(run.exit.Succeeded()) << run.exit.Describe();
    runs.push_back(std::move(run));
  }
  pair.Script("start-standby");
  ASSERT_TRUE(runs.back().stored);
  // The standby has the orders of the primary's time alone.
  const std::string standby = pair.StandbyUri();
  std::string kept;
  for (int tries = 0; tries < 100 && kept != "1"; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string line = "psql '" + standby + "' -Atc \"SELECT count(*) FROM blanks WHERE" +
                             " order_no = " + std::to_string(runs.back().stored->orderNo) +
                             " AND status = 5\" 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    char buffer[64] = {0};
    kept = pipe && fgets(buffer, sizeof buffer, pipe) ? std::string(buffer) : "";
    if (pipe) pclose(pipe);
    while (!kept.empty() && kept.back() == '\n') kept.pop_back();
  }
  EXPECT_EQ(kept, "1") << "the standby lacks the order answered while it was gone";
  int64_t synchronous = 0;
  for (int tries = 0; tries < 50 && synchronous != 1; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    synchronous = Database::Open(pair.Uri())->QueryInt(
        "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'");
  }
  EXPECT_EQ(synchronous, 1) << "the primary does not wait for its standby again";
  const std::vector<std::string> faults = Faults(pair.Uri(), runs, accounts);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}
}  // namespace
