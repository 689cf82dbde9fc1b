// pt-host check on a database of real orders, whole and then damaged as a disk fault, a
// restore or a program writing behind the ledger's guards would damage it: each fault named,
// status 1. And damage that a request meets is named with the file and stops the writing.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "named_database.h"
#include "pt_host_run.h"
#include "store/blank_store.h"
#include "store/database.h"
#include "store/tariff_engine.h"
#include "temp_database.h"

namespace {
constexpr int64_t kUnit = 10000;
constexpr int64_t kBlank = 0x200000457;

// Three orders of one mark (30.00) and a talk of 125 s at 2.00 a minute, each paid.
void MakeOrders(const std::string& uri) {
  TariffEngine engine(Database::Open(uri));
  engine.AddNumberZone({"8495", 495, "Moscow"});
  engine.SetRate(495, 2 * kUnit);
  engine.SetPrice("X", 30 * kUnit);
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = 500 * kUnit;
  engine.AddAccount(1, account);
  for (int i = 0; i < 3; ++i) {
    engine.SetSessionPhone(kBlank + i, "111");
    engine.Authorize(kBlank + i, false);
    TariffEngine::ServiceRequest request;
    request.blankId = kBlank + i;
    request.kind = 12;
    request.startTime = 45000.5 + i;
    request.phone = "84951234567";
    request.notes = "X";
    const int32_t id = engine.CreateService(request).serviceId;
    engine.StartService(id, "X");
    ASSERT_EQ(engine.FinishService(id, 125, 45001, 0, "X").error, 0);
  }
}

// Runs sql on a connection of its own whose triggers do not fire, as a program that goes
// around the ledger's guards.
void BehindTheGuards(const NamedDatabase& database, const std::string& sql) {
  if (database.IsPostgres()) {
    PGconn* raw = PQconnectdb(database.WithOption("-csession_replication_role%3Dreplica").c_str());
    PGresult* result = PQexec(raw, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(raw);
    PQclear(result);
    PQfinish(raw);
    return;
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(database.Uri().c_str(), &raw), SQLITE_OK);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// Where the root page of a table or an index lies in the file (its first byte, its size),
// read with every connection to the file closed (its log checkpointed into it).
struct Page {
  long offset = -1, size = 0;
};
Page RootPage(const std::string& path, const std::string& name) {
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw,
                     ("SELECT rootpage, (SELECT page_size FROM pragma_page_size)"
                      " FROM sqlite_schema WHERE name = '" +
                      name + "'")
                         .c_str(),
                     -1, &s, nullptr);
  Page page;
  if (sqlite3_step(s) == SQLITE_ROW) {
    page.size = long(sqlite3_column_int64(s, 1));
    page.offset = (long(sqlite3_column_int64(s, 0)) - 1) * page.size;
  }
  sqlite3_finalize(s);
  sqlite3_close(raw);
  return page;
}

// Flips the lowest bit of the byte at offset, or writes value there.
void PutByte(const std::string& path, long offset, int value = -1) {
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, offset, SEEK_SET);
  const int was = std::fgetc(f);
  std::fseek(f, offset, SEEK_SET);
  std::fputc(value < 0 ? was ^ 1 : value, f);
  std::fclose(f);
}

// The database's name as the shell gets it.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The server's check of its pages, in the schema every test database sees (another test
// process may be making it at the same moment: then that one's stands).
void InstallAmcheck() {
  const char* server = std::getenv("PT_TEST_POSTGRES");
  PGconn* raw = PQconnectdb(server);
  PQsetNoticeProcessor(
      raw, [](void*, const char*) {}, nullptr);
  PQclear(PQexec(raw, "CREATE EXTENSION IF NOT EXISTS amcheck SCHEMA public"));
  PQfinish(raw);
}

TEST(StoreCheckTest, NamesEachFaultOfADamagedDatabaseAndPassesAWholeOne) {
  const struct {
    const char* what;
    bool fileOnly;
    void (*damage)(const NamedDatabase&);
    std::vector<std::string> named;
  } cases[] = {
      {"a bit flipped in an index page",
       true,
       [](const NamedDatabase& db) {
         const Page page = RootPage(db.Uri(), "services_by_blank");
         PutByte(db.Uri(), page.offset + page.size - 1);
       },
       {"fault: integrity: row ", " missing from index services_by_blank"}},
      {"a posting pair dropped",
       false,
       [](const NamedDatabase& db) {
         BehindTheGuards(db,
                         "DELETE FROM postings WHERE transfer_id = (SELECT min(id) FROM transfers"
                         " WHERE purpose = 'service' AND state = 'posted')");
       },
       {"fault: ledger: account 1 balance 3920000 (postings 4280000)",
        "fault: ledger: account -2 balance 1080000 (postings 720000)",
        " is posted with 360000 posted but moved 0",
        "fault: ledger: account 1: the sums kept say 4 postings of 3920000, it has 3 of 4280000"}},
      {"a balance written over",
       false,
       [](const NamedDatabase& db) {
         BehindTheGuards(db, "UPDATE accounts SET balance = balance + 1000000 WHERE id = 1");
       },
       {"fault: ledger: account 1 balance 4920000, the sum kept of its postings 3920000",
        "fault: ledger: account 1 balance 4920000 (postings 3920000)"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NamedDatabase database("check_" + std::to_string(++n));
    if (c.fileOnly && database.IsPostgres()) continue;
    if (database.IsPostgres()) InstallAmcheck();
    MakeOrders(database.Uri());
    const PtHostOutcome whole = PtHostRun("check --db " + Quoted(database.Uri()));
    EXPECT_EQ(whole.status, 0) << whole.out;
    EXPECT_NE(whole.out.find("result: whole"), std::string::npos) << whole.out;
    EXPECT_EQ(whole.out.find("unchecked"), std::string::npos) << "every page read\n" << whole.out;

    c.damage(database);
    const PtHostOutcome damaged = PtHostRun("check --db " + Quoted(database.Uri()));
    EXPECT_EQ(damaged.status, 1) << damaged.out;
    for (const std::string& line : c.named)
      EXPECT_NE(damaged.out.find(line), std::string::npos) << line << "\n" << damaged.out;
  }
}
}  // namespace

// A request that reads a malformed page fails naming the file as damaged; from then on the
// connection writes nothing, not even what the damaged page has no part in.
TEST(StoreCheckTest, DamageARequestMeetsIsNamedAndStopsTheWriting) {
  TempDatabase file("damaged");
  MakeOrders(file.Path());
  // The services' page loses its kind: nothing of it can be read.
  PutByte(file.Path(), RootPage(file.Path(), "services").offset, 0);
  std::shared_ptr<Database> db = Database::Open(file.Path());
  TariffEngine engine(db);
  BlankStore store(db);
  try {
    engine.FindService(1);
    ADD_FAILURE() << "read";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(file.Path() + " is damaged"), std::string::npos)
        << e.what();
  }
  EXPECT_NE(db->Damage().find("nothing more is written to it"), std::string::npos) << db->Damage();
  try {
    store.Created(0x5001, kBlank, 13, "", 1, 0);
    ADD_FAILURE() << "written";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.what(), db->Damage());
  }
  EXPECT_FALSE(store.Find(0x5001)) << "nothing of the refused write is kept";
  const PtHostOutcome check = PtHostRun("check --db " + Quoted(file.Path()));
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("fault: integrity: "), std::string::npos) << check.out;
}
