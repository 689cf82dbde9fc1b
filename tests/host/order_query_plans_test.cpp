// An order's work and a workstation's refresh cost the same whatever the store's history: each
// statement they run finds the history's rows through an index that bounds it, never by
// walking a table of every order. On the backend of the tests' private databases: SQLite's
// EXPLAIN QUERY PLAN of every statement the demo order and a refresh prepared, PostgreSQL's
// plans of every statement they ran, the guards' inside their triggers too (auto_explain),
// with sequential scans priced out so that only a missing index leaves one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/demo_order.h"
#include "store/blank_store.h"
#include "store/postgres/postgres_database.h"
#include "store/sqlite/sqlite_database.h"
#include "store/tariff_engine.h"

namespace {
// The tables that grow with every order; the directories and the accounts may be read whole
// (an open costs what the accounts cost).
const std::set<std::string> kHistory = {
    "services",     "transfers",      "postings", "usage_records",  "request_answers", "blanks",
    "order_claims", "session_phones", "refusals", "stray_requests", "authorisations"};

bool UsingPartialIndex(const std::string& line, const std::set<std::string>& partial) {
  for (const std::string& index : partial)
    if (line.find(" INDEX " + index) != std::string::npos ||
        line.find(" using " + index + " ") != std::string::npos)
      return true;
  return false;
}

// The indexes that hold only what is open (open services, pending transfers, open orders).
std::set<std::string> PartialIndexes(Database& db, bool postgres) {
  std::set<std::string> names;
  Statement& s = db.Prepare(
      postgres ? "SELECT c.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c"
                 " ON c.oid = i.indexrelid JOIN pg_catalog.pg_namespace n"
                 " ON n.oid = c.relnamespace WHERE n.nspname = current_schema()"
                 " AND i.indpred IS NOT NULL"
               : "SELECT name FROM sqlite_schema WHERE type = 'index' AND sql LIKE '% WHERE %'");
  while (s.Step()) names.insert(s.Text(0));
  s.Reset();
  return names;
}

// What the order and the refresh ran: SQLite's statements as prepared, PostgreSQL's plans.
class Recorder {
 public:
  explicit Recorder(std::shared_ptr<Database> db) : FDb(std::move(db)) {
    if (auto* postgres = dynamic_cast<PostgresDatabase*>(FDb.get())) {
      FPostgres = postgres;
      PQsetNoticeProcessor(postgres->Handle(), &Recorder::Notice, this);
      FDb->Exec(
          "LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0;"
          " SET auto_explain.log_nested_statements = on; SET auto_explain.log_level = notice;"
          " SET enable_seqscan = off; SET jit = off");
    } else {
      sqlite3_trace_v2(static_cast<SqliteDatabase&>(*FDb).Handle(), SQLITE_TRACE_STMT,
                       &Recorder::Traced, this);
    }
  }
  ~Recorder() {
    if (FPostgres) {
      FDb->Exec("RESET enable_seqscan; RESET jit; SET auto_explain.log_min_duration = -1");
      PQsetNoticeProcessor(
          FPostgres->Handle(), [](void*, const char*) {}, nullptr);
    } else {
      sqlite3_trace_v2(static_cast<SqliteDatabase&>(*FDb).Handle(), 0, nullptr, nullptr);
    }
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // One line for each statement that walks a table of the history.
  std::vector<std::string> Walks() {
    const std::set<std::string> partial = PartialIndexes(*FDb, FPostgres != nullptr);
    return FPostgres ? PostgresWalks(partial) : SqliteWalks(partial);
  }
  size_t Statements() const { return FPostgres ? FPlans.size() : FSql.size(); }

 private:
  static void Notice(void* self, const char* message) {
    static_cast<Recorder*>(self)->FPlans.emplace_back(message);
  }
  static int Traced(unsigned, void* self, void* statement, void* text) {
    const char* sql = static_cast<const char*>(text);
    // A trigger's statements are not traced one by one: the guards' are held apart below.
    if (sql && sql[0] != '-')
      static_cast<Recorder*>(self)->FSql.insert(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
  }

  std::vector<std::string> SqliteWalks(const std::set<std::string>& partial) {
    std::vector<std::string> walks;
    for (const std::string& sql : FSql) {
      if (!sql.starts_with("SELECT") && !sql.starts_with("INSERT") && !sql.starts_with("UPDATE") &&
          !sql.starts_with("DELETE") && !sql.starts_with("WITH"))
        continue;
      Statement& plan = FDb->Prepare("EXPLAIN QUERY PLAN " + sql);
      std::string steps;
      bool walks_history = false;
      while (plan.Step()) {
        const std::string step = plan.Text(3);
        steps += step + "\n";
        // "SCAN t", "SCAN t USING INDEX i": every row of the table, or of the index.
        if (!step.starts_with("SCAN ") || UsingPartialIndex(step, partial)) continue;
        const std::string table = step.substr(5, step.find(' ', 5) - 5);
        // SQLite names a table by its alias: the history's aliases are those of its tables.
        walks_history = walks_history || kHistory.count(table) || table == "s" || table == "t" ||
                        table == "p" || table == "u" || table == "b" || table == "c";
      }
      plan.Reset();
      if (walks_history) walks.push_back(sql + "\n" + steps);
    }
    return walks;
  }

  // auto_explain's text: a node "Seq Scan on t", or an index scan with no Index Cond under
  // it, reads all of t.
  std::vector<std::string> PostgresWalks(const std::set<std::string>& partial) {
    std::vector<std::string> walks;
    for (const std::string& notice : FPlans) {
      std::istringstream lines(notice);
      std::vector<std::string> plan;
      for (std::string line; std::getline(lines, line);) plan.push_back(line);
      for (size_t i = 0; i < plan.size(); ++i) {
        const std::string& node = plan[i];
        const size_t on = node.find(" on ");
        if (node.find("Scan") == std::string::npos || on == std::string::npos) continue;
        const std::string table = node.substr(on + 4, node.find_first_of(" (", on + 4) - on - 4);
        if (!kHistory.count(table) || UsingPartialIndex(node, partial)) continue;
        const size_t depth = node.find_first_not_of(' ');
        bool bounded = false;
        for (size_t j = i + 1; j < plan.size(); ++j) {
          const size_t indent = plan[j].find_first_not_of(' ');
          if (indent <= depth || plan[j].find("->") != std::string::npos) break;
          bounded = bounded || plan[j].find("Index Cond:") != std::string::npos ||
                    plan[j].find("Recheck Cond:") != std::string::npos;
        }
        if (node.find("Seq Scan") != std::string::npos || !bounded) {
          walks.push_back(notice);
          break;
        }
      }
    }
    return walks;
  }

  std::shared_ptr<Database> FDb;
  PostgresDatabase* FPostgres = nullptr;
  std::set<std::string> FSql;
  std::vector<std::string> FPlans;
};

// The demo order as pt-host runs it, on the database, its report thrown away, and the log
// setting it writes beside the program it runs in (this test) taken away again.
void RunDemoOn(std::shared_ptr<Database> db) {
  const std::filesystem::path setting =
      std::filesystem::read_symlink("/proc/self/exe").replace_extension(".ini");
  const bool hadSetting = std::filesystem::exists(setting);
  auto previous = Database::SetPrivateOpener([db] { return db; });
  std::fflush(stdout);
  const int out = dup(STDOUT_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, STDOUT_FILENO);
  DemoOptions options;
  options.modulePath = PT_SERVICE_MODULE;
  const int status = RunDemo(options);
  std::fflush(stdout);
  dup2(out, STDOUT_FILENO);
  close(out);
  close(nowhere);
  Database::SetPrivateOpener(std::move(previous));
  if (!hadSetting) std::filesystem::remove(setting);
  EXPECT_EQ(status, 0);
}

// What a workstation reads each second and writes as it takes and gives up an order.
void RefreshAWorkstation(std::shared_ptr<Database> db) {
  BlankStore store(db);
  TariffEngine engine(db);
  for (const BlankStore::Blank& blank : store.OpenOrders(13)) {
    store.Find(blank.recordHandle);
    engine.ServicesOfBlank(blank.blankId);
    if (const std::optional<int32_t> account = engine.AccountOfBlank(blank.blankId)) {
      engine.FindAccount(*account);
      engine.Balance(*account);
      engine.Held(*account);
    }
  }
  // The demo's first order.
  const BlankStore::Claimant desk{"Пульт-1", "instance"};
  store.Claim(0x5001, desk, 100, 30);
  store.Release(0x5001, desk);
}

std::shared_ptr<Database> PrivateDatabase() {
  if (std::getenv("PT_TEST_BACKEND") && std::string(std::getenv("PT_TEST_BACKEND")) == "postgres")
    return PostgresDatabase::OpenInNewSchema(std::getenv("PT_TEST_POSTGRES"), "pt_plans");
  return Database::Open();
}

TEST(OrderQueryPlansTest, EveryStatementOfAnOrderAndARefreshFindsTheHistoryThroughAnIndex) {
  std::shared_ptr<Database> db = PrivateDatabase();
  RunDemoOn(db);  // the history of one order, and the demo's exchange
  {
    Recorder recorder(db);
    RunDemoOn(db);
    RefreshAWorkstation(db);
    EXPECT_GT(recorder.Statements(), 30u);
    for (const std::string& walk : recorder.Walks()) ADD_FAILURE() << walk;
  }
}

// The statements of an order that walked the history before they were given their index, and
// the guards' that SQLite's plans of the order leave out, each held to its index.
TEST(OrderQueryPlansTest, EachStatementThatOnceWalkedTheHistoryUsesItsIndex) {
  std::shared_ptr<Database> db = PrivateDatabase();
  const bool postgres = dynamic_cast<PostgresDatabase*>(db.get()) != nullptr;
  if (postgres) db->Exec("SET enable_seqscan = off");
  const struct {
    const char* what;
    const char* sql;
    const char* index;
  } cases[] = {
      {"the expiry of reservations",
       "SELECT id FROM services WHERE state IN ('created', 'started') AND touched_at <= 1700000000",
       "services_open_by_touch"},
      {"the guard of a new posting, by its transfer",
       "SELECT 1 FROM postings WHERE transfer_id = 7 AND account_id = -2", "postings_once"},
      {"the guard of a held amount",
       "SELECT coalesce(sum(held), 0) FROM transfers WHERE debit_account = 1"
       " AND state = 'pending'",
       "transfers_pending_by_account"},
      {"the guard of an order number", "SELECT 1 FROM blanks WHERE order_no = 1111",
       "blanks_by_order_no"},
      {"the summary's and the refresh's services of an order",
       "SELECT s.id FROM services s LEFT JOIN transfers t ON t.service_id = s.id"
       " AND t.purpose = 'service' WHERE s.blank_id = 8589935703 ORDER BY s.id",
       "services_by_blank"},
      {"the queue",
       "SELECT record_handle FROM blanks WHERE payment_type = 13"
       " AND status NOT IN (5, 6) AND created = 1 ORDER BY record_handle",
       "blanks_open"},
      {"a system account of a currency",
       "SELECT id FROM accounts WHERE role = 'revenue' AND role <> 'customer' AND currency_id = 0",
       "accounts_system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Statement& plan =
        db->Prepare(std::string(postgres ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + c.sql);
    std::string steps;
    while (plan.Step()) steps += plan.Text(postgres ? 0 : 3) + "\n";
    EXPECT_NE(steps.find(c.index), std::string::npos) << c.sql << "\n" << steps;
  }
}
}  // namespace
