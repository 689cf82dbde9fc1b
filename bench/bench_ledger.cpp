// The host's database on a file in write-ahead-log mode: charge updates (request 50) through
// the tariff engine, as the endpoint hands them over (goal: at least 20,000 a second), and
// blank saves into the store, each beside a plain SQLite insert loop measured in the same run
// with the same connection settings and one transaction per write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "store/blank_store.h"
#include "store/database.h"
#include "store/tariff_engine.h"
#include "tariff/tariff_records.h"
#include "tariff_answers.h"
#include "tariff_endpoint.h"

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

void BM_PlainInsert(benchmark::State& state) {
  BenchFile file("plain");
  std::shared_ptr<Database> db = Database::Open(file.Path());
  db->Exec("CREATE TABLE plain (id INTEGER PRIMARY KEY, a INTEGER NOT NULL, b TEXT NOT NULL)");
  int64_t n = 0;
  for (auto _ : state) {
    Transaction transaction(*db);
    db->Prepare("INSERT INTO plain (a, b) VALUES (?1, ?2)").Bind(1, ++n).Bind(2, "X").Run();
    transaction.Commit();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainInsert);

// A started service of a funded account; each iteration is one more update of its talk, as the
// module sends them, answered through the endpoint's record layout.
void BM_ChargeUpdate(benchmark::State& state) {
  BenchFile file("ledger");
  TariffEngine engine(Database::Open(file.Path()));
  engine.SetPrice("X", 300000);
  engine.AddNumberZone({"8495", 495, "Moscow"});
  engine.SetRate(495, 50000);
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = int64_t(1) << 50;
  engine.AddAccount(1, account);
  engine.SetSessionPhone(kBlank, "111");
  TariffEngine::ServiceRequest request;
  request.blankId = kBlank;
  request.phone = "84951234567";
  request.notes = "X";
  const int32_t id = engine.CreateService(request).serviceId;
  engine.StartService(id, "X");

  const MessageLayout& layout = TariffEndpoint::Layout(kTarUpdateService);
  std::vector<uint8_t> bytes(layout.size, 0);
  BlockView record(&layout, bytes.data(), bytes.size());
  record.SetInt("recSize", int64_t(bytes.size()));
  record.SetInt("requestCode", kTarUpdateService);
  record.SetInt("blankId", kBlank);
  record.SetInt("serviceId", id);
  record.SetText("notes", "X");
  int32_t duration = 0;
  for (auto _ : state) {
    record.SetInt("duration", ++duration);
    record.SetDouble("requestTime", 45000 + duration / 86400.0);
    const auto outcome = AnswerFromTariffEngine(engine, kTarUpdateService, record);
    if (!outcome || outcome->tarStatus != 0) state.SkipWithError("the update was refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChargeUpdate);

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
BENCHMARK(BM_StoreSave);
}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(
      argc, argv, {{"BM_ChargeUpdate", "BM_PlainInsert", 0}, {"BM_StoreSave", "BM_PlainInsert", 0}},
      {{"BM_ChargeUpdate", 20000}, {"BM_StoreSave", 0}, {"BM_PlainInsert", 0}});
}
