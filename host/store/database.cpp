// The host's SQLite connection: settings, migrations, statements and transactions.
#include "database.h"

#include "sql_texts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {
constexpr int kBusyTimeoutMs = 5000;
// Marks the files of this program (PRAGMA application_id), "PTHS".
constexpr int64_t kApplicationId = 0x50544853;

// FNV-1a of a migration's text: tells a migration that changed after a file applied it.
std::string Checksum(std::string_view text) {
  uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"),
                      db ? sqlite3_errcode(db) : SQLITE_NOMEM);
}
}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : FDb(db) {
  if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &FStmt,
                         nullptr) != SQLITE_OK)
    Fail(db, "prepare " + std::string(sql.substr(0, 60)));
}

Statement::~Statement() { sqlite3_finalize(FStmt); }

Statement& Statement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(FStmt, index, value) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (sqlite3_bind_double(FStmt, index, value) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text64(FStmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK)
    Fail(FDb, "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (sqlite3_bind_null(FStmt, index) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::optional<int64_t> value) {
  return value ? Bind(index, *value) : BindNull(index);
}

bool Statement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message first: reset would replace it with the reset's own.
  const std::string message = sqlite3_errmsg(FDb);
  sqlite3_reset(FStmt);
  throw DatabaseError("step: " + message, rc);
}

int Statement::Run() {
  while (Step()) {
  }
  const int changed = sqlite3_changes(FDb);
  Reset();
  return changed;
}

void Statement::Reset() {
  sqlite3_reset(FStmt);
  sqlite3_clear_bindings(FStmt);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(FStmt, column); }
double Statement::Double(int column) const { return sqlite3_column_double(FStmt, column); }
bool Statement::IsNull(int column) const {
  return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStmt, column));
  return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(FStmt, column))) : std::string();
}

std::shared_ptr<Database> Database::Open(const std::string& path) {
  return std::shared_ptr<Database>(new Database(path));
}

Database::Database(const std::string& path) : FPath(path) {
  const int rc =
      sqlite3_open_v2(path.c_str(), &FDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
    sqlite3_close(FDb);
    throw DatabaseError("open " + path + ": " + message, rc);
  }
  try {
    sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
    CheckFile();
    // FULL syncs the log at every commit: a committed charge survives the machine losing
    // power, not only the process being killed.
    Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    // Written only when it changes: opening a file another program is writing needs no lock.
    if (QueryInt("PRAGMA application_id") != kApplicationId)
      Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    Migrate();
    Exec("PRAGMA foreign_keys = ON");
    SetBusyDeadline(
        QueryInt("SELECT value FROM settings WHERE name = 'busy_deadline_ms'", FBusyDeadlineMs));
    CheckLedger();
  } catch (...) {
    FStatements.clear();
    sqlite3_close(FDb);
    throw;
  }
}

Database::~Database() {
  FStatements.clear();
  sqlite3_close(FDb);
}

void Database::Exec(std::string_view sql) {
  char* message = nullptr;
  const std::string text(sql);
  const int rc = sqlite3_exec(FDb, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string what = message ? message : sqlite3_errmsg(FDb);
    sqlite3_free(message);
    throw DatabaseError("exec: " + what, rc);
  }
}

Statement& Database::Prepare(const std::string& sql) {
  auto [it, added] = FStatements.try_emplace(sql);
  if (added) {
    try {
      it->second = std::make_unique<Statement>(FDb, sql);
    } catch (...) {
      FStatements.erase(it);
      throw;
    }
  } else {
    it->second->Reset();
  }
  return *it->second;
}

int64_t Database::QueryInt(const std::string& sql, int64_t def) {
  Statement& s = Prepare(sql);
  const int64_t value = s.Step() && !s.IsNull(0) ? s.Int(0) : def;
  s.Reset();
  return value;
}

int64_t Database::SchemaVersion() { return QueryInt("PRAGMA user_version"); }

void Database::CheckFile() {
  // Reads only: a file that is damaged or another program's is left exactly as it was.
  try {
    Statement& check = Prepare("PRAGMA quick_check");
    const std::string verdict = check.Step() ? check.Text(0) : std::string();
    check.Reset();
    if (verdict != "ok") throw DatabaseError("damaged: " + verdict);
    const int64_t id = QueryInt("PRAGMA application_id");
    if (id == kApplicationId) return;
    const int64_t objects = QueryInt("SELECT count(*) FROM sqlite_schema");
    // A file of an earlier build of this program: schema version set and the ledger's tables.
    const bool earlierOurs =
        id == 0 && QueryInt("PRAGMA user_version") > 0 &&
        QueryInt("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN"
                 " ('settings', 'accounts', 'services')") == 3;
    if (id != 0 || (objects > 0 && !earlierOurs))
      throw DatabaseError("not a database of this program (application id " + std::to_string(id) +
                          ", " + std::to_string(objects) + " schema objects); left unchanged");
  } catch (const DatabaseError& e) {
    throw DatabaseError(FPath + ": " + e.what(), e.Code());
  }
}

