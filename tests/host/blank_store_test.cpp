// The host's database and blank store: migrations bring a file to the newest schema once and
// refuse a newer one, the store reads a stored text's order number, time and status, the
// module's creations and saves reach it through the host, and a process killed between two
// saves leaves a sound database holding the last save.
#include "store/blank_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "protocol/message_codes.h"
#include "exchange/pt_host.h"
#include "messages/block_builder.h"
#include "scenario/order_scenario.h"
#include "store/sql_texts.h"
#include "store/sqlite/sqlite_database.h"
#include "store/tariff_engine.h"
#include "support/date_time.h"
#include "temp_database.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;
constexpr int64_t kBlankId = 0x200000457;

std::string IntegrityCheck(Database& db) {
  Statement& check = db.Prepare("PRAGMA integrity_check");
  const std::string result = check.Step() ? check.Text(0) : "";
  check.Reset();
  return result;
}

TEST(BlankStoreTest, MigrationsBringAFileToTheNewestSchemaOnceAndRefuseANewerOne) {
  TempDatabase file("migrations");
  const int newest = SchemaMigrations().back().first;
  {
    std::shared_ptr<Database> db = Database::Open(file.Path());
    EXPECT_EQ(db->SchemaVersion(), newest);
    Statement& mode = db->Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
    mode.Reset();
    BlankStore(db).Created(kRecord, kBlankId, 13, "", 1, 0);
  }
  {
    // Opened again: nothing runs twice, what was kept is there.
    std::shared_ptr<Database> db = Database::Open(file.Path());
    EXPECT_EQ(db->SchemaVersion(), newest);
    EXPECT_TRUE(BlankStore(db).Find(kRecord).has_value());
    db->Exec("PRAGMA user_version = " + std::to_string(newest + 1));
  }
  EXPECT_THROW(Database::Open(file.Path()), DatabaseError);
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// A file that is not this program's database, damaged or another program's, is refused with
// its name and left byte for byte as it was.
TEST(DatabaseFileTest, AFileThatIsNotOursIsRefusedUntouched) {
  TempDatabase foreign("foreign");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.Path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Another program's file with the names of our tables and a schema version of its own.
  TempDatabase lookalike("lookalike");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(lookalike.Path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE settings (name TEXT, value TEXT);"
                           " CREATE TABLE accounts (id INTEGER PRIMARY KEY, owner TEXT);"
                           " CREATE TABLE services (id INTEGER PRIMARY KEY, what TEXT);"
                           " INSERT INTO accounts (owner) VALUES ('x'); PRAGMA user_version = 3;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  TempDatabase garbage("garbage");
  if (FILE* f = std::fopen(garbage.Path().c_str(), "wb")) {
    std::fputs("this is no database, and it is long enough to look like one's header", f);
    std::fclose(f);
  }
  for (const TempDatabase* file : {&foreign, &lookalike, &garbage}) {
    SCOPED_TRACE(file->Path());
    const std::string before = FileBytes(file->Path());
    ASSERT_FALSE(before.empty());
    try {
      Database::Open(file->Path());
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(file->Path()), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileBytes(file->Path()), before);
    EXPECT_THROW(Database::OpenToCheck(file->Path()), DatabaseError);
    EXPECT_EQ(FileBytes(file->Path()), before);
  }
}

// A migration that changed after a file applied it is refused; a file of an earlier build
// (no application id, no checksums) is taken as it is and marked.
TEST(DatabaseFileTest, AppliedMigrationsMustNotChangeAndEarlierFilesAreMarked) {
  TempDatabase file("checksums");
  Database::Open(file.Path())->Exec("UPDATE schema_checksums SET checksum = 'x' WHERE version = 1");
  try {
    Database::Open(file.Path());
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("migration 1 changed"), std::string::npos) << e.what();
  }

  TempDatabase earlier("earlier");
  Database::Open(earlier.Path())->Exec("PRAGMA application_id = 0; DROP TABLE schema_checksums;");
  std::shared_ptr<Database> db = Database::Open(earlier.Path());
  EXPECT_NE(db->QueryInt("PRAGMA application_id"), 0);
  EXPECT_EQ(db->QueryInt("SELECT count(*) FROM schema_checksums"),
            int64_t(SchemaMigrations().size()));

  // One of a build before the checksums, at an early version: its schema is the one the
  // migrations made up to it, and it is brought to the newest.
  TempDatabase early("early");
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(early.Path().c_str(), &raw), SQLITE_OK);
    for (const auto& [version, sql] : SchemaMigrations()) {
      if (version > 3) break;
      const std::string text =
          std::string(sql) + "; PRAGMA user_version = " + std::to_string(version);
      ASSERT_EQ(sqlite3_exec(raw, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(raw);
  }
  EXPECT_EQ(Database::Open(early.Path())->SchemaVersion(), SchemaMigrations().back().first);
}

// A migrated database copied in memory is a fresh ledger with every guard, and each copy
// keeps its own rows.
TEST(DatabaseFileTest, ACopyInMemoryStartsAsItsSourceAndThenGoesItsOwnWay) {
  const std::shared_ptr<SqliteDatabase> migrated = SqliteDatabase::Open(":memory:");
  TariffEngine first(SqliteDatabase::CopyInMemory(*migrated));
  TariffEngine second(SqliteDatabase::CopyInMemory(*migrated));
  EXPECT_EQ(first.Db().SchemaVersion(), migrated->SchemaVersion());

  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = 5 * 10000;
  first.AddAccount(1, account);
  ASSERT_TRUE(first.FindAccount(1));
  EXPECT_FALSE(second.FindAccount(1));
  const std::string accounts = "SELECT count(*) FROM accounts";
  EXPECT_EQ(first.Db().QueryInt(accounts), migrated->QueryInt(accounts) + 1);
  EXPECT_EQ(second.Db().QueryInt(accounts), migrated->QueryInt(accounts));
  EXPECT_THROW(first.Db().Exec("DELETE FROM postings"), DatabaseError);
}

TEST(BlankStoreTest, TheStoreReadsTheOrderAndStatusOfEachTextItKeeps) {
  BlankStore store(Database::Open());
  store.Created(kRecord, kBlankId, 13, "localPhones=111\r\n", 77, 45000.25);
  BlankStore::Blank blank = *store.Find(kRecord);
  EXPECT_EQ(blank.blankId, kBlankId);
  EXPECT_EQ(blank.paymentType, 13);
  EXPECT_EQ(blank.orderNo, 77) << "the host's number when the text has none";
  EXPECT_EQ(blank.orderTime, 45000.25);
  EXPECT_EQ(blank.status, 2);
  EXPECT_EQ(blank.saves, 0);

  struct {
    const char* text;
    int32_t orderNo, status;
    double orderTime;
  } cases[] = {
      {"1=1111\r\n2=20240315102030\r\n99.-1=5\r\n", 1111, 5,
       EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)},
      // Unreadable values keep what the store had, and the status its default.
      {"1=12x\r\n2=20241315102030\r\n99.-1=\r\n", 1111, 2,
       EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)},
      {"99.-1=6\r\nH.0=H2024\r\n", 1111, 6, EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)},
      // A number the module's 32 bits cannot hold is no number.
      {"1=99999999999\r\n99.-1=4294967302\r\n", 1111, 2,
       EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)},
  };
  int saves = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(store.Saved(kRecord, kBlankId, c.text)) << c.text;
    blank = *store.Find(kRecord);
    EXPECT_EQ(blank.storedText, c.text);
    EXPECT_EQ(blank.orderNo, c.orderNo) << c.text;
    EXPECT_EQ(blank.status, c.status) << c.text;
    EXPECT_EQ(blank.orderTime, c.orderTime) << c.text;
    EXPECT_EQ(blank.saves, ++saves);
  }
  EXPECT_FALSE(store.Saved(kRecord + 1, kBlankId, "1=5\r\n")) << "no record, nothing kept";
  EXPECT_EQ(store.All().size(), 1u);
}

