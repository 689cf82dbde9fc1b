// The SQLite backend: one connection with the settings every connection of this program uses
// (write-ahead log for files, synchronous FULL, a busy timeout, foreign keys), its files
// recognised as this program's before anything is written to them and then marked so, and
// the migrations of host/store/sqlite/migrations. A malformed page that a statement meets is
// the file's damage (Database::Damage).
#pragma once

#include <sqlite3.h>

#include "store/database.h"

class SqliteDatabase;

class SqliteStatement : public Statement {
 public:
  SqliteStatement(SqliteDatabase& db, std::string_view sql);
  ~SqliteStatement() override;

  Statement& Bind(int index, int64_t value) override;
  Statement& Bind(int index, double value) override;
  Statement& Bind(int index, std::string_view text) override;
  Statement& BindNull(int index) override;
  using Statement::Bind;
  bool Step() override;
  int Run() override;
  void Reset() override;
  int64_t Int(int column) const override;
  double Double(int column) const override;
  std::string Text(int column) const override;
  bool IsNull(int column) const override;

 private:
  SqliteDatabase& FOwner;
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

class SqliteDatabase : public Database {
 public:
  static std::shared_ptr<SqliteDatabase> Open(const std::string& path);
  // As Database::OpenToCheck.
  static std::shared_ptr<SqliteDatabase> OpenToCheck(const std::string& path);
  // A private database in memory that starts as a copy of source (SQLite's backup), then is
  // checked as Open checks: a migrated template copied is a fresh ledger without migrating.
  static std::shared_ptr<SqliteDatabase> CopyInMemory(const SqliteDatabase& source);
  ~SqliteDatabase() override;

  void Exec(std::string_view sql) override;
  int64_t SchemaVersion() override;
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const override;
  // SQLite's own busy timeout (5 s) is cut to the deadline when that is shorter.
  void SetBusyDeadline(int64_t milliseconds) override;
  // The connection, for what only SQLite has (its checks, its VFS).
  sqlite3* Handle() const { return FDb; }
  // The triggers of the file: SQLite keeps each as the text that created it.
  Guards PresentGuards() override;
  // PRAGMA integrity_check and foreign_key_check (sqlite_page_check.cpp).
  PageCheck CheckPages(const std::function<void(const std::string&)>& progress) override;
  // The triggers the migrations leave, read from their texts without running them: each
  // CREATE TRIGGER as SQLite keeps it (its text from CREATE to its END), less those a later
  // DROP TRIGGER removes. (A migration that renames a table a trigger names would have SQLite
  // rewrite the trigger's text: such a migration makes the trigger again.)
  static Guards TriggersOfMigrations();
  // Throws the DatabaseError of a failed call with code: the file's damage for a malformed
  // page (SQLITE_CORRUPT, SQLITE_NOTADB), busy for another connection's lock.
  [[noreturn]] void Fail(int code, const std::string& what, const std::string& message);

 protected:
  std::unique_ptr<Statement> NewStatement(const std::string& sql) override;
  // The triggers of the migrations (TriggersOfMigrations).
  Guards ReferenceGuards() override;
  std::string TriggersOff() override;

 private:
  // With source, the connection holds a copy of it before the checks and migrations run.
  SqliteDatabase(const std::string& path, const SqliteDatabase* source, Purpose purpose);
  void CopyFrom(const SqliteDatabase& source);
  // DatabaseError, naming the file, for a file that is not this program's: reads only its
  // header and its schema, so that another program's file is left as it was.
  void CheckFile();
  // Whether the file's schema is the one the migrations up to its version make (a file of an
  // earlier build, which did not mark its files), schema_checksums aside.
  bool HasEarlierSchema();
  void Migrate();
  // Whether every migration is applied, read without taking the write lock; DatabaseError
  // when an applied one changed.
  bool UpToDate();

  sqlite3* FDb = nullptr;
  bool FAccepted = false;  // the file is this program's
};
