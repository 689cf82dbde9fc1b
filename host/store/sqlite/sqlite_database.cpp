// The SQLite backend: its connection, statements, file checks and migrations.
#include "sqlite_database.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "store/sql_texts.h"

namespace {
constexpr int kBusyTimeoutMs = 5000;
// Marks the files of this program (PRAGMA application_id), "PTHS".
constexpr int64_t kApplicationId = 0x50544853;

// Another connection held a lock the call needed.
bool IsBusy(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A malformed page, or a file whose header is not a database's.
bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Every trigger of the connection's main database with the text that created it.
Database::Guards TriggersOf(sqlite3* db) {
  Database::Guards guards;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'trigger'", -1, &s,
                         nullptr) != SQLITE_OK)
    throw DatabaseError(std::string("read the triggers: ") + sqlite3_errmsg(db));
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    guards["trigger " + std::string(name ? name : "")] = {sql ? sql : "", true};
  }
  sqlite3_finalize(s);
  return guards;
}

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"),
                      db && IsBusy(sqlite3_errcode(db)));
}

// The schema of a database as the migrations make it, one row an object; the record of the
// migrations' checksums, which files of earlier builds lack, aside.
using SchemaRows = std::set<std::tuple<std::string, std::string, std::string, std::string>>;

SchemaRows SchemaOf(sqlite3* db) {
  SchemaRows rows;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema"
                         " WHERE tbl_name <> 'schema_checksums'",
                         -1, &s, nullptr) != SQLITE_OK)
    throw DatabaseError(std::string("read the schema: ") + sqlite3_errmsg(db));
  const auto text = [s](int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return std::string(bytes ? bytes : "");
  };
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) rows.emplace(text(0), text(1), text(2), text(3));
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) throw DatabaseError(std::string("read the schema: ") + sqlite3_errmsg(db));
  return rows;
}

// The schema after each version of the migrations (index version - 1), from a database in
// memory that they made, once for the program: only a file of an earlier build needs it.
const std::vector<SchemaRows>& SchemasOfMigrations() {
  static const std::vector<SchemaRows> schemas = [] {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::vector<SchemaRows> made;
    try {
      for (const auto& [version, sql] : SchemaMigrations("sqlite")) {
        const std::string text(sql);
        if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
          throw DatabaseError("migration " + std::to_string(version) +
                              " in memory: " + sqlite3_errmsg(db));
        made.resize(size_t(version), SchemaOf(db));
      }
    } catch (...) {
      sqlite3_close(db);
      throw;
    }
    sqlite3_close(db);
    return made;
  }();
  return schemas;
}

// The statement's text from its first keyword on: blanks and comments before it skipped.
std::string_view FromFirstWord(std::string_view sql) {
  for (;;) {
    const size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    sql.remove_prefix(start);
    if (sql.starts_with("--")) {
      const size_t end = sql.find('\n');
      sql.remove_prefix(end == std::string_view::npos ? sql.size() : end);
    } else if (sql.starts_with("/*")) {
      const size_t end = sql.find("*/");
      sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 2);
    } else {
      return sql;
    }
  }
}

// The name that follows the words ("CREATE TRIGGER ") at the start of the statement.
std::string NameAfter(std::string_view statement, std::string_view words) {
  std::string_view rest = statement.substr(words.size());
  if (rest.starts_with("IF EXISTS ")) rest.remove_prefix(10);
  return std::string(rest.substr(0, rest.find_first_of(" \t\r\n;")));
}
}  // namespace

Database::Guards SqliteDatabase::TriggersOfMigrations() {
  static const Guards triggers = [] {
    Guards made;
    for (const auto& [version, sql] : SchemaMigrations("sqlite")) {
      // Statement by statement, as SQLite reads them (a trigger's body holds semicolons).
      const std::string text(sql);
      size_t start = 0;
      for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', end + 1)) {
        const std::string candidate = text.substr(start, end + 1 - start);
        if (!sqlite3_complete(candidate.c_str())) continue;
        start = end + 1;
        std::string_view statement = FromFirstWord(candidate);
        statement.remove_suffix(1);  // the semicolon
        while (!statement.empty() && std::string_view(" \t\r\n").find(statement.back()) !=
                                         std::string_view::npos)
          statement.remove_suffix(1);
        if (statement.starts_with("CREATE TRIGGER "))
          made["trigger " + NameAfter(statement, "CREATE TRIGGER ")] = {std::string(statement),
                                                                       true};
        else if (statement.starts_with("DROP TRIGGER "))
          made.erase("trigger " + NameAfter(statement, "DROP TRIGGER "));
      }
    }
    return made;
  }();
  return triggers;
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, std::string_view sql)
    : FOwner(db), FDb(db.Handle()) {
  if (sqlite3_prepare_v3(FDb, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &FStmt,
                         nullptr) != SQLITE_OK)
    db.Fail(sqlite3_errcode(FDb), "prepare " + std::string(sql.substr(0, 60)), sqlite3_errmsg(FDb));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(FStmt); }