TEST(BlankStoreTest, EachDrawnOrderHasANumberAndARecordOfItsOwnOrAnErrorWhenNoneIsLeft) {
  BlankStore store(Database::Open());
  const BlankStore::DrawnOrder first = store.DrawOrder(100, 0x5001, 2);
  EXPECT_EQ(first.orderNo, 100) << "an empty store";
  EXPECT_EQ(first.recordHandle, 0x5001);
  EXPECT_EQ(first.blankId, (int64_t(2) << 32) | 100);
  EXPECT_EQ(store.Find(0x5001), std::nullopt) << "nothing is stored before the blank is created";
  EXPECT_TRUE(store.OpenOrders(13).empty());

  // A drawn number is drawn once, also when its blank was never created (its host stopped).
  const BlankStore::DrawnOrder second = store.DrawOrder(100, 0x5001, 2);
  EXPECT_EQ(second.orderNo, 101);
  EXPECT_EQ(second.recordHandle, 0x5002);
  store.Created(kRecord, kBlankId, 13, "1=1111\r\n", 1111, 45000.25);
  const BlankStore::DrawnOrder next = store.DrawOrder(100, 0x5001, 2);
  EXPECT_EQ(next.orderNo, 1112) << "above the numbers the stored orders hold";
  EXPECT_EQ(next.recordHandle, 0x5003) << "above every record drawn";
  EXPECT_EQ(store.DrawOrder(5000, 0x5001, 2).orderNo, 5000) << "a first number above the taken ones";

  // The module's blank takes the drawn record with the number and time its host gives.
  store.Created(next.recordHandle, next.blankId, 13, "ServNotes=X\r\n", next.orderNo, 45000.5);
  const BlankStore::Blank taken = *store.Find(next.recordHandle);
  EXPECT_TRUE(taken.created);
  EXPECT_EQ(taken.orderNo, 1112);
  EXPECT_EQ(taken.orderTime, 45000.5);

  store.Created(kRecord + 100, kBlankId + 100, 13, "", 2147483647, 45000.25);
  EXPECT_THROW(store.DrawOrder(100, 0x5001, 2), DatabaseError);
}

