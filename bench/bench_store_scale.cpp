// The store at an exchange's scale: opening it, and one whole order on it (the demo order as
// pt-host runs it: the module loaded, started, led through the order and finished, the store
// opened and charged), on stores of 1,000, 100,000 and 1,000,000 orders (a real demo order
// copied in SQL with the guards firing, audited: see store_history.h), as files and, for the
// first two, on a PostgreSQL server (PT_TEST_POSTGRES; `make bench` starts a throw-away one).
// Goals: an order on a million orders at most 1.2 times one on a thousand, and the same for
// an open (on the server: a hundred thousand against a thousand). Also printed: the whole
// order against its floor, the module loaded, started and finished with nothing between.
//
// The stores are made in TMPDIR (the million's file is about 2 GB) and removed at the end;
// PT_BENCH_STORES=DIR keeps them there and uses them again on the next run (a store whose
// schema is older is migrated when it is opened).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/demo_order.h"
#include "exchange/pt_host.h"
#include "ratio_reporter.h"
#include "store/database.h"
#include "store/postgres/postgres_database.h"
#include "store_history.h"

namespace fs = std::filesystem;

namespace {
const char* Folder() {
  if (const char* kept = std::getenv("PT_BENCH_STORES")) return kept;
  const char* tmp = std::getenv("TMPDIR");
  return tmp ? tmp : "/tmp";
}
bool Kept() { return std::getenv("PT_BENCH_STORES") != nullptr; }

// While it lives, what the program writes to stdout and stderr goes nowhere: the demo's
// report, the windows' warnings.
class Quiet {
 public:
  Quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
  }
  ~Quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(FOut, STDOUT_FILENO);
    dup2(FErr, STDERR_FILENO);
    close(FOut);
    close(FErr);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  int FOut = dup(STDOUT_FILENO), FErr = dup(STDERR_FILENO);
};

// The demo order as pt-host runs it on the database.
int RunDemoOn(const std::string& database) {
  const Quiet quiet;
  DemoOptions options;
  options.modulePath = PT_SERVICE_MODULE;
  options.dbPath = database;
  return RunDemo(options);
}

// A store of the orders: a first demo order, then its copies.
void Fill(const std::string& database, int64_t orders) {
  if (RunDemoOn(database) != 0) throw std::runtime_error(database + ": the first order failed");
  std::shared_ptr<Database> db = Database::Open(database);
  // Copies are made, not kept safe: the fill syncs nothing (the store's own opens do); each
  // of its statements copies thousands of orders, and may take longer than an order's.
  if (!PostgresDatabase::IsUri(database)) db->Exec("PRAGMA synchronous = OFF");
  db->SetBusyDeadline(600000);
  const int64_t start = Database::NowMs();
  CopyTheOrder(*db, orders);
  // As the server's autovacuum leaves a table that has grown: its statistics and its map of
  // visible pages up to date, so that the benchmarks do not run beside it.
  if (PostgresDatabase::IsUri(database)) db->Exec("VACUUM ANALYZE");
  std::fprintf(stderr, "%s: %lld orders made and audited in %.1f s\n", database.c_str(),
               static_cast<long long>(orders), (Database::NowMs() - start) / 1000.0);
}

// The file of a store of the orders, made the first time it is asked for.
class Files {
 public:
  ~Files() {
    if (Kept()) return;
    for (const auto& [orders, path] : FPaths)
      for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  }
  const std::string& Of(int64_t orders) {
    auto found = FPaths.find(orders);
    if (found != FPaths.end()) return found->second;
    const std::string path = std::string(Folder()) + "/pt_bench_store_" + std::to_string(orders) +
                             (Kept() ? "" : "_" + std::to_string(getpid())) + ".db";
    if (!Kept() || !fs::exists(path)) {
      for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
      Fill(path, orders);
    }
    return FPaths.emplace(orders, path).first->second;
  }

 private:
  std::map<int64_t, std::string> FPaths;
};
Files files;

