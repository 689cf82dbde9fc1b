// Database: one SQLite connection of the host, with the settings every connection of this
// program uses (write-ahead log for files, a busy timeout, foreign keys), its schema brought to
// the newest version by the plain SQL migrations, prepared statements kept for reuse, and
// transactions that roll back unless committed.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

// A failing SQLite call, with SQLite's message.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A prepared statement; parameters are numbered from 1, columns from 0. Texts are bytes as
// they came (the module's texts are Windows-1251).
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindNull(int index);
  // Binds the optional's value, or NULL.
  Statement& Bind(int index, std::optional<int64_t> value);

  // The next row: true while there is one. DatabaseError on a failure (a constraint, too).
  bool Step();
  // Runs to the end, then resets; the rows the statement changed.
  int Run();
  // Clears the bindings and rewinds, ready for the next use.
  void Reset();

  int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

class Database {
 public:
  // Opens (or creates) the file; ":memory:" is a private database in memory. Brings the
  // schema to the newest version. DatabaseError, naming the file, when it cannot be opened, is
  // damaged, belongs to another program (left untouched), had an applied migration changed,
  // or has a schema newer than this program knows.
  static std::shared_ptr<Database> Open(const std::string& path = ":memory:");
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without results.
  void Exec(std::string_view sql);
  // The statement of this text, prepared once and reset for this use: valid until the next
  // Prepare of the same text.
  Statement& Prepare(const std::string& sql);
  // The first column of the first row as an integer (e.g. a count or a pragma), or def.
  int64_t QueryInt(const std::string& sql, int64_t def = 0);
  // The version the migrations brought the schema to (PRAGMA user_version).
  int64_t SchemaVersion();
  // The rows the last statement changed.
  int Changes() const { return sqlite3_changes(FDb); }
  int64_t LastRowId() const { return sqlite3_last_insert_rowid(FDb); }
  const std::string& Path() const { return FPath; }
  sqlite3* Handle() const { return FDb; }

 private:
  explicit Database(const std::string& path);
  // DatabaseError, naming the file, for a damaged file or one of another program.
  void CheckFile();
  void Migrate();

  sqlite3* FDb = nullptr;
  std::string FPath;
  std::unordered_map<std::string, std::unique_ptr<Statement>> FStatements;
};

// BEGIN IMMEDIATE at construction (the write lock taken at once, so a busy database waits
// through the busy timeout instead of failing half-way); ROLLBACK at destruction unless
// Commit ran.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& FDb;
  bool FDone = false;
};
