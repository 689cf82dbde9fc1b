// Database: the host's connection to the database that keeps the blank store and the tariff
// engine, as the store and the engine see it: statements prepared once and kept, transactions
// that are tried again while another program's work stands in their way, and a schema brought
// to the newest version by the backend's plain SQL migrations. Each backend (host/store/sqlite/
// for a file, host/store/postgres/ for a server several programs share) keeps its own
// settings, migrations and checks.
//
// The SQL the store and the engine write is the common part of the backends' dialects:
// parameters ?1, ?2, ...; ids returned by INSERT ... RETURNING; upserts by ON CONFLICT.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// A failing database call, with the backend's message. Busy when another connection held a
// lock the call needed; Lost when the connection to the server broke, or the server gave no
// answer in time, so that whether the call's transaction was kept is not known. Either way the
// same work may succeed when run again (a lost one on a new connection). Duplicate when a
// unique key was taken, perhaps by a transaction that committed meanwhile: run once more, the
// work sees what took it (a request delivered twice at once finds its first answer).
class DatabaseError : public std::runtime_error {
 public:
  enum class Kind { Failed, Busy, Lost, Duplicate };
  explicit DatabaseError(const std::string& what, bool busy = false)
      : DatabaseError(what, busy ? Kind::Busy : Kind::Failed) {}
  DatabaseError(const std::string& what, Kind kind) : std::runtime_error(what), FKind(kind) {}
  bool Busy() const { return FKind == Kind::Busy; }
  bool Lost() const { return FKind == Kind::Lost; }
  Kind GetKind() const { return FKind; }

 private:
  Kind FKind;
};

// A prepared statement; parameters are numbered from 1, columns from 0. Texts are bytes as
// they came (the module's texts are Windows-1251).
class Statement {
 public:
  virtual ~Statement() = default;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  virtual Statement& Bind(int index, int64_t value) = 0;
  virtual Statement& Bind(int index, double value) = 0;
  virtual Statement& Bind(int index, std::string_view text) = 0;
  virtual Statement& BindNull(int index) = 0;
  // Binds the optional's value, or NULL.
  Statement& Bind(int index, std::optional<int64_t> value) {
    return value ? Bind(index, *value) : BindNull(index);
  }

  // The next row: true while there is one. DatabaseError on a failure (a constraint, too).
  virtual bool Step() = 0;
  // Runs to the end, then resets; the rows the statement changed.
  virtual int Run() = 0;
  // Clears the bindings and rewinds, ready for the next use.
  virtual void Reset() = 0;

  virtual int64_t Int(int column) const = 0;
  virtual double Double(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
};

class Database {
 public:
  // Opens (or creates) the database: a PostgreSQL URI (postgresql://... or postgres://..., in
  // libpq's syntax), a file path, or ":memory:" for a private one in memory (SQLite). Brings
  // the schema to the newest version and checks that the ledger adds up.
  // DatabaseError, naming the database, when it cannot be opened, is damaged, belongs to
  // another program (left untouched), had an applied migration changed, has a schema newer
  // than this program knows, or holds a ledger that does not add up.
  // Opening costs what the schema and the accounts cost, never the history: the ledger's
  // cached balances are compared with the sums kept of their postings, not with the postings;
  // the whole file is read only by CheckPages and the whole ledger only by AuditLedger
  // (pt-host check).
  static std::shared_ptr<Database> Open(const std::string& path = ":memory:");
  // The path or URI as the program shows it: a URI's password (in its user part or as a
  // password= parameter) masked as "***", anything else as it is.
  static std::string Shown(std::string_view path);
  // Opens the database as it is, to check it: nothing is written (no migration, no setting of
  // the file's), and what Open would refuse the database for is left to the check to name.
  // DatabaseError when it cannot be opened, belongs to another program, or its schema is
  // not this program's newest.
  static std::shared_ptr<Database> OpenToCheck(const std::string& path);
  // Where Open(":memory:") gets a private database from: SQLite's memory unless this names
  // another (the tests' private schemas on a PostgreSQL server); an empty one restores it.
  // The opener it replaces.
  static std::function<std::shared_ptr<Database>()> SetPrivateOpener(
      std::function<std::shared_ptr<Database>()> opener);
  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without results.
  virtual void Exec(std::string_view sql) = 0;
  // The statement of this text, prepared once and reset for this use: valid until the next
  // Prepare of the same text.
  Statement& Prepare(std::string_view sql);
  // The first column of the first row as an integer (e.g. a count), or def.
  int64_t QueryInt(const std::string& sql, int64_t def = 0);
  // The version the migrations brought the schema to.
  virtual int64_t SchemaVersion() = 0;
  const std::string& Path() const { return FPath; }
  // The database as messages name it: its file, or its server and name without a password.
  virtual std::string Name() const { return FPath; }