// The same on the server: each store a schema of its own, dropped at the end. Both are made
// before either is timed, so that both are timed with the server's catalog as large.
class Schemas {
 public:
  ~Schemas() { FOwners.clear(); }
  // Empty without a server.
  std::string Of(int64_t orders) {
    const char* server = std::getenv("PT_TEST_POSTGRES");
    if (!server || !*server) return {};
    if (FUris.empty())
      for (const int64_t made : {1000, 100000}) Make(server, made);
    auto found = FUris.find(orders);
    return found != FUris.end() ? found->second : Make(server, orders);
  }

 private:
  const std::string& Make(const char* server, int64_t orders) {
    // The schema lives while its connection does; the benchmarks connect through the URI.
    auto owner =
        PostgresDatabase::OpenInNewSchema(server, "pt_bench_store_" + std::to_string(orders));
    const std::string uri = std::string(server) +
                            (std::string(server).find('?') == std::string::npos ? "?" : "&") +
                            "options=-csearch_path%3D" + owner->Schema();
    Fill(uri, orders);
    FOwners.emplace(orders, std::move(owner));
    return FUris.emplace(orders, uri).first->second;
  }

  std::map<int64_t, std::shared_ptr<PostgresDatabase>> FOwners;
  std::map<int64_t, std::string> FUris;
};
Schemas schemas;

void OpenStore(benchmark::State& state, const std::string& database) {
  if (database.empty()) {
    state.SkipWithError("PT_TEST_POSTGRES names no PostgreSQL server");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Database::Open(database));
}

void OrderOnStore(benchmark::State& state, const std::string& database) {
  if (database.empty()) {
    state.SkipWithError("PT_TEST_POSTGRES names no PostgreSQL server");
    return;
  }
  for (auto _ : state)
    if (RunDemoOn(database) != 0) state.SkipWithError("the order was not archived and paid");
}

void BM_OpenStore(benchmark::State& state) { OpenStore(state, files.Of(state.range(0))); }
void BM_OrderOnStore(benchmark::State& state) { OrderOnStore(state, files.Of(state.range(0))); }
void BM_OpenServerStore(benchmark::State& state) { OpenStore(state, schemas.Of(state.range(0))); }
void BM_OrderOnServerStore(benchmark::State& state) {
  OrderOnStore(state, schemas.Of(state.range(0)));
}
// Every timing by the clock: an order waits for its commits' syncs.
BENCHMARK(BM_OpenStore)->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();
BENCHMARK(BM_OrderOnStore)->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();
BENCHMARK(BM_OpenServerStore)->Arg(1000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_OrderOnServerStore)->Arg(1000)->Arg(100000)->UseRealTime();

// The least a whole order can cost: the module loaded, started and finished, on a database
// opened once outside the loop.
void BM_ModuleFloor(benchmark::State& state) {
  const std::shared_ptr<Database> db = Database::Open();
  const Quiet quiet;
  for (auto _ : state) {
    PtHost host(PT_SERVICE_MODULE, db);
    if (!host.Initialize(0).result) state.SkipWithError("the module did not start");
    host.Finalize();
  }
}
BENCHMARK(BM_ModuleFloor)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  // The module's windows are drawn off screen, as pt-host draws them without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return RunBenchmarksWithRatios(
      argc, argv,
      {{"BM_OrderOnStore/1000000", "BM_OrderOnStore/1000", 1.2},
       {"BM_OpenStore/1000000", "BM_OpenStore/1000", 1.2},
       {"BM_OrderOnStore/100000", "BM_OrderOnStore/1000", 0},
       {"BM_OpenStore/100000", "BM_OpenStore/1000", 0},
       {"BM_OrderOnServerStore/100000", "BM_OrderOnServerStore/1000", 1.2},
       {"BM_OpenServerStore/100000", "BM_OpenServerStore/1000", 1.2},
       {"BM_OrderOnStore/1000", "BM_ModuleFloor", 0}});
}