bool Database::UpToDate() {
  const auto& migrations = SchemaMigrations();
  const int newest = migrations.empty() ? 0 : migrations.back().first;
  if (SchemaVersion() != newest ||
      QueryInt("SELECT count(*) FROM sqlite_schema WHERE name = 'schema_checksums'") == 0)
    return false;
  for (const auto& [version, sql] : migrations) {
    Statement& applied = Prepare("SELECT checksum FROM schema_checksums WHERE version = ?1");
    applied.Bind(1, int64_t(version));
    const std::optional<std::string> stored =
        applied.Step() ? std::optional<std::string>(applied.Text(0)) : std::nullopt;
    applied.Reset();
    if (!stored) return false;
    if (*stored != Checksum(sql))
      throw DatabaseError(FPath + ": migration " + std::to_string(version) +
                          " changed after this file applied it");
  }
  return true;
}

void Database::Migrate() {
  // Read without the write lock first: a file that is up to date opens while another
  // program writes to it.
  if (UpToDate()) return;
  const auto& migrations = SchemaMigrations();
  // One transaction, the version read inside it: two programs opening a new file at once
  // migrate it once. Foreign keys are off while it runs (a migration may rebuild a table
  // others refer to) and checked as a whole before it commits.
  Exec("PRAGMA foreign_keys = OFF");
  Transaction transaction(*this);
  const int64_t current = SchemaVersion();
  const int newest = migrations.empty() ? 0 : migrations.back().first;
  if (current > newest)
    throw DatabaseError(FPath + ": schema version " + std::to_string(current) +
                        " is newer than this program's " + std::to_string(newest));
  // Each applied migration's checksum: one that changed since is refused. A file of an earlier
  // build has none yet, and gets those of the migrations it applied.
  Exec("CREATE TABLE IF NOT EXISTS schema_checksums (version INTEGER PRIMARY KEY,"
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
        throw DatabaseError(FPath + ": migration " + std::to_string(version) +
                            " changed after this file applied it");
      if (stored) continue;
    }
    Prepare("INSERT INTO schema_checksums (version, checksum) VALUES (?1, ?2)")
        .Bind(1, int64_t(version))
        .Bind(2, checksum)
        .Run();
  }
  if (QueryInt("SELECT count(*) FROM pragma_foreign_key_check") != 0)
    throw DatabaseError(FPath + ": a row refers to one that does not exist");
  transaction.Commit();
}

void Database::CheckLedger() {
  Statement& s = Prepare(
      "SELECT a.id, a.balance, coalesce((SELECT sum(amount) FROM postings p"
      " WHERE p.account_id = a.id), 0), a.held, coalesce((SELECT sum(held) FROM transfers t"
      " WHERE t.debit_account = a.id AND t.state = 'pending'), 0) FROM accounts a");
  std::string faults;
  while (s.Step())
    if (s.Int(1) != s.Int(2) || s.Int(3) != s.Int(4))
      faults += "; account " + std::to_string(s.Int(0)) + " balance " + std::to_string(s.Int(1)) +
                " (postings " + std::to_string(s.Int(2)) + "), held " + std::to_string(s.Int(3)) +
                " (reservations " + std::to_string(s.Int(4)) + ")";
  if (!faults.empty())
    throw DatabaseError(FPath + ": the ledger does not add up" + faults +
                        "; the database is left as it is");
}

void Database::SetBusyDeadline(int64_t milliseconds) {
  FBusyDeadlineMs = std::max<int64_t>(milliseconds, 0);
  // SQLite waits for a lock up to the busy timeout by itself; a shorter deadline is never
  // waited past.
  sqlite3_busy_timeout(FDb, int(std::min<int64_t>(kBusyTimeoutMs, FBusyDeadlineMs)));
}

int64_t Database::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Database::PauseBeforeRetry(int tries, int64_t startMs) {
  const int64_t elapsed = NowMs() - startMs;
  if (elapsed >= FBusyDeadlineMs) return false;
  // 10 ms doubling to a second, never past the deadline; the busy timeout has waited already.
  const int64_t pause = std::min<int64_t>({int64_t(10) << std::min(tries, 7), 1000,
                                           FBusyDeadlineMs - elapsed});
  std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  return true;
}

// The statements are prepared once: a request's transaction costs no parsing.
Transaction::Transaction(Database& db) : FDb(db) { FDb.Prepare("BEGIN IMMEDIATE").Run(); }

Transaction::~Transaction() {
  if (!FDone) sqlite3_exec(FDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  FDb.Prepare("COMMIT").Run();
  FDone = true;
}
