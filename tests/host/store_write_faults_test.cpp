// A write that fails anywhere in a host session leaves a database that opens and keeps the
// ledger's promises, its order charged once or not at all. Each case runs the same session again and again on a fresh file, with
// the N-th file write, sync or truncation failing (N = 1, 2, ... until a session runs
// through without reaching it); the host goes on after a failed request as it would, and
// the file is then reopened and checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "faulty_vfs.h"
#include "named_database.h"
#include "store/blank_store.h"
#include "store/database.h"
#include "store/ledger_audit.h"
#include "store/sqlite/sqlite_database.h"
#include "store/tariff_engine.h"
#include "temp_database.h"

namespace {
constexpr int64_t kUnit = 10000;
constexpr int64_t kBlank = 0x200000457;
constexpr int32_t kAccount = 1;
constexpr int64_t kCredits = 1000 * kUnit;
constexpr int64_t kMarkPrice = 30 * kUnit;
constexpr int64_t kPerMinute = 2 * kUnit;
constexpr int32_t kTalk = 185;  // seconds: four started minutes
constexpr int32_t kAbnormal = 501;

// The orders of a session: the first is charged, the second ends abnormally, so its
// reservation is voided.
struct Order {
  double startTime;
  int32_t finishReason;
  int64_t recordHandle;
  int32_t orderNo;
};
constexpr Order kOrders[] = {{45000.5, 0, 0x5001, 1111}, {45000.6, kAbnormal, 0x5002, 1112}};
// What the session charges when nothing fails: the first order's mark and talk.
constexpr int64_t kCharged = kMarkPrice + 4 * kPerMinute;

// What a session did: the requests that failed, and what it found wrong with its own
// connection afterwards.
struct SessionResult {
  std::shared_ptr<Database> db;  // still open, or null when opening failed
  int failedRequests = 0;
  std::vector<std::string> faults;
};

// A host session on the file: the database opened, a funded debit account paying for the
// blank, then the orders request by request. A request that throws DatabaseError is answered
// as failed and the session goes on with the next one.
SessionResult RunSession(const std::string& path,
                         const std::function<void(Database&)>& opened = nullptr) {
  SessionResult result;
  auto attempt = [&result](auto&& request) {
    try {
      request();
      return true;
    } catch (const DatabaseError&) {
      ++result.failedRequests;
      return false;
    }
  };
  if (!attempt([&] { result.db = Database::Open(path); })) return result;
  if (opened) opened(*result.db);
  TariffEngine engine(result.db);
  engine.SetClock([] { return int64_t(1'700'000'000); });
  BlankStore store(result.db);

  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = kCredits;
  attempt([&] { engine.AddAccount(kAccount, account); });
  attempt([&] { engine.SetPrice("X", kMarkPrice); });
  attempt([&] { engine.AddNumberZone({"8495", 495, "Moscow"}); });
  attempt([&] { engine.SetRate(495, kPerMinute); });
  attempt([&] { engine.SetSessionPhone(kBlank, "111"); });
  attempt([&] { engine.Authorize(kBlank, false); });

  for (const Order& order : kOrders) {
    const auto at = [&order](int32_t seconds) { return order.startTime + seconds / 86400.0; };
    attempt(
        [&] { store.Created(order.recordHandle, kBlank, 13, "", order.orderNo, order.startTime); });
    std::optional<int32_t> id;
    attempt([&] {
      TariffEngine::ServiceRequest request;
      request.blankId = kBlank;
      request.kind = 12;
      request.startTime = order.startTime;
      request.phone = "84951234567";
      request.notes = "X";
      id = engine.CreateService(request).serviceId;
    });
    if (id) {
      attempt([&] { engine.StartService(*id, "X"); });
      for (int32_t seconds : {60, 120, kTalk})
        attempt([&] { engine.UpdateService(*id, seconds, at(seconds), seconds == kTalk, "X"); });
      attempt([&] { engine.FinishService(*id, kTalk, at(kTalk), order.finishReason, "X"); });
    }
    const std::string text =
        "1=" + std::to_string(order.orderNo) + "\r\n2=20240315102030\r\n99.-1=5\r\nServNotes=X\r\n";
    attempt([&] { store.Saved(order.recordHandle, kBlank, text); });
  }
  // A failed request must not leave its transaction open: every later one would fail.
  if (result.db->InTransaction())
    result.faults.push_back("a transaction is still open after the session");
  return result;
}

// The rows of a query, each as its values joined by ", "; a query that fails is one row
// saying so.
std::vector<std::string> Rows(SqliteDatabase& db, const char* sql) {
  std::vector<std::string> rows;
  auto collect = [](void* out, int n, char** values, char**) {
    std::string row;
    for (int i = 0; i < n; ++i)
      row += (i ? ", " : "") + std::string(values[i] ? values[i] : "NULL");
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    return 0;
  };
  char* error = nullptr;
  if (sqlite3_exec(db.Handle(), sql, collect, &rows, &error) != SQLITE_OK) {
    rows.push_back(std::string("query failed: ") + (error ? error : "?") + " in " + sql);
    sqlite3_free(error);
  }
  return rows;
}

// Everything wrong with the file, reopened as the host would after the failure: it opens,
// passes SQLite's integrity check, and keeps every promise of the ledger.
std::vector<std::string> DatabaseFaults(const std::string& path) {
  std::shared_ptr<SqliteDatabase> db;
  try {
    db = SqliteDatabase::Open(path);
  } catch (const DatabaseError& e) {
    return {std::string("does not open: ") + e.what()};
  }
  // The check's own writes need not reach the disk before the file is removed.
  db->Exec("PRAGMA synchronous = OFF");
  std::vector<std::string> faults;
  const std::vector<std::string> integrity = Rows(*db, "PRAGMA integrity_check");
  if (integrity != std::vector<std::string>{"ok"})
    for (const std::string& row : integrity) faults.push_back("integrity: " + row);
  for (const std::string& fault : AuditLedger(*db)) faults.push_back(fault);
  return faults;
}

// The session's order is charged once or not at all, at the prices its set-up wrote.
std::vector<std::string> ChargeFaults(const std::shared_ptr<Database>& db) {
  TariffEngine engine(db);
  int64_t charged = 0;
  for (const auto& usage : engine.UsageRecords()) charged += usage.posted + usage.receivable;
  const int64_t price = engine.Cost("X", "84951234567", (kTalk + 59) / 60);
  if (charged == 0 || charged == price) return {};
  return {"the order was charged " + std::to_string(charged) + " for " + std::to_string(price)};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

struct FaultCase {
  const char* name;
  int code;
  FaultyVfs::Mode mode;
};
// A write that fails once (the host goes on with the disk working again), and a disk that
// is full from a write on (every later request fails too, until the host is restarted).
constexpr FaultCase kCases[] = {
    {"WriteFailsOnce", SQLITE_IOERR_WRITE, FaultyVfs::Mode::Once},
    {"DiskFullFromThenOn", SQLITE_FULL, FaultyVfs::Mode::FromThenOn},
};

class StoreWriteFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StoreWriteFaultTest, LeavesADatabaseThatOpensWithItsLedgerWhole) {
  const FaultCase& fault = GetParam();
  FaultyVfs vfs;
  TempDatabase file("write_faults");
  // A bound only against a session that never stops writing.
  constexpr long kMaxRuns = 5000;
  long runs = 0;
  for (long at = 1; at <= kMaxRuns; ++at, ++runs) {
    file.Remove();
    SessionResult session;
    long failedCalls = 0;
    {
      DefaultVfsScope scope(vfs.Vfs());
      vfs.Arm(at, fault.code, fault.mode);
      session = RunSession(file.Path());
      failedCalls = vfs.Failed();
      vfs.Disarm();
      session.db.reset();
    }
    const std::string where = std::string(fault.name) + " at call " + std::to_string(at);
    std::vector<std::string> faults = session.faults;
    for (std::string& f : DatabaseFaults(file.Path())) faults.push_back(std::move(f));
    try {
      for (std::string& f : ChargeFaults(Database::Open(file.Path()))) faults.push_back(std::move(f));
    } catch (const DatabaseError&) {
      // DatabaseFaults said why it does not open.
    }
    EXPECT_TRUE(faults.empty()) << where << ":" << Joined(faults);
    if (failedCalls == 0) {
      // The session ran through: every order as it should be, nothing failed.
      EXPECT_EQ(session.failedRequests, 0) << where;
      const std::shared_ptr<Database> db = Database::Open(file.Path());
      EXPECT_EQ(TariffEngine(db).Balance(kAccount), kCredits - kCharged) << where;
      EXPECT_EQ(db->QueryInt("SELECT count(*) FROM blanks WHERE saves = 1"),
                int64_t(std::size(kOrders)))
          << where;
      break;
    }
    EXPECT_GE(session.failedRequests, 1) << where << ": the failed write went unnoticed";
    if (fault.mode == FaultyVfs::Mode::Once) {
      EXPECT_LE(session.failedRequests, 1) << where << ": one failed write failed more requests";
    }
  }
  std::cout << "[ write faults ] " << fault.name << ": " << runs
            << " sessions with a failed call\n";
  RecordProperty("faulted_sessions", int(runs));
  EXPECT_LT(runs, kMaxRuns) << "the session never ran through";
  // The session makes 319 calls that can fail today, most of them creating the file's schema.
  EXPECT_GE(runs, 319) << "the session makes fewer writes than it should";
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreWriteFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On PostgreSQL a write fails where the server refuses it (a full disk, a lost connection):
// every table gets a statement trigger that counts the session's writes and refuses the N-th
// (once, or from then on), for N = 1, 2, ... until a session runs through. After each the
// triggers go, and the schema opens with its guards as its migrations made them and its
// ledger whole; each order is charged once or not at all.
TEST_P(StoreWriteFaultTest, OnPostgresLeavesASchemaThatOpensWithItsLedgerWhole) {
  const FaultCase& fault = GetParam();
  if (!std::getenv("PT_TEST_POSTGRES") || !*std::getenv("PT_TEST_POSTGRES"))
    GTEST_SKIP() << "PT_TEST_POSTGRES names no PostgreSQL server";
  const std::string refuse = fault.mode == FaultyVfs::Mode::Once ? "=" : ">=";
  const auto armAt = [&](long at) {
    return [at, refuse](Database& db) {
      db.Exec("CREATE SEQUENCE write_faults; CREATE FUNCTION write_fault() RETURNS trigger"
              " LANGUAGE plpgsql AS $$ BEGIN IF nextval('write_faults') " + refuse + " " +
              std::to_string(at) +
              " THEN RAISE EXCEPTION 'could not extend file: No space left on device'"
              " USING ERRCODE = 'disk_full'; END IF; RETURN NULL; END $$;"
              " DO $$ DECLARE t text; BEGIN FOR t IN SELECT tablename FROM pg_tables"
              " WHERE schemaname = current_schema() LOOP EXECUTE format('CREATE TRIGGER"
              " write_fault AFTER INSERT OR UPDATE OR DELETE ON %I FOR EACH STATEMENT"
              " EXECUTE FUNCTION write_fault()', t); END LOOP; END $$");
    };
  };
  constexpr long kMaxRuns = 2000;
  long runs = 0;
  for (long at = 1; at <= kMaxRuns; ++at, ++runs) {
    SCOPED_TRACE(std::string(fault.name) + " at write " + std::to_string(at));
    NamedDatabase schema("write_faults_" + std::to_string(at));
    ASSERT_TRUE(std::getenv("PT_TEST_BACKEND") == nullptr || schema.IsPostgres());
    const std::string uri = schema.IsPostgres() ? schema.Uri() : "";
    if (uri.empty()) GTEST_SKIP() << "PT_TEST_BACKEND=postgres runs this case";
    SessionResult session = RunSession(uri, armAt(at));
    const bool reached =
        session.db && session.db->QueryInt("SELECT last_value FROM write_faults") >= at;
    std::vector<std::string> faults = session.faults;
    if (session.db) {
      session.db->Exec("DO $$ DECLARE t text; BEGIN FOR t IN SELECT tablename FROM pg_tables"
                       " WHERE schemaname = current_schema() LOOP EXECUTE format('DROP TRIGGER"
                       " write_fault ON %I', t); END LOOP; END $$; DROP FUNCTION write_fault();"
                       " DROP SEQUENCE write_faults");
      session.db.reset();
    }
    std::shared_ptr<Database> db;
    try {
      db = Database::Open(uri);
    } catch (const DatabaseError& e) {
      faults.push_back(std::string("does not open: ") + e.what());
    }
    if (db) {
      for (const std::string& f : AuditLedger(*db)) faults.push_back(f);
      for (std::string& f : ChargeFaults(db)) faults.push_back(std::move(f));
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    if (!reached) {
      EXPECT_EQ(session.failedRequests, 0);
      break;
    }
    EXPECT_GE(session.failedRequests, 1) << "the failed write went unnoticed";
  }
  std::cout << "[ write faults ] PostgreSQL " << fault.name << ": " << runs
            << " sessions with a failed write\n";
  EXPECT_LT(runs, kMaxRuns) << "the session never ran through";
}
}  // namespace