  // A guard of the schema by kind and name ("trigger transfers_move", "function refuse()"):
  // its definition as the database gives it, without the name of the schema it is in, and
  // whether it fires.
  struct Guard {
    std::string definition;
    bool enabled = true;
    bool operator==(const Guard&) const = default;
  };
  using Guards = std::map<std::string, Guard>;
  // The guards of the database as they are now.
  virtual Guards PresentGuards() = 0;
  // One line for each guard missing, disabled, changed or added since the migrations made
  // them, and for a connection whose triggers do not fire; empty when they are as made.
  std::vector<std::string> GuardFaults();

  // The backend's own check of every page and index of the database (SQLite's integrity
  // check and foreign key check; PostgreSQL's amcheck where the database has it), told how
  // far it is as it goes: a line for each fault, and in unchecked why a part was not checked.
  struct PageCheck {
    std::vector<std::string> faults;
    std::string unchecked;
  };
  virtual PageCheck CheckPages(const std::function<void(const std::string&)>& progress) = 0;

  // What damage the backend met while reading or writing (a malformed page, a corrupted
  // index), as its message with the database's name; empty while it met none. From then on
  // the connection writes nothing: every transaction is refused with this message.
  const std::string& Damage() const { return FDamage; }

  // Transactions: Begin takes the write lock at once on SQLite (a busy database waits through
  // the busy timeout instead of failing half-way); on PostgreSQL it begins a REPEATABLE READ
  // transaction, which fails as busy when it writes what another connection's wrote meanwhile.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  virtual bool InTransaction() const = 0;

  // Runs work(), which reads and writes through this connection, in one transaction, and
  // commits it; work's result. A transaction that meets another connection's lock is rolled
  // back and run again with a growing pause, and one whose connection to the server was lost
  // (the server went away before the commit was answered) is run again on a new connection,
  // until the busy deadline has passed since the first try: then its DatabaseError stands.
  // One that finds a unique key taken is run once more.
  // A lost commit may have been kept: work run again must find what it did (the engine's
  // requests find their first answer by their identity), never do it twice.
  template <class Work>
  auto Write(Work&& work) -> decltype(work());
  // How long Write keeps trying a transaction that meets a busy lock or a lost connection (the
  // database's busy_deadline_ms setting when it has one, 30 s otherwise).
  virtual void SetBusyDeadline(int64_t milliseconds) {
    FBusyDeadlineMs = std::max<int64_t>(milliseconds, 0);
  }
  int64_t BusyDeadline() const { return FBusyDeadlineMs; }
  // How many times Write ran a busy transaction again on this connection, and how many times
  // it ran one again after the connection to the server was lost.
  int64_t BusyRetries() const { return FBusyRetries; }
  int64_t LostRetries() const { return FLostRetries; }
  // How many times the connection to the server was made again after it broke (a file's
  // never does).
  virtual int64_t Reconnects() const { return 0; }
  // A monotonic clock in milliseconds.
  static int64_t NowMs();
  // When the work under way must be done (NowMs's clock): the deadline of the Write that runs,
  // else the busy deadline from now.
  int64_t DeadlineMs() const {
    return FWriteDeadlineMs ? FWriteDeadlineMs : NowMs() + FBusyDeadlineMs;
  }
  // The pause before the try-th new connection to a server that went away: 50 ms doubling to
  // half a second, so that a standby promoted in a second is found within one.
  static int64_t ReconnectPauseMs(int tries);

