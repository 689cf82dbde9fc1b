// A database whose guards are not as the migrations made them is refused at open, with what
// is wrong named: without one of them the ledger would post charges that move no money. On
// the backend of the tests' private databases; each case where that backend can be so broken.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "named_database.h"
#include "store/database.h"
#include "store/sql_texts.h"
#include "store/sqlite/sqlite_database.h"
#include "store/tariff_engine.h"

namespace {
TEST(SchemaGuardsTest, ADatabaseWithAGuardMissingDisabledOrChangedIsRefusedNamingIt) {
  const struct {
    const char* what;
    const char* sqlite;    // what breaks it on SQLite; empty: SQLite cannot be broken so
    const char* postgres;  // on PostgreSQL
    const char* option;    // a connection option of PostgreSQL's that breaks it instead
    const char* named;
  } cases[] = {
      {"a guard dropped", "DROP TRIGGER transfers_move", "DROP TRIGGER transfers_move ON transfers",
       "", "trigger transfers_move is missing"},
      {"a guard disabled", "", "ALTER TABLE transfers DISABLE TRIGGER transfers_move", "",
       "trigger transfers_move is disabled"},
      {"a guard made again to do nothing",
       "DROP TRIGGER postings_never_go;"
       " CREATE TRIGGER postings_never_go BEFORE DELETE ON postings WHEN 0 BEGIN SELECT 1; END",
       "DROP TRIGGER postings_never_go ON postings; CREATE TRIGGER postings_never_go BEFORE DELETE"
       " ON postings FOR EACH ROW WHEN (false) EXECUTE FUNCTION refuse('never')",
       "", "trigger postings_never_go is not as its migration made it"},
      {"a guard's function replaced", "",
       "CREATE OR REPLACE FUNCTION transfers_move() RETURNS trigger LANGUAGE plpgsql"
       " AS $$ BEGIN RETURN NULL; END $$",
       "", "function transfers_move() is not as its migration made it"},
      {"a trigger of another's",
       "CREATE TRIGGER postings_go AFTER INSERT ON postings BEGIN SELECT 1; END",
       "CREATE TRIGGER postings_go AFTER INSERT ON postings FOR EACH ROW"
       " EXECUTE FUNCTION refuse('never')",
       "", "trigger postings_go is not one of the migrations'"},
      {"a session that fires no trigger", "", "", "-csession_replication_role%3Dreplica",
       "session_replication_role replica"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NamedDatabase database("guards_" + std::to_string(++n));
    const char* breaking = database.IsPostgres() ? c.postgres : c.sqlite;
    if (!*breaking && !(database.IsPostgres() && *c.option)) continue;
    std::string name;
    {
      TariffEngine engine(Database::Open(database.Uri()));
      engine.SetPrice("X", 300000);
      name = engine.Db().Name();
      if (*breaking) engine.Db().Exec(breaking);
    }
    const std::string uri = *c.option ? database.WithOption(c.option) : database.Uri();
    try {
      Database::Open(uri);
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(name + ": the ledger's guards are not as its migrations made them"),
                std::string::npos)
          << what;
      EXPECT_NE(what.find(c.named), std::string::npos) << what;
    }
  }
}

// The guards as the migrations made them open, again and again.
TEST(SchemaGuardsTest, ADatabaseAsItsMigrationsMadeItOpensAgain) {
  NamedDatabase database("guards_kept");
  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(Database::Open(database.Uri()));
}
}  // namespace

// SQLite's guards are compared with the triggers read from the migrations' texts, without
// running them: those are the texts SQLite keeps once it has run them.
TEST(SchemaGuardsTest, TheTriggersReadFromTheMigrationsAreThoseTheyMake) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  for (const auto& [version, sql] : SchemaMigrations("sqlite"))
    ASSERT_EQ(sqlite3_exec(raw, std::string(sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << version;
  Database::Guards made;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "SELECT name, sql FROM sqlite_schema WHERE type = 'trigger'", -1, &s,
                     nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    made["trigger " + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))] = {
        reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), true};
  sqlite3_finalize(s);
  sqlite3_close(raw);
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(SqliteDatabase::TriggersOfMigrations(), made);
}
