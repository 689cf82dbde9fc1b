// The host's database on a file in write-ahead-log mode: charge updates (request 50) through
// the tariff engine, as the endpoint hands them over, and blank saves into the store, each
// beside a plain SQLite insert loop measured in the same run with the same connection settings
// and one transaction per write. Charge updates run with PRAGMA synchronous FULL (the
// program's setting: every commit synced; goal at least 1,000 a second, where a call sends one
// update a minute) and NORMAL, and with four writers on one file. The loops wait for syncs
// and for the write lock, so all of them are timed by the clock, ratios and rates too. On a
// PostgreSQL server (PT_TEST_POSTGRES) the same updates by 1, 4 and 8 clients, each beside
// pgbench's TPC-B-like transaction by as many clients on that server in the same run (goal: 8
// clients at 1.5 times its rate), with the transactions run again per update.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exchange/tariff_answers.h"
#include "exchange/tariff_endpoint.h"
#include "ratio_reporter.h"
#include "store/blank_store.h"
#include "store/database.h"
#include "store/postgres/postgres_database.h"
#include "store/tariff_engine.h"
#include "protocol/tariff_records.h"

namespace {
constexpr int64_t kBlank = 0x200000457;

// A database file of the benchmark's own, removed with its log when it ends.
class BenchFile {
 public:
  explicit BenchFile(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir ? dir : "/tmp") + "/pt_bench_" + name + "_" + std::to_string(getpid()) +
            ".db";
    Remove();
  }
  ~BenchFile() { Remove(); }
  const std::string& Path() const { return path_; }

 private:
  void Remove() {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  }
  std::string path_;
};

// With synchronous the connection's PRAGMA synchronous, or as Database::Open sets it.
void PlainInserts(benchmark::State& state, const char* synchronous) {
  BenchFile file("plain");
  std::shared_ptr<Database> db = Database::Open(file.Path());
  if (synchronous) db->Exec(std::string("PRAGMA synchronous = ") + synchronous);
  db->Exec("CREATE TABLE plain (id INTEGER PRIMARY KEY, a INTEGER NOT NULL, b TEXT NOT NULL)");
  int64_t n = 0;
  for (auto _ : state) {
    Transaction transaction(*db);
    db->Prepare("INSERT INTO plain (a, b) VALUES (?1, ?2)").Bind(1, ++n).Bind(2, "X").Run();
    transaction.Commit();
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_PlainInsertNormal(benchmark::State& state) { PlainInserts(state, "NORMAL"); }
void BM_PlainInsertFull(benchmark::State& state) { PlainInserts(state, "FULL"); }
BENCHMARK(BM_PlainInsertNormal)->UseRealTime();
// Real time for the FULL loops: a sync waits for the disk without spending CPU.
BENCHMARK(BM_PlainInsertFull)->UseRealTime();

// A funded account paying for the blank, and `count` started services of it, each its own
// creation (told apart by their start times): their ids.
std::vector<int32_t> StartedServices(TariffEngine& engine, int count) {
  engine.SetPrice("X", 300000);
  engine.AddNumberZone({"8495", 495, "Moscow"});
  engine.SetRate(495, 50000);
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = int64_t(1) << 50;
  engine.AddAccount(1, account);
  engine.SetSessionPhone(kBlank, "111");
  engine.Authorize(kBlank, false);  // granted in full, as an execution does
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) {
    TariffEngine::ServiceRequest request;
    request.blankId = kBlank;
    request.startTime = 45000 + i;
    request.phone = "84951234567";
    request.notes = "X";
    ids.push_back(engine.CreateService(request).serviceId);
    engine.StartService(ids.back(), "X");
  }
  return ids;
}

// `count` started services, each of a blank of its own whose account is its own, as the
// subscribers of several workstations' orders are: their ids.
std::vector<int32_t> StartedServicesOfOwnAccounts(TariffEngine& engine, int count) {
  engine.SetPrice("X", 300000);
  engine.AddNumberZone({"8495", 495, "Moscow"});
  engine.SetRate(495, 50000);
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) {
    const std::string phone = std::to_string(2000 + i);
    TariffEngine::Account account;
    account.phones = {phone};
    account.balance = int64_t(1) << 50;
    engine.AddAccount(10 + i, account);
    engine.SetSessionPhone(kBlank + i, phone);
    engine.Authorize(kBlank + i, false);
    TariffEngine::ServiceRequest request;
    request.blankId = kBlank + i;
    request.startTime = 45000;
    request.phone = "84951234567";
    request.notes = "X";
    ids.push_back(engine.CreateService(request).serviceId);
    engine.StartService(ids.back(), "X");
  }
  return ids;
}