 protected:
  explicit Database(std::string path) : FPath(std::move(path)) {}
  // Open to use, or to check.
  enum class Purpose { Use, Check };
  virtual std::unique_ptr<Statement> NewStatement(const std::string& sql) = 0;
  // Drops the kept statements (before the connection closes).
  void ForgetStatements() { FStatements.clear(); }
  // The pause before the try-th retry of a busy transaction: 10 ms doubling to a second,
  // after the busy timeout of a file's lock has waited already.
  virtual int64_t RetryPauseMs(int tries) const;

  // The checks that follow the migrations on every backend: the busy deadline setting read,
  // and DatabaseError, naming the database, when a guard of the ledger is not as the
  // migrations made it (CheckGuards), or a cached balance or held amount differs from the
  // sum kept of its postings or its pending reservations. A database opened to check only
  // reads the setting.
  void CheckAfterOpen(Purpose purpose);
  // The damage met: kept with the database's name, and thrown as a DatabaseError saying so.
  [[noreturn]] void Damaged(const std::string& message);
  // DatabaseError with the damage met, if any: each backend's Begin asks first.
  void RefuseWritesWhenDamaged() const;
  // The guards the migrations make, as a fresh schema of this backend has them.
  virtual Guards ReferenceGuards() = 0;
  // Why the connection's triggers would not fire; empty when they do.
  virtual std::string TriggersOff() { return {}; }
  // FNV-1a of a migration's text: tells a migration that changed after a database applied it.
  static std::string Checksum(std::string_view text);
  // Whether each of the migrations has its checksum recorded (table schema_checksums): false
  // when one has none yet; DatabaseError naming the database when an applied one changed.
  bool AppliedMigrationsUnchanged(const std::vector<std::pair<int, std::string_view>>& migrations);

 private:
  // DatabaseError, naming the database, with the GuardFaults: with one guard gone, the
  // ledger would post charges that move no money.
  void CheckGuards();
  // Sleeps before the try-th retry of a busy or lost transaction; false once the running
  // Write's deadline has passed.
  bool PauseBeforeRetry(int tries, bool lost);

  std::string FPath;
  std::string FDamage;
  int64_t FBusyDeadlineMs = 30000;
  int64_t FWriteDeadlineMs = 0;  // of the Write that runs; 0: none runs
  int64_t FBusyRetries = 0;
  int64_t FLostRetries = 0;
  // Looked up by the text as the caller has it: a statement used again copies no text.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> FStatements;
};

// Begin at construction; Rollback at destruction unless Commit ran.
class Transaction {
 public:
  explicit Transaction(Database& db) : FDb(db) { FDb.Begin(); }
  ~Transaction() {
    if (!FDone) FDb.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    FDb.Commit();
    FDone = true;
  }

 private:
  Database& FDb;
  bool FDone = false;
};

template <class Work>
auto Database::Write(Work&& work) -> decltype(work()) {
  FWriteDeadlineMs = NowMs() + FBusyDeadlineMs;
  struct Done {
    int64_t& deadline;
    ~Done() { deadline = 0; }
  } done{FWriteDeadlineMs};
  bool ranAgainForDuplicate = false;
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
      if (e.GetKind() == DatabaseError::Kind::Duplicate && !ranAgainForDuplicate) {
        ranAgainForDuplicate = true;
        continue;
      }
      if (!e.Busy() && !e.Lost()) throw;
      if (!PauseBeforeRetry(tries, e.Lost()))
        throw DatabaseError(Name() +
                                (e.Lost() ? ": the connection to the server was lost and not"
                                            " made good within the busy deadline of "
                                          : ": busy past its deadline of ") +
                                std::to_string(BusyDeadline()) + " ms (" + e.what() + ")",
                            e.GetKind());
    }
  }
}
