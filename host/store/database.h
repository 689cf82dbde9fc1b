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
#include <type_traits>
#include <unordered_map>

// A failing SQLite call, with SQLite's message and its primary result code (SQLITE_ERROR when
// the failure is the program's own, not SQLite's).
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& what, int code = SQLITE_ERROR)
      : std::runtime_error(what), FCode(code & 0xFF) {}
  int Code() const { return FCode; }
  // Another connection holds the lock: the same work may succeed when tried again.
  bool Busy() const { return FCode == SQLITE_BUSY || FCode == SQLITE_LOCKED; }

 private:
  int FCode;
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
  // Runs work(), which reads and writes through this connection, in one transaction that takes
  // the write lock first, and commits it; work's result. A transaction that meets another
  // connection's lock past the busy timeout is rolled back and run again with a growing pause
  // until the busy deadline has passed since the first try: then its DatabaseError stands.
  template <class Work>
  auto Write(Work&& work) -> decltype(work());
  // How long Write keeps trying a transaction that meets a busy lock (the database's
  // busy_deadline_ms setting when it has one, 30 s otherwise).
  // SQLite's own busy timeout (5 s) is cut to it when it is shorter.
  void SetBusyDeadline(int64_t milliseconds);
  int64_t BusyDeadline() const { return FBusyDeadlineMs; }
  // A monotonic clock in milliseconds.
  static int64_t NowMs();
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
  // Whether every migration is applied, read without taking the write lock; DatabaseError
  // when an applied one changed.
  bool UpToDate();
  // DatabaseError, naming the file, when a cached balance or held amount differs from the
  // postings and reservations it sums.
  void CheckLedger();
  // Sleeps before the try-th retry of a busy transaction; false once the deadline that
  // began at start has passed.
  bool PauseBeforeRetry(int tries, int64_t startMs);

  sqlite3* FDb = nullptr;
  int64_t FBusyDeadlineMs = 30000;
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

template <class Work>
auto Database::Write(Work&& work) -> decltype(work()) {
  int64_t startMs = -1;
  for (int tries = 0;; ++tries) {
    try {
      Transaction transaction(*this);
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        transaction.Commit();
        return;
      } else {
        auto result = work();
        transaction.Commit();
        return result;
      }
    } catch (const DatabaseError& e) {
      if (!e.Busy()) throw;
      if (startMs < 0) startMs = NowMs();
      if (!PauseBeforeRetry(tries, startMs)) throw;
    }
  }
}
