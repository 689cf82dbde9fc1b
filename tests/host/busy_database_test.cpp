// The host's database under another program's write lock: a write waits and is tried again
// up to the busy deadline; one that still fails fails its request and the run, and loses
// nothing: the module's finish, sent again once the lock is gone, charges the order once. A
// file whose ledger does not add up is refused at open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "cli/report.h"
#include "cli/scenario_file.h"
#include "cli/scenario_runner.h"
#include "exchange/pt_host.h"
#include "module_keyboard.h"
#include "store/tariff_engine.h"
#include "temp_database.h"

namespace {
constexpr int64_t kUnit = 10000;

// Another program's transaction holding the file's write lock until it ends.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) : FDb(Database::Open(path)) {
    FDb->Exec("BEGIN IMMEDIATE");
  }
  ~WriteLock() { Release(); }
  void Release() { FDb->Rollback(); }

 private:
  std::shared_ptr<Database> FDb;
};

TEST(BusyDatabaseTest, AWriteMeetingALockIsTriedAgainUntilItsDeadline) {
  TempDatabase file("busy");
  TariffEngine engine(Database::Open(file.Path()));
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = 100 * kUnit;
  engine.AddAccount(1, account);
  engine.SetPrice("X", 30 * kUnit);
  engine.SetSessionPhone(7, "111");
  engine.Authorize(7, false);  // granted in full, as an execution does
  const int32_t id = engine.CreateService({7, 0, 12, 4, 45000.5, "111", "X", ""}).serviceId;

  // Held past the deadline: the finish fails as busy and leaves everything as it was.
  engine.Db().SetBusyDeadline(150);
  {
    WriteLock lock(file.Path());
    try {
      engine.FinishService(id, 10, 45000.6, 0, "X");
      ADD_FAILURE() << "finished under another program's lock";
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.Busy()) << e.what();
    }
  }
  EXPECT_EQ(engine.FindService(id)->state, TariffEngine::ServiceState::Created);
  EXPECT_EQ(engine.Held(1), 30 * kUnit);

  // Released within the deadline: the same finish goes through.
  engine.Db().SetBusyDeadline(10000);
  WriteLock lock(file.Path());
  std::thread release([&lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lock.Release();
  });
  EXPECT_EQ(engine.FinishService(id, 10, 45000.6, 0, "X").error, 0);
  release.join();
  EXPECT_EQ(engine.Balance(1), 70 * kUnit);
  EXPECT_EQ(engine.Held(1), 0);
}

TEST(BusyDatabaseTest, AFinishTheLockedDatabaseRefusedIsSentAgainAndChargedOnce) {
  TempDatabase file("busy_order");
  std::FILE* quiet = std::fopen("/dev/null", "w");
  ASSERT_NE(quiet, nullptr);
  {
    PtHost host(PT_SERVICE_MODULE);
    host.SetKeyboard(ModuleWindowKeyboard());
    host.Model().UseDatabase(Database::Open(file.Path()));
    host.Model().tariff.UseEngine();
    ASSERT_EQ(host.Initialize().result, 1);
    TariffEngine& engine = host.Model().tariff.Engine();
    engine.SeedWhenFresh({"error_texts", "demo"});
    host.Model().database->SetBusyDeadline(100);
    Report report(false, quiet);
    ScenarioRunner runner(host, report);
    const std::vector<ScenarioStep> steps =
        ReadScenario(WithOrderNumber(ScenarioText(PT_SCENARIO_DIR "/demo_order.pts"), 1111, 0x5001),
                     "demo_order.pts");
    // Locked from the calls' release (which finishes the services) through the archive.
    std::unique_ptr<WriteLock> lock;
    for (const ScenarioStep& step : steps) {
      if (step.verb == "release" && !lock) lock = std::make_unique<WriteLock>(file.Path());
      runner.Run(step);
      if (step.verb != "archive" || !lock) continue;
      lock.reset();
      ASSERT_FALSE(host.Model().databaseFailures.empty()) << "the refused finish is reported";
      EXPECT_EQ(engine.Balance(1), 500 * kUnit) << "nothing is charged while locked";
      EXPECT_FALSE(engine.OpenServices().empty()) << "and nothing is lost";
      EXPECT_NE(host.Model().store.Find(0x5001)->status, 5) << "nor archived unpaid";
      runner.Run(step);
    }
    EXPECT_EQ(engine.Balance(1), 455 * kUnit);
    EXPECT_EQ(engine.Held(1), 0);
    EXPECT_TRUE(engine.OpenServices().empty());
    EXPECT_EQ(engine.PostingsSum(), 0);
    EXPECT_EQ(host.Model().store.Find(0x5001)->status, 5) << "archived once paid";
    host.Finalize();
  }
  std::fclose(quiet);
}

TEST(BusyDatabaseTest, AFileWhoseLedgerDoesNotAddUpIsRefusedAtOpen) {
  TempDatabase file("unbalanced");
  {
    TariffEngine engine(Database::Open(file.Path()));
    TariffEngine::Account account;
    account.balance = 100 * kUnit;
    engine.AddAccount(1, account);
    // A program that removed the guard, wrote a balance of its own and put the guard back.
    Statement& guard = engine.Db().Prepare(
        "SELECT sql FROM sqlite_schema WHERE name = 'accounts_balance_by_postings'");
    ASSERT_TRUE(guard.Step());
    const std::string create = guard.Text(0);
    guard.Reset();
    engine.Db().Exec("DROP TRIGGER accounts_balance_by_postings;"
                     " UPDATE accounts SET balance = 1 WHERE id = 1; " + create);
  }
  try {
    Database::Open(file.Path());
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(file.Path()), std::string::npos) << what;
    EXPECT_NE(
        what.find("does not add up; account 1 balance 1, the sum kept of its postings 1000000"),
        std::string::npos)
        << what;
  }
}
}  // namespace
