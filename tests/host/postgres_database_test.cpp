// What only the PostgreSQL backend does: its statements' parameters, a schema of another
// program refused untouched, applied migrations that must not change, the module's
// Windows-1251 texts kept as readable UTF-8 and a byte without a character refused, two
// connections' conflicting transactions run again to the right result, and a lost connection
// made again with its transaction run again once. The server is the one PT_TEST_POSTGRES names
// (scripts/pg-cluster sets it).
#include "store/postgres/postgres_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "store/ledger_audit.h"
#include "store/sql_texts.h"
#include "store/tariff_engine.h"

namespace {
constexpr int64_t kUnit = 10000;

TEST(PostgresStatementTest, ParametersBecomeNumberedPlaceholdersOutsideQuotesAndComments) {
  const struct {
    const char* sql;
    const char* translated;
    int parameters;
  } cases[] = {
      {"SELECT a FROM t WHERE b = ?1 AND c = ?2", "SELECT a FROM t WHERE b = $1 AND c = $2", 2},
      {"VALUES (?1, ?1, ?12)", "VALUES ($1, $1, $12)", 12},
      {"SELECT '?1', 'it''s ?2', \"?3\", ?4", "SELECT '?1', 'it''s ?2', \"?3\", $4", 4},
      {"SELECT 1 -- ?5\n, ?2", "SELECT 1 -- ?5\n, $2", 2},
      {"SELECT '?", "SELECT '?", 0},
      {"SELECT ?", "SELECT ?", 0},
  };
  for (const auto& c : cases) {
    int parameters = -1;
    EXPECT_EQ(PostgresStatement::Translate(c.sql, parameters), c.translated) << c.sql;
    EXPECT_EQ(parameters, c.parameters) << c.sql;
  }
  EXPECT_TRUE(PostgresDatabase::IsUri("postgresql:///pt?host=/tmp/x"));
  EXPECT_TRUE(PostgresDatabase::IsUri("postgres://u@h/db"));
  EXPECT_FALSE(PostgresDatabase::IsUri("postgresql.db"));
  EXPECT_FALSE(PostgresDatabase::IsUri(":memory:"));
}

TEST(DatabaseShownTest, AUrisPasswordIsMaskedWhereverItIsWritten) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"postgresql://pt:secret@db.example:5432/pt", "postgresql://pt:***@db.example:5432/pt"},
      {"postgres://pt:s%40cret@db/pt?sslmode=require", "postgres://pt:***@db/pt?sslmode=require"},
      {"postgresql:///pt?host=/tmp/x&password=secret&user=pt",
       "postgresql:///pt?host=/tmp/x&password=***&user=pt"},
      {"postgresql://pt@db/pt?password=secret", "postgresql://pt@db/pt?password=***"},
      {"postgresql://db/pt?user=a@b", "postgresql://db/pt?user=a@b"},
      {"postgresql://pt:@db/pt", "postgresql://pt:***@db/pt"},
      {"/var/lib/pt/ledger.db", "/var/lib/pt/ledger.db"},
      {":memory:", ":memory:"},
  };
  for (const auto& c : cases) EXPECT_EQ(Database::Shown(c.path), c.shown) << c.path;
}