// The updates of one service's talk, each a second longer, as the module sends them and
// answered through the endpoint's record layout.
class TalkUpdates {
 public:
  explicit TalkUpdates(int32_t serviceId, int64_t blankId = kBlank)
      : bytes_(TariffEndpoint::Layout(kTarUpdateService).size, 0),
        record_(&TariffEndpoint::Layout(kTarUpdateService), bytes_.data(), bytes_.size()) {
    record_.SetInt("recSize", int64_t(bytes_.size()));
    record_.SetInt("requestCode", kTarUpdateService);
    record_.SetInt("blankId", blankId);
    record_.SetInt("serviceId", serviceId);
    record_.SetText("notes", "X");
  }
  TalkUpdates(const TalkUpdates&) = delete;
  TalkUpdates& operator=(const TalkUpdates&) = delete;

  // Whether the engine took the next one.
  bool Send(TariffEngine& engine) {
    record_.SetInt("duration", ++duration_);
    record_.SetDouble("requestTime", 45000 + duration_ / 86400.0);
    const auto outcome = AnswerFromTariffEngine(engine, kTarUpdateService, record_);
    return outcome && outcome->tarStatus == 0;
  }

 private:
  std::vector<uint8_t> bytes_;
  BlockView record_;
  int32_t duration_ = 0;
};

// A started service of a funded account; each iteration is one more update of its talk.
void ChargeUpdates(benchmark::State& state, const char* synchronous) {
  BenchFile file("ledger");
  TariffEngine engine(Database::Open(file.Path()));
  if (synchronous) engine.Db().Exec(std::string("PRAGMA synchronous = ") + synchronous);
  TalkUpdates updates(StartedServices(engine, 1).front());
  for (auto _ : state)
    if (!updates.Send(engine)) state.SkipWithError("the update was refused");
  state.SetItemsProcessed(state.iterations());
}
void BM_ChargeUpdateNormal(benchmark::State& state) { ChargeUpdates(state, "NORMAL"); }
void BM_ChargeUpdateFull(benchmark::State& state) { ChargeUpdates(state, "FULL"); }
BENCHMARK(BM_ChargeUpdateNormal)->UseRealTime();
BENCHMARK(BM_ChargeUpdateFull)->UseRealTime();

// Writers at once on one file, as several operators' blanks charging together: each thread
// has its own connection and its own started service. The file and the services are made
// once per run, before the threads start.
std::unique_ptr<BenchFile> sharedFile;
std::vector<int32_t> sharedServices;

void MakeSharedLedger(const benchmark::State& state) {
  sharedFile = std::make_unique<BenchFile>("writers");
  TariffEngine engine(Database::Open(sharedFile->Path()));
  sharedServices = StartedServices(engine, state.threads());
}
void RemoveSharedLedger(const benchmark::State&) { sharedFile.reset(); }