TEST(BlankStoreTest, ARecordHoldsItsOrderForGood) {
  BlankStore store(Database::Open());
  store.Created(kRecord, kBlankId, 13, "1=1111\r\nServNotes=X\r\n", 1111, 45000.25);
  ASSERT_TRUE(store.Saved(kRecord, kBlankId, "1=1111\r\nServNotes=XX\r\n"));

  // Another blank's creation or save in the record is refused and changes nothing.
  EXPECT_THROW(store.Created(kRecord, kBlankId + 1, 13, "1=2222\r\n", 2222, 45000.5),
               DatabaseError);
  EXPECT_FALSE(store.Saved(kRecord, kBlankId + 1, "1=2222\r\n"));
  // The same blank created again from its stored text (the order opened) keeps the record.
  store.Created(kRecord, kBlankId, 13, "1=1111\r\nServNotes=XX\r\n", 1111, 45000.25);
  const BlankStore::Blank kept = *store.Find(kRecord);
  EXPECT_EQ(kept.storedText, "1=1111\r\nServNotes=XX\r\n");
  EXPECT_EQ(kept.saves, 1);
  // An order number is drawn once, also by a record the host names itself.
  EXPECT_THROW(store.Created(kRecord + 1, kBlankId + 1, 13, "1=1111\r\n", 1111, 45000.5),
               DatabaseError);
  EXPECT_EQ(store.All().size(), 1u);
}