// A connection of the test's own to the server, outside the program's backend, and schemas
// made through it (dropped at the end).
class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* uri = std::getenv("PT_TEST_POSTGRES");
    if (!uri || !*uri)
      GTEST_SKIP() << "PT_TEST_POSTGRES names no PostgreSQL server; scripts/pg-cluster -- "
                      "ctest ... runs these on a throw-away one";
    server = uri;
    raw = PQconnectdb(uri);
    ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
    PQsetNoticeProcessor(
        raw, [](void*, const char*) {}, nullptr);
  }
  void TearDown() override {
    for (const std::string& schema : schemas)
      Sql("DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE");
    if (raw) PQfinish(raw);
  }

  // Runs sql on the test's own connection (UTF-8); the first value of the first row.
  std::string Sql(const std::string& sql) {
    PGresult* result = PQexec(raw, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(result);
    std::string value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    PQclear(result);
    return value;
  }

  // A new schema; the URI whose connections keep their tables there.
  std::string NewSchema(const std::string& name) {
    const std::string schema =
        name + "_" + std::to_string(getpid()) + "_" + std::to_string(schemas.size());
    Sql("DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE");
    Sql("CREATE SCHEMA \"" + schema + "\"");
    schemas.push_back(schema);
    return InSchema(schema);
  }
  std::string InSchema(const std::string& schema) {
    return server + (server.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + schema;
  }

  std::string server;
  PGconn* raw = nullptr;
  std::vector<std::string> schemas;
};

TEST_F(PostgresTest, ASchemaOfAnotherProgramIsRefusedUntouched) {
  const std::string uri = NewSchema("pt_foreign");
  const std::string schema = schemas.back();
  Sql("CREATE TABLE \"" + schema + "\".notes (text text); INSERT INTO \"" + schema +
      "\".notes VALUES ('x')");
  try {
    Database::Open(uri);
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("left unchanged"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Sql("SELECT string_agg(relname, ',') FROM pg_class c JOIN pg_namespace n"
                " ON n.oid = c.relnamespace WHERE n.nspname = '" +
                schema + "'"),
            "notes");
  EXPECT_EQ(Sql("SELECT text FROM \"" + schema + "\".notes"), "x");
  // An empty schema is a new database of this program.
  EXPECT_EQ(Database::Open(NewSchema("pt_empty"))->SchemaVersion(),
            SchemaMigrations("postgres").back().first);
}

TEST_F(PostgresTest, AChangedMigrationOrANewerSchemaIsRefusedAndTheDatabaseKept) {
  const struct {
    const char* change;
    const char* refusal;
  } cases[] = {
      {"UPDATE schema_checksums SET checksum = 'x' WHERE version = 1",
       "migration 1 changed after this database applied it"},
      {"INSERT INTO schema_checksums (version, checksum) VALUES (999, 'x')",
       "schema version 999 is newer than this program's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const std::string uri = NewSchema("pt_changed");
    {
      TariffEngine engine(Database::Open(uri));
      engine.AddCurrency({810, "RUB"});
      engine.Db().Exec(c.change);
    }
    try {
      Database::Open(uri);
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
    EXPECT_EQ(Sql("SELECT count(*) FROM \"" + schemas.back() + "\".currencies"), "1");
  }
}

TEST_F(PostgresTest, CyrillicTextsComeBackAsTheyWentAndTheServerKeepsThemAsUtf8) {
  const std::string uri = NewSchema("pt_texts");
  TariffEngine engine(Database::Open(uri));
  const std::string rouble = "Рубль";  // Windows-1251 bytes: the module's texts
  ASSERT_EQ(rouble, "\xD0\xF3\xE1\xEB\xFC");
  engine.AddCurrency({810, rouble});
  engine.AddCurrency({978, "Евро \xB9 \x88"});  // numero sign and euro sign of Windows-1251
  ASSERT_EQ(engine.Currencies().size(), 2u);
  EXPECT_EQ(engine.Currencies()[0].name, rouble);
  EXPECT_EQ(engine.Currencies()[1].name, "Евро \xB9 \x88");
  // What psql shows: the same word in UTF-8.
  EXPECT_EQ(Sql("SELECT convert_to(name, 'UTF8') FROM \"" + schemas.back() +
                "\".currencies WHERE id = 810"),
            "\\xd0a0d183d0b1d0bbd18c");
  EXPECT_EQ(Sql("SELECT convert_to(name, 'UTF8') FROM \"" + schemas.back() +
                "\".currencies WHERE id = 978"),
            "\\xd095d0b2d180d0be20e2849620e282ac");
}

TEST_F(PostgresTest, ATextWithAByteWithoutACharacterIsRefusedAndNothingKept) {
  TariffEngine engine(Database::Open(NewSchema("pt_bytes")));
  for (const std::string& text : {std::string("ab\x98"
                                              "cd"),
                                  std::string("ab\0cd", 5)}) {
    SCOPED_TRACE(testing::PrintToString(text));
    try {
      TariffEngine::Account account;
      account.phones = {text};
      account.balance = 10 * kUnit;
      engine.AddAccount(5, account);
      ADD_FAILURE() << "kept";
    } catch (const DatabaseError& e) {
      EXPECT_FALSE(e.Busy());
      const std::string what = e.what();
      EXPECT_TRUE(what.find("Windows-1251") != std::string::npos ||
                  what.find("NUL byte") != std::string::npos)
          << what;
    }
    EXPECT_EQ(engine.FindAccount(5), std::nullopt) << "the account's transaction rolled back";
  }
}

// Another connection commits a change of the account that this transaction read and then
// writes: PostgreSQL refuses this one as a serialization failure, and Write runs it again
// on what the other committed.
TEST_F(PostgresTest, TwoConnectionsConflictingTransactionIsRunAgainToTheRightResult) {
  const std::string uri = NewSchema("pt_conflict");
  std::shared_ptr<Database> first = Database::Open(uri);
  TariffEngine mine(first);
  TariffEngine other(Database::Open(uri));
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = 100 * kUnit;
  mine.AddAccount(1, account);

  int tries = 0;
  first->Write([&] {
    ++tries;
    const int64_t seen = mine.Balance(1);
    if (tries == 1) other.SetBalance(1, seen + 50 * kUnit);  // committed on the other connection
    first
        ->Prepare(
            "INSERT INTO transfers (request_key, purpose, currency_id, debit_account,"
            " credit_account, posted, state, created_at) VALUES (?1, 'funding', 0, -1, 1, ?2,"
            " 'posted', 0)")
        .Bind(1, "mine:" + std::to_string(tries))
        .Bind(2, 7 * kUnit)
        .Run();
  });
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(first->BusyRetries(), 1);
  EXPECT_EQ(mine.Balance(1), 157 * kUnit);
  EXPECT_EQ(other.Balance(1), 157 * kUnit);
  EXPECT_EQ(mine.PostingsSum(), 0);
  EXPECT_EQ(first->QueryInt("SELECT count(*) FROM transfers WHERE request_key LIKE 'mine:%'"), 1);
}

// The server ends the connection (as it does when it stops or crashes): a read outside a
// transaction is read again on a new connection; a transaction under way fails as lost and
// Write runs it again there, so that what it does is done once. Its prepared statements are
// prepared again on the new connection, its private schema found again.
TEST_F(PostgresTest, ALostConnectionIsMadeAgainAndItsTransactionRunAgainOnce) {
  std::shared_ptr<PostgresDatabase> db = PostgresDatabase::OpenInNewSchema(server, "pt_test");
  TariffEngine engine(db);
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = 100 * kUnit;
  engine.AddAccount(1, account);
  const auto endConnection = [&] {
    Sql("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(db->Handle())) + ")");
  };

  endConnection();
  EXPECT_EQ(engine.Balance(1), 100 * kUnit);
  EXPECT_EQ(db->Reconnects(), 1);

  int tries = 0;
  db->Write([&] {
    ++tries;
    engine.Db()
        .Prepare(
            "INSERT INTO transfers (request_key, purpose, currency_id, debit_account,"
            " credit_account, posted, state, created_at) VALUES ('once', 'funding', 0, -1, 1,"
            " 70000, 'posted', 0)")
        .Run();
    if (tries == 1) endConnection();
    EXPECT_EQ(engine.Balance(1), 107 * kUnit);
  });
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(db->LostRetries(), 1);
  EXPECT_EQ(db->Reconnects(), 2);
  EXPECT_EQ(engine.Balance(1), 107 * kUnit);
  EXPECT_EQ(db->QueryInt("SELECT count(*) FROM transfers WHERE request_key = 'once'"), 1);
  EXPECT_TRUE(AuditLedger(*db).empty());
}

// A server that does not take the connection again: the write fails as lost once the busy
// deadline has passed, naming the database; opening a database where no server ever answered
// fails at once.
TEST_F(PostgresTest, AServerThatStaysAwayFailsTheWriteAsLostAfterTheBusyDeadline) {
  const std::string name = "pt_away_" + std::to_string(getpid());
  Sql("DROP DATABASE IF EXISTS " + name);
  Sql("CREATE DATABASE " + name);
  const std::string uri =
      server + (server.find('?') == std::string::npos ? "?" : "&") + "dbname=" + name;
  {
    std::shared_ptr<Database> db = Database::Open(uri);
    TariffEngine engine(db);
    db->SetBusyDeadline(1500);
    Sql("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
    const int64_t start = Database::NowMs();
    try {
      engine.SetBalance(1, 5 * kUnit);
      ADD_FAILURE() << "wrote without a server";
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.Lost()) << e.what();
      EXPECT_NE(std::string(e.what()).find(db->Name() +
                                           ": the connection to the server was lost and not made"
                                           " good within the busy deadline of 1500 ms"),
                std::string::npos)
          << e.what();
    }
    const int64_t waited = Database::NowMs() - start;
    EXPECT_GE(waited, 1500);
    EXPECT_LT(waited, 10000);
    EXPECT_GT(db->LostRetries(), 0);
  }
  Sql("DROP DATABASE " + name);

  const int64_t start = Database::NowMs();
  EXPECT_THROW(Database::Open("postgresql:///pt?host=/nonexistent"), DatabaseError);
  EXPECT_LT(Database::NowMs() - start, 1000) << "waited for a server that was never there";
}
}  // namespace

namespace {
// A writer stopped inside its transaction while it holds a lock others need: their writes wait
// for it no longer than the busy deadline (each statement up to lock_timeout, then run
// again), then fail as busy, naming the database, as SQLite's do; once it is gone they go
// through.
TEST_F(PostgresTest, AWriterStoppedInsideItsTransactionHoldsOthersOnlyUntilTheBusyDeadline) {
  const std::string uri = NewSchema("pt_stopped");
  {
    TariffEngine engine(Database::Open(uri));
    TariffEngine::Account account;
    account.phones = {"111"};
    account.balance = 100 * kUnit;
    engine.AddAccount(1, account);
    engine.Db().Exec("UPDATE settings SET value = 1500 WHERE name = 'busy_deadline_ms'");
  }
  TariffEngine engine(Database::Open(uri));
  Sql("BEGIN; UPDATE \"" + schemas.back() + "\".accounts SET last_payment = 1 WHERE id = 1");
  const int64_t start = Database::NowMs();
  try {
    engine.SetBalance(1, 200 * kUnit);
    ADD_FAILURE() << "wrote past the stopped writer's lock";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.Busy());
    const std::string what = e.what();
    EXPECT_NE(what.find(engine.Db().Name() + ": busy past its deadline of 1500 ms"),
              std::string::npos)
        << what;
  }
  const int64_t waited = Database::NowMs() - start;
  EXPECT_GE(waited, 1500);
  EXPECT_LT(waited, 10000) << "waited for the lock without bound";
  EXPECT_GT(engine.Db().BusyRetries(), 0);
  Sql("ROLLBACK");
  engine.SetBalance(1, 200 * kUnit);
  EXPECT_EQ(engine.Balance(1), 200 * kUnit);
}
}  // namespace