// Each iteration is one update of the thread's service. The writers take turns at the
// write lock, waiting up to the busy timeout; an update that still fails (DatabaseError) is
// counted in `failed`, summed over the threads.
// The loop of one of several clients: `failed` counts the updates that still failed
// (DatabaseError), `retried` the transactions run again after meeting another's work.
void ClientUpdates(benchmark::State& state, TariffEngine& engine, TalkUpdates& updates) {
  int64_t failed = 0;
  for (auto _ : state) {
    try {
      if (!updates.Send(engine)) state.SkipWithError("the update was refused");
    } catch (const DatabaseError&) {
      ++failed;
    }
  }
  state.counters["failed"] = benchmark::Counter(double(failed));
  // Transactions run again after meeting another client's work, per update.
  state.counters["retried"] =
      benchmark::Counter(double(engine.Db().BusyRetries()), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}

void ConcurrentChargeUpdates(benchmark::State& state, const char* synchronous) {
  TariffEngine engine(Database::Open(sharedFile->Path()));
  engine.Db().Exec(std::string("PRAGMA synchronous = ") + synchronous);
  TalkUpdates updates(sharedServices.at(size_t(state.thread_index())));
  ClientUpdates(state, engine, updates);
}
void BM_ChargeUpdate4WritersNormal(benchmark::State& state) {
  ConcurrentChargeUpdates(state, "NORMAL");
}
void BM_ChargeUpdate4WritersFull(benchmark::State& state) {
  ConcurrentChargeUpdates(state, "FULL");
}
// Real time: a writer waiting for the lock or the disk spends no CPU, and the rate that
// matters is that of the four together.
BENCHMARK(BM_ChargeUpdate4WritersNormal)
    ->Threads(4)
    ->UseRealTime()
    ->Setup(MakeSharedLedger)
    ->Teardown(RemoveSharedLedger);
BENCHMARK(BM_ChargeUpdate4WritersFull)
    ->Threads(4)
    ->UseRealTime()
    ->Setup(MakeSharedLedger)
    ->Teardown(RemoveSharedLedger);

// The same charge updates on a PostgreSQL server (PT_TEST_POSTGRES; `make bench` starts a
// throw-away one with its commits synced), by 1, 4 and 8 clients at once, each with its own
// connection, and its own order charging its own subscriber's account, as several
// workstations on one server. Without a server named they are skipped.
std::shared_ptr<PostgresDatabase> serverSchema;
std::string serverUri;

void MakeServerLedger(const benchmark::State& state) {
  const char* server = std::getenv("PT_TEST_POSTGRES");
  if (!server || !*server) return;
  serverSchema = PostgresDatabase::OpenInNewSchema(server, "pt_bench");
  const std::string uri = server;
  serverUri = uri + (uri.find('?') == std::string::npos ? "?" : "&") +
              "options=-csearch_path%3D" + serverSchema->Schema();
  TariffEngine engine(Database::Open(serverUri));
  sharedServices = StartedServicesOfOwnAccounts(engine, state.threads());
}
void RemoveServerLedger(const benchmark::State&) { serverSchema.reset(); }

void ServerChargeUpdates(benchmark::State& state) {
  if (!serverSchema) {
    state.SkipWithError("PT_TEST_POSTGRES names no PostgreSQL server");
    return;
  }
  TariffEngine engine(Database::Open(serverUri));
  TalkUpdates updates(sharedServices.at(size_t(state.thread_index())),
                      kBlank + state.thread_index());
  ClientUpdates(state, engine, updates);
}
void BM_ChargeUpdatePostgres(benchmark::State& state) { ServerChargeUpdates(state); }
BENCHMARK(BM_ChargeUpdatePostgres)
    ->Threads(1)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Setup(MakeServerLedger)
    ->Teardown(RemoveServerLedger);

// pgbench's TPC-B-like transaction (its default script, simple protocol) on the same server by
// as many clients, the rate the charge updates are held to: a database of its own at scale 8,
// so that 8 clients meet on one branch no more often than chance has them, made once and
// removed at the end; each run PT_PGBENCH_SECONDS (5) long. An iteration is one transaction,
// its time the clients' time shared among the transactions they made.
std::string pgbenchUri;

std::string PgbenchUri() {
  const char* server = std::getenv("PT_TEST_POSTGRES");
  if (!server || !*server) return {};
  if (pgbenchUri.empty()) {
    const std::string uri = server;
    const std::string name = "pt_pgbench_" + std::to_string(getpid());
    PGconn* conn = PQconnectdb(server);
    PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    const std::string candidate =
        uri + (uri.find('?') == std::string::npos ? "?" : "&") + "dbname=" + name;
    const std::string init = "pgbench -i -q -s 8 '" + candidate + "' >/dev/null 2>&1";
    if (std::system(init.c_str()) == 0) pgbenchUri = candidate;
  }
  return pgbenchUri;
}

void RemovePgbenchDatabase() {
  const char* server = std::getenv("PT_TEST_POSTGRES");
  if (pgbenchUri.empty() || !server) return;
  PGconn* conn = PQconnectdb(server);
  PQclear(PQexec(conn, ("DROP DATABASE IF EXISTS pt_pgbench_" + std::to_string(getpid())).c_str()));
  PQfinish(conn);
  pgbenchUri.clear();
}

void BM_PgbenchTpcbLike(benchmark::State& state) {
  const std::string uri = PgbenchUri();
  if (uri.empty()) {
    state.SkipWithError("no PostgreSQL server (PT_TEST_POSTGRES), or no pgbench");
    return;
  }
  const char* seconds = std::getenv("PT_PGBENCH_SECONDS");
  const std::string clients = std::to_string(state.range(0));
  const std::string line = "pgbench -c " + clients + " -j " + clients + " -T " +
                           (seconds && *seconds ? seconds : "5") + " '" + uri + "' 2>/dev/null";
  for (auto _ : state) {
    double tps = 0;
    if (FILE* pipe = popen(line.c_str(), "r")) {
      char text[256];
      while (std::fgets(text, sizeof text, pipe))
        if (std::sscanf(text, "tps = %lf", &tps) == 1) break;
      while (std::fgets(text, sizeof text, pipe)) {
      }
      pclose(pipe);
    }
    if (tps <= 0) {
      state.SkipWithError("pgbench gave no rate");
      return;
    }
    state.SetIterationTime(1.0 / tps);
  }
}
BENCHMARK(BM_PgbenchTpcbLike)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime();

// One blank saved again and again with a text of a typical order's size.
void BM_StoreSave(benchmark::State& state) {
  BenchFile file("store");
  BlankStore store(Database::Open(file.Path()));
  store.Created(0x5001, kBlank, 13, "", 1111, 0);
  std::string text = "1=1111\r\n2=20240315102030\r\n99.-1=2\r\nServNotes=X\r\n";
  for (int i = 0; i < 20; ++i)
    text += "H." + std::to_string(i) + "=I1548Присоединен вызов [Канал=4,АОН=]\r\n";
  int64_t n = 0;
  for (auto _ : state) {
    text[2] = char('0' + ++n % 10);
    if (!store.Saved(0x5001, kBlank, text)) state.SkipWithError("no record");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSave)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  // Each loop against the plain loop with the same setting (the engine's own cost), FULL
  // against NORMAL (what syncing every commit costs), and four writers against one; the
  // server's clients against pgbench's by as many clients on the same server, with the
  // transactions they ran again, and against one synced SQLite writer.
  const int status = RunBenchmarksWithRatios(
      argc, argv,
      {{"BM_ChargeUpdateFull", "BM_PlainInsertFull", 0},
       {"BM_ChargeUpdateNormal", "BM_PlainInsertNormal", 0},
       {"BM_StoreSave", "BM_PlainInsertFull", 0},
       {"BM_ChargeUpdateFull", "BM_ChargeUpdateNormal", 0},
       {"BM_ChargeUpdate4WritersFull/threads:4", "BM_ChargeUpdateFull", 0},
       {"BM_ChargeUpdate4WritersNormal/threads:4", "BM_ChargeUpdateNormal", 0}},
      {{"BM_ChargeUpdateFull", 1000},
       {"BM_ChargeUpdateNormal", 0},
       {"BM_ChargeUpdate4WritersFull/threads:4", 0},
       {"BM_ChargeUpdate4WritersNormal/threads:4", 0},
       {"BM_StoreSave", 0},
       {"BM_PlainInsertFull", 0},
       {"BM_PlainInsertNormal", 0}},
      {{"BM_ChargeUpdatePostgres/threads:1", "BM_PgbenchTpcbLike/clients:1", 0, "retried"},
       {"BM_ChargeUpdatePostgres/threads:4", "BM_PgbenchTpcbLike/clients:4", 0, "retried"},
       // Eight clients charging at 1.5 times the server's own TPC-B-like rate.
       {"BM_ChargeUpdatePostgres/threads:8", "BM_PgbenchTpcbLike/clients:8", 1.5, "retried"},
       {"BM_ChargeUpdatePostgres/threads:1", "BM_ChargeUpdateFull", 0, ""},
       {"BM_ChargeUpdatePostgres/threads:4", "BM_ChargeUpdateFull", 0, ""},
       {"BM_ChargeUpdatePostgres/threads:8", "BM_ChargeUpdateFull", 0, ""}});
  RemovePgbenchDatabase();
  return status;
}