TEST(BlankStoreTest, TheModulesCreationAndSavesReachTheStoreOfTheHostsFile) {
  TempDatabase file("module");
  {
    PtHost host(PT_SERVICE_MODULE);
    host.Model().UseDatabase(Database::Open(file.Path()));
    ASSERT_EQ(host.Initialize().result, 1);
    host.Model().AddBlank(kRecord).orderNo = 1111;
    const tPTHandle blank = OrderScenario::OpenBlank(host, kRecord, kSession, kBlankId,
                                                     "ServNotes=X\r\ndestPhones=84951234567\r\n");
    ASSERT_NE(blank, 0u);
    BlankStore::Blank created = *host.Model().store.Find(kRecord);
    EXPECT_EQ(created.paymentType, 13);
    EXPECT_EQ(created.blankId, kBlankId);
    EXPECT_EQ(created.orderNo, 1111);
    EXPECT_EQ(created.storedText, "ServNotes=X\r\ndestPhones=84951234567\r\n");

    // A save the module refuses (no room) keeps the text; one it answers replaces it.
    BlockBuilder tooSmall = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 8);
    tooSmall.SetInt("dataSize", 8);
    EXPECT_FALSE(host.Send(blank, PTM_BLANK_SAVE_DATA, tooSmall).result);
    EXPECT_EQ(host.Model().store.Find(kRecord)->saves, 0);
    BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4096);
    save.SetInt("dataSize", 4096);
    ASSERT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, save).result);
    EXPECT_EQ(host.Model().FindBlank(kRecord)->data, save.Text("data"));
    host.Send(blank, PTM_OBJECT_DESTROY, nullptr);
    host.Finalize();
  }
  BlankStore reopened(Database::Open(file.Path()));
  const BlankStore::Blank saved = *reopened.Find(kRecord);
  EXPECT_EQ(saved.saves, 1);
  EXPECT_EQ(saved.status, 2);
  EXPECT_NE(saved.storedText.find("destPhones=84951234567\r\n"), std::string::npos);
  EXPECT_NE(saved.storedText.find("99.-1=2\r\n"), std::string::npos);
}

// The n-th text a saving process writes: long enough to span several database pages.
std::string SavedText(uint32_t n) {
  return "1=" + std::to_string(n) + "\r\nServNotes=" + std::string(6000, char('A' + n % 26)) +
         "\r\n";
}

TEST(BlankStoreTest, KilledBetweenTwoSavesTheStoreKeepsTheLastSavedText) {
  TempDatabase file("killed");
  BlankStore(Database::Open(file.Path())).Created(kRecord, kBlankId, 13, SavedText(0), 0, 0);
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Saves for ever, telling the parent each save it has committed.
    close(reports[0]);
    try {
      BlankStore store(Database::Open(file.Path()));
      for (uint32_t n = 1;; ++n)
        if (!store.Saved(kRecord, kBlankId, SavedText(n)) ||
            write(reports[1], &n, sizeof n) != sizeof n)
          _exit(3);
    } catch (...) {
      _exit(2);
    }
  }
  close(reports[1]);
  uint32_t last = 0, n = 0;
  while (last < 300 && read(reports[0], &n, sizeof n) == sizeof n) last = n;
  kill(child, SIGKILL);
  while (read(reports[0], &n, sizeof n) == sizeof n) last = n;
  close(reports[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver stopped by itself";
  ASSERT_GE(last, 300u);

  std::shared_ptr<Database> db = Database::Open(file.Path());
  EXPECT_EQ(IntegrityCheck(*db), "ok");
  const BlankStore::Blank blank = *BlankStore(db).Find(kRecord);
  // The last save reported, or the one committed just before the kill and never reported.
  ASSERT_TRUE(blank.saves == int(last) || blank.saves == int(last) + 1)
      << blank.saves << " " << last;
  EXPECT_EQ(blank.storedText, SavedText(uint32_t(blank.saves)));
  EXPECT_EQ(blank.orderNo, blank.saves);
}
}  // namespace
