// pt-host's database file under whole processes: several writers running demo orders on one
// file at once, runs killed with SIGKILL at random points, and files of other programs given
// to --db. After the runs the file is read back and held to the ledger's and the store's
// promises (ledger_audit.h); every fault found is printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <thread>

#include "host_runs.h"
#include "ledger_audit.h"
#include "store/tariff_engine.h"

namespace fs = std::filesystem;

namespace {
constexpr int32_t kDemoAccount = 1;
using Clock = HostClock;

std::string Lines(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += "  " + fault + "\n";
  return text;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo account's balance set to this, as an operator tops it up; the runs start from here.
void TopUp(const std::string& path, int64_t balance, LedgerExpectation& expected) {
  TariffEngine(Database::Open(path)).SetBalance(kDemoAccount, balance);
  expected.account = kDemoAccount;
  ReadStart(path, expected);
}

class LedgerProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // a parameterised test's "Case/Value"
    FFolder = fs::temp_directory_path() /
              ("pt_ledger_processes_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  // The database with its -wal and -shm, and every run's output, go with the folder.
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string& name) const { return (FFolder / name).string(); }
  std::string DbPath() const { return Path("ledger.db"); }

  // A demo on the database file, to its end; the order it stored is added to reported.
  void DemoToTheEnd(const std::string& outputName, std::vector<StoredOrder>& reported) {
    const HostExit run = RunHost(DemoArguments(DbPath()), Path(outputName));
    ASSERT_TRUE(run.Succeeded()) << run.Describe();
    const std::optional<StoredOrder> stored = StoredOrderOf(run.output);
    ASSERT_TRUE(stored) << "no stored blank in the output:\n" << run.output;
    reported.push_back(*stored);
  }

  fs::path FFolder;
};

// Four processes at a time, each running demo orders one after another on the same file: each
// order gets its own number, record and blank id and is stored, each is charged once, and the
// ledger adds up as if they had run one by one.
TEST_F(LedgerProcessesTest, WritersAtOnceKeepEveryOrderApartAndTheLedgerWhole) {
  constexpr int kWriters = 4, kRunsEach = 50;
  LedgerExpectation expected;
  const Clock::time_point first = Clock::now();
  ASSERT_NO_FATAL_FAILURE(DemoToTheEnd("first.out", expected.reported));
  std::printf("one demo run: %.2f s\n", SecondsSince(first));
  TopUp(DbPath(), kWriters * kRunsEach * kOrderPrice + kWriters * kRoomPerRun, expected);

  std::vector<std::vector<HostExit>> exits(kWriters);
  const Clock::time_point all = Clock::now();
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([this, w, &exits] {
      for (int r = 0; r < kRunsEach; ++r)
        exits[w].push_back(RunHost(DemoArguments(DbPath()), Path("w" + std::to_string(w) + "_" +
                                                                 std::to_string(r) + ".out")));
    });
  for (std::thread& writer : writers) writer.join();
  std::printf("%d writers x %d demo runs: %.1f s\n", kWriters, kRunsEach, SecondsSince(all));

  std::vector<std::string> faults;
  for (int w = 0; w < kWriters; ++w)
    for (int r = 0; r < kRunsEach; ++r) {
      const HostExit& run = exits[w][r];
      const std::string name = "writer " + std::to_string(w) + " run " + std::to_string(r);
      if (!run.Succeeded()) faults.push_back(name + " failed: " + run.Describe());
      if (const std::optional<StoredOrder> stored = StoredOrderOf(run.output))
        expected.reported.push_back(*stored);
      else if (run.Succeeded())
        faults.push_back(name + " told of no stored blank");
    }
  expected.fewestOrders = expected.mostOrders = 1 + kWriters * kRunsEach;
  expected.charges = kWriters * kRunsEach * kOrderPrice;
  const std::vector<std::string> ledger = LedgerFaults(DbPath(), expected);
  faults.insert(faults.end(), ledger.begin(), ledger.end());
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// Demo runs killed with SIGKILL at a random point, some let finish: after each the file is
// whole, every order a finished run stored is there, and the ledger adds up, a killed run's
// open service still holding its reservation. A last run, with the reservations let go,
// leaves nothing held.
TEST_F(LedgerProcessesTest, RunsKilledAnywhereLeaveTheFileWholeAndTheLedgerConsistent) {
  constexpr int kRuns = 50;
  constexpr uint32_t kSeed = 20240917;
  std::printf("kill seed %u\n", kSeed);
  std::mt19937 random(kSeed);

  LedgerExpectation expected;
  expected.openServicesAllowed = true;
  const Clock::time_point first = Clock::now();
  ASSERT_NO_FATAL_FAILURE(DemoToTheEnd("first.out", expected.reported));
  const double demoSeconds = SecondsSince(first);
  std::printf("one demo run: %.2f s\n", demoSeconds);
  TopUp(DbPath(), (kRuns + 1) * (kOrderPrice + kRoomPerRun), expected);

  // A little beyond one run's length, so that some runs finish.
  std::uniform_real_distribution<double> delay(0, 1.2 * demoSeconds);
  std::set<std::string> seen;
  std::vector<std::string> faults;
  // Faults an audit found that no earlier one did, under the run's heading.
  auto audit = [&](const std::string& heading) {
    std::vector<std::string> found;
    for (const std::string& fault : LedgerFaults(DbPath(), expected))
      if (seen.insert(fault).second) found.push_back(fault);
    if (!found.empty()) faults.push_back(heading + ":\n" + Lines(found));
  };
  size_t started = 1, killed = 0;
  const Clock::time_point all = Clock::now();
  for (int i = 0; i < kRuns; ++i) {
    const auto wait = std::chrono::duration<double>(delay(random));
    const HostRun run =
        StartHost(DemoArguments(DbPath()), Path("run" + std::to_string(i) + ".out"));
    ASSERT_GT(run.pid, 0) << "pt-host could not be started";
    ++started;
    std::this_thread::sleep_for(wait);
    kill(run.pid, SIGKILL);  // a run that finished is a zombie until waited for: no other process
    const HostExit exit = WaitHost(run);
    char heading[96];
    std::snprintf(heading, sizeof heading, "run %d, killed after %.0f ms", i, wait.count() * 1000);
    if (exit.Succeeded()) {
      std::snprintf(heading, sizeof heading, "run %d, finished", i);
      if (const std::optional<StoredOrder> stored = StoredOrderOf(exit.output))
        expected.reported.push_back(*stored);
      else
        faults.push_back(std::string(heading) + ": told of no stored blank");
    } else if (exit.signal == SIGKILL) {
      ++killed;
    } else {
      faults.push_back(std::string(heading) + ": failed before the kill: " + exit.Describe());
    }
    expected.fewestOrders = expected.reported.size();
    expected.mostOrders = started;
    audit(heading);
  }
  std::printf("%d runs, %zu killed: %.1f s; services the killed runs left open: %lld\n", kRuns,
              killed, SecondsSince(all),
              static_cast<long long>(Database::Open(DbPath())->QueryInt(
                  "SELECT count(*) FROM services WHERE state IN ('created', 'started')")));

  // The killed runs' reservations expire, as once their timeout has passed, before a last run.
  ExpireAsMuchLater(DbPath());
  ASSERT_NO_FATAL_FAILURE(DemoToTheEnd("last.out", expected.reported));
  expected.fewestOrders = expected.reported.size();
  expected.mostOrders = started + 1;
  expected.openServicesAllowed = false;
  audit("after a last run to its end");
  EXPECT_TRUE(faults.empty()) << "seed " << kSeed << ":\n" << Lines(faults);
}

// A file of another program, or no database at all, given to --db: pt-host refuses it, naming
// it, and leaves every byte as it was, creating no log beside it.
struct ForeignFile {
  const char* name;
  std::function<void(const std::string& path)> make;
};
void PrintTo(const ForeignFile& file, std::ostream* out) { *out << file.name; }

void SqliteFile(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << sql;
}

class ForeignFileTest : public LedgerProcessesTest,
                        public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(ForeignFileTest, IsRefusedAndLeftByteForByte) {
  const std::string path = Path("foreign.db");
  ASSERT_NO_FATAL_FAILURE(GetParam().make(path));
  const std::string before = ReadBytes(path);
  ASSERT_FALSE(before.empty());

  const HostExit run = RunHost(DemoArguments(path), Path("run.out"));
  EXPECT_TRUE(run.exited && run.status != 0) << run.Describe();
  EXPECT_NE(run.output.find(path), std::string::npos) << run.output;
  EXPECT_TRUE(ReadBytes(path) == before) << "the file's bytes changed";
  for (const char* beside : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(fs::exists(path + beside)) << path + beside;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileTest,
    ::testing::Values(ForeignFile{"AnotherProgramsTable",
                                  [](const std::string& path) {
                                    SqliteFile(path,
                                               "CREATE TABLE t(x); INSERT INTO t VALUES (42);");
                                  }},
                      ForeignFile{"AnotherProgramsApplicationId",
                                  [](const std::string& path) {
                                    SqliteFile(path,
                                               "PRAGMA application_id = 1234; CREATE TABLE t(x);");
                                  }},
                      ForeignFile{"NoDatabaseAtAll",
                                  [](const std::string& path) {
                                    std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
                                  }}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });
}  // namespace