Statement& SqliteStatement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(FStmt, index, value) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

Statement& SqliteStatement::Bind(int index, double value) {
  if (sqlite3_bind_double(FStmt, index, value) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

Statement& SqliteStatement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text64(FStmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK)
    Fail(FDb, "bind");
  return *this;
}

Statement& SqliteStatement::BindNull(int index) {
  if (sqlite3_bind_null(FStmt, index) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message first: reset would replace it with the reset's own.
  const std::string message = sqlite3_errmsg(FDb);
  sqlite3_reset(FStmt);
  FOwner.Fail(rc, "step", message);
}

int SqliteStatement::Run() {
  while (Step()) {
  }
  const int changed = sqlite3_changes(FDb);
  Reset();
  return changed;
}

void SqliteStatement::Reset() {
  sqlite3_reset(FStmt);
  sqlite3_clear_bindings(FStmt);
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(FStmt, column); }
double SqliteStatement::Double(int column) const { return sqlite3_column_double(FStmt, column); }
bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

std::string SqliteStatement::Text(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStmt, column));
  return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(FStmt, column))) : std::string();
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path) {
  return std::shared_ptr<SqliteDatabase>(new SqliteDatabase(path, nullptr, Purpose::Use));
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::OpenToCheck(const std::string& path) {
  return std::shared_ptr<SqliteDatabase>(new SqliteDatabase(path, nullptr, Purpose::Check));
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::CopyInMemory(const SqliteDatabase& source) {
  return std::shared_ptr<SqliteDatabase>(new SqliteDatabase(":memory:", &source, Purpose::Use));
}

SqliteDatabase::SqliteDatabase(const std::string& path, const SqliteDatabase* source,
                               Purpose purpose)
    : Database(path) {
  // A file to check must be there already: opening it creates nothing.
  const int create = purpose == Purpose::Check ? 0 : SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(path.c_str(), &FDb,
                                 SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
    sqlite3_close(FDb);
    throw DatabaseError("open " + path + ": " + message, IsBusy(rc));
  }
  try {
    sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
    // A copy is of a database that passed these checks when it opened. Nothing is written to
    // a file before it is known to be this program's.
    if (source)
      CopyFrom(*source);
    else
      CheckFile();
    FAccepted = true;
    if (purpose == Purpose::Check) {
      if (!UpToDate())
        throw DatabaseError(Path() + ": schema version " + std::to_string(SchemaVersion()) +
                            " is not this program's newest; pt-host brings it there when it"
                            " opens the file");
    } else {
      // FULL syncs the log at every commit: a committed charge survives the machine losing
      // power, not only the process being killed.
      Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
      // Written only when it changes: opening a file another program is writing needs no lock.
      if (QueryInt("PRAGMA application_id") != kApplicationId)
        Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
      Migrate();
    }
    Exec("PRAGMA foreign_keys = ON");
    CheckAfterOpen(purpose);
  } catch (...) {
    ForgetStatements();
    sqlite3_close(FDb);
    throw;
  }
}

void SqliteDatabase::CopyFrom(const SqliteDatabase& source) {
  sqlite3_backup* backup = sqlite3_backup_init(FDb, "main", source.FDb, "main");
  if (!backup) throw DatabaseError("copy " + source.Path() + ": " + sqlite3_errmsg(FDb));
  sqlite3_backup_step(backup, -1);
  const int rc = sqlite3_backup_finish(backup);
  if (rc != SQLITE_OK) throw DatabaseError("copy " + source.Path() + ": " + sqlite3_errstr(rc));
}

SqliteDatabase::~SqliteDatabase() {
  ForgetStatements();
  sqlite3_close(FDb);
}

void SqliteDatabase::Exec(std::string_view sql) {
  char* message = nullptr;
  const std::string text(sql);
  const int rc = sqlite3_exec(FDb, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string what = message ? message : sqlite3_errmsg(FDb);
    sqlite3_free(message);
    Fail(rc, "exec", what);
  }
}

void SqliteDatabase::Fail(int code, const std::string& what, const std::string& message) {
  // Until the file is known to be this program's, what cannot be read is another's file.
  if (IsDamage(code) && !FAccepted) throw DatabaseError(message);
  if (IsDamage(code)) Damaged(message);
  throw DatabaseError(what + ": " + message, IsBusy(code));
}

std::unique_ptr<Statement> SqliteDatabase::NewStatement(const std::string& sql) {
  return std::make_unique<SqliteStatement>(*this, sql);
}

int64_t SqliteDatabase::SchemaVersion() { return QueryInt("PRAGMA user_version"); }

void SqliteDatabase::CheckFile() {
  // The header and the schema only: the pages of the history are read by CheckPages.
  try {
    const int64_t id = QueryInt("PRAGMA application_id");
    if (id == kApplicationId) return;
    const int64_t objects = QueryInt("SELECT count(*) FROM sqlite_schema");
    if (id != 0 || (objects > 0 && !HasEarlierSchema()))
      throw DatabaseError("not a database of this program (application id " + std::to_string(id) +
                          ", " + std::to_string(objects) + " schema objects)");
  } catch (const DatabaseError& e) {
    throw DatabaseError(Path() + ": " + e.what() + (e.Busy() ? "" : "; left unchanged"), e.Busy());
  }
}

bool SqliteDatabase::HasEarlierSchema() {
  const int64_t version = SchemaVersion();
  const std::vector<SchemaRows>& schemas = SchemasOfMigrations();
  return version >= 1 && size_t(version) <= schemas.size() &&
         SchemaOf(FDb) == schemas[size_t(version - 1)];
}

bool SqliteDatabase::UpToDate() {
  const auto& migrations = SchemaMigrations("sqlite");
  const int newest = migrations.empty() ? 0 : migrations.back().first;
  if (SchemaVersion() != newest ||
      QueryInt("SELECT count(*) FROM sqlite_schema WHERE name = 'schema_checksums'") == 0)
    return false;
  return AppliedMigrationsUnchanged(migrations);
}

void SqliteDatabase::Migrate() {
  // Read without the write lock first: a file that is up to date opens while another
  // program writes to it.
  if (UpToDate()) return;
  const auto& migrations = SchemaMigrations("sqlite");
  // One transaction, the version read inside it: two programs opening a new file at once
  // migrate it once. Foreign keys are off while it runs (a migration may rebuild a table
  // others refer to) and checked as a whole before it commits.
  Exec("PRAGMA foreign_keys = OFF");
  Transaction transaction(*this);
  const int64_t current = SchemaVersion();
  const int newest = migrations.empty() ? 0 : migrations.back().first;
  if (current > newest)
    throw DatabaseError(Path() + ": schema version " + std::to_string(current) +
                        " is newer than this program's " + std::to_string(newest));
  // Each applied migration's checksum: one that changed since is refused. A file of an earlier
  // build has none yet, and gets those of the migrations it applied.
  Exec(
      "CREATE TABLE IF NOT EXISTS schema_checksums (version INTEGER PRIMARY KEY,"
      " checksum TEXT NOT NULL) WITHOUT ROWID");
  for (const auto& [version, sql] : migrations) {
    const std::string checksum = Checksum(sql);
    if (version > current) {
      Exec(sql);
      Exec("PRAGMA user_version = " + std::to_string(version));
    } else {
      Statement& applied = Prepare("SELECT checksum FROM schema_checksums WHERE version = ?1");
      applied.Bind(1, int64_t(version));
      const std::optional<std::string> stored =
          applied.Step() ? std::optional<std::string>(applied.Text(0)) : std::nullopt;
      applied.Reset();
      if (stored && *stored != checksum)
        throw DatabaseError(Path() + ": migration " + std::to_string(version) +
                            " changed after this file applied it");
      if (stored) continue;
    }
    Prepare("INSERT INTO schema_checksums (version, checksum) VALUES (?1, ?2)")
        .Bind(1, int64_t(version))
        .Bind(2, checksum)
        .Run();
  }
  if (QueryInt("SELECT count(*) FROM pragma_foreign_key_check") != 0)
    throw DatabaseError(Path() + ": a row refers to one that does not exist");
  transaction.Commit();
}

void SqliteDatabase::SetBusyDeadline(int64_t milliseconds) {
  Database::SetBusyDeadline(milliseconds);
  // SQLite waits for a lock up to the busy timeout by itself; a shorter deadline is never
  // waited past.
  sqlite3_busy_timeout(FDb, int(std::min<int64_t>(kBusyTimeoutMs, BusyDeadline())));
}

// The statements are prepared once: a request's transaction costs no parsing.
void SqliteDatabase::Begin() {
  RefuseWritesWhenDamaged();
  Prepare("BEGIN IMMEDIATE").Run();
}
void SqliteDatabase::Commit() { Prepare("COMMIT").Run(); }
void SqliteDatabase::Rollback() noexcept {
  if (InTransaction()) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}
bool SqliteDatabase::InTransaction() const { return !sqlite3_get_autocommit(FDb); }

Database::Guards SqliteDatabase::PresentGuards() { return TriggersOf(FDb); }

Database::Guards SqliteDatabase::ReferenceGuards() { return TriggersOfMigrations(); }

std::string SqliteDatabase::TriggersOff() {
  int on = 1;
  sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &on);
  return on ? std::string() : "the connection's triggers are turned off";
}
