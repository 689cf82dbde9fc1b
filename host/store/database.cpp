// What every backend's connection shares: kept statements, the retry of busy transactions,
// and the ledger's check at open.
#include "database.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "ledger_audit.h"
#include "server_backend.h"
#include "sqlite/sqlite_database.h"

namespace {
// How long a check waits for an answer of the database: a day.
constexpr int64_t kCheckDeadlineMs = 24 * 3600 * 1000;

// A static inside the function is built at its first use, so an opener can be set even while other
// globals are being initialized. The reference lets SetPrivateOpener swap the value in place.
std::function<std::shared_ptr<Database>()>& PrivateOpener() {
  static std::function<std::shared_ptr<Database>()> opener;
  return opener;
}
}  // namespace

std::shared_ptr<Database> Database::Open(const std::string& path) {
  if (IsServerDatabaseUri(path)) return OpenServerDatabase(path);
  // Without an opener ":memory:" falls through to SQLite, which takes it as a path of its own.
  if (path == ":memory:" && PrivateOpener()) return PrivateOpener()();
  return SqliteDatabase::Open(path);
}

std::string Database::Shown(std::string_view path) {
  std::string shown(path);
  const size_t scheme = shown.find("://");
  if (scheme == std::string::npos) return shown;
  // user:password@ before the host.
  const size_t authority = scheme + 3;
  // The search for @ ends where the path or the parameters begin, so an @ further on is not taken
  // for the end of the user part.
  const size_t end = std::min(shown.find_first_of("/?", authority), shown.size());
  const size_t at = shown.rfind('@', end);
  if (at != std::string::npos && at >= authority) {
    const size_t colon = shown.find(':', authority);
    if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
  }
  // password=... among the parameters.
  for (size_t query = shown.find('?'); query != std::string::npos;) {
    const size_t key = query + 1;
    const size_t next = shown.find('&', key);
    const size_t stop = next == std::string::npos ? shown.size() : next;
    // Nine is the length of "password="; an empty value is left as it is. Masking changes the
    // text's length only after key, so the search for the next & can go on from there.
    if (shown.compare(key, 9, "password=") == 0 && stop > key + 9)
      shown.replace(key + 9, stop - key - 9, "***");
    query = shown.find('&', key);
  }
  return shown;
}

std::shared_ptr<Database> Database::OpenToCheck(const std::string& path) {
  if (IsServerDatabaseUri(path)) return OpenServerDatabaseToCheck(path);
  return SqliteDatabase::OpenToCheck(path);
}

std::function<std::shared_ptr<Database>()> Database::SetPrivateOpener(
    std::function<std::shared_ptr<Database>()> opener) {
  // After the swap the parameter holds the former opener, which the caller can pass back later to
  // restore it.
  std::swap(PrivateOpener(), opener);
  return opener;
}

bool Database::AppliedMigrationsUnchanged(
    const std::vector<std::pair<int, std::string_view>>& migrations) {
  for (const auto& [version, sql] : migrations) {
    Statement& applied = Prepare("SELECT checksum FROM schema_checksums WHERE version = ?1");
    applied.Bind(1, int64_t(version));
    const std::optional<std::string> stored =
        applied.Step() ? std::optional<std::string>(applied.Text(0)) : std::nullopt;
    applied.Reset();
    // The first migration without a checksum ends the check; those after it are not compared.
    if (!stored) return false;
    if (*stored != Checksum(sql))
      throw DatabaseError(Name() + ": migration " + std::to_string(version) +
                          " changed after this database applied it");
  }
  return true;
}

std::string Database::Checksum(std::string_view text) {
  uint64_t hash = 1469598103934665603ull;
  // Bytes are taken unsigned, so that one above 127 hashes alike whether or not char is signed.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen digits, padded with zeros, and the terminator. Recorded checksums are compared as
  // text, so another format would make each applied migration look changed.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

Statement& Database::Prepare(std::string_view sql) {
  // Reset drops the bindings of the last use; whoever still reads rows from the same text loses
  // its place.
  if (const auto kept = FStatements.find(sql); kept != FStatements.end()) {
    kept->second->Reset();
    return *kept->second;
  }
  std::string text(sql);
  std::unique_ptr<Statement> statement = NewStatement(text);
  // The map owns statements through pointers, so references handed out stay valid when it grows. A
  // NewStatement that throws leaves nothing kept.
  return *FStatements.emplace(std::move(text), std::move(statement)).first->second;
}

int64_t Database::QueryInt(const std::string& sql, int64_t def) {
  Statement& s = Prepare(sql);
  // An aggregate such as max() over an empty table returns one row holding NULL, which gives def
  // just as no row does.
  const int64_t value = s.Step() && !s.IsNull(0) ? s.Int(0) : def;
  s.Reset();
  return value;
}

std::vector<std::string> Database::GuardFaults() {
  std::vector<std::string> faults;
  const auto fault = [&faults](const std::string& what) { faults.push_back(what); };
  const Guards present = PresentGuards();
  const Guards reference = ReferenceGuards();
  for (const auto& [name, guard] : reference) {
    const auto it = present.find(name);
    if (it == present.end())
      fault(name + " is missing");
    else if (it->second.definition != guard.definition)
      fault(name + " is not as its migration made it");
    else if (it->second.enabled != guard.enabled)
      fault(name + (guard.enabled ? " is disabled" : " is enabled"));
  }
  // The loop above finds what is missing or altered; only this opposite pass finds what was added.
  for (const auto& [name, guard] : present)
    if (!reference.count(name)) fault(name + " is not one of the migrations'");
  if (const std::string off = TriggersOff(); !off.empty()) fault(off);
  return faults;
}

void Database::CheckGuards() {
  std::string faults;
  for (const std::string& fault : GuardFaults()) faults += (faults.empty() ? "" : "; ") + fault;
  if (!faults.empty())
    throw DatabaseError(Name() + ": the ledger's guards are not as its migrations made them: " +
                        faults + "; the database is left as it is");
}

void Database::Damaged(const std::string& message) {
  // Only the first damage is recorded; later calls throw that same message, whatever they met
  // themselves.
  if (FDamage.empty())
    FDamage = Name() + " is damaged (" + message +
              "): nothing more is written to it; pt-host check names what is damaged";
  throw DatabaseError(FDamage);
}

void Database::RefuseWritesWhenDamaged() const {
  if (!FDamage.empty()) throw DatabaseError(FDamage);
}

void Database::CheckAfterOpen(Purpose purpose) {
  // The present deadline serves as the default, so a database without the setting keeps it.
  SetBusyDeadline(
      QueryInt("SELECT value FROM settings WHERE name = 'busy_deadline_ms'", FBusyDeadlineMs));
  // A check's statements read the whole history: each is waited for as long as it takes.
  if (purpose == Purpose::Check) {
    SetBusyDeadline(kCheckDeadlineMs);
    // A check stops before the guards and the ledger are tested, because a throw here would keep
    // the database from being opened and examined.
    return;
  }
  CheckGuards();
  std::string faults;
  for (const std::string& fault : AuditLedger(*this, LedgerAuditScope::AtOpen))
    faults += "; " + fault;
  if (!faults.empty())
    throw DatabaseError(Name() + ": the ledger does not add up" + faults +
                        "; the database is left as it is");
}

int64_t Database::NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so a deadline neither shrinks nor
  // stretches. Its values mean nothing as dates.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Database::PauseBeforeRetry(int tries, bool lost) {
  // Write sets the deadline once, before its first try, so all retries share one budget.
  const int64_t left = FWriteDeadlineMs - NowMs();
  if (left <= 0) return false;
  ++(lost ? FLostRetries : FBusyRetries);
  // Cut to the time left, so that the sleep does not aim past the deadline: with 120 ms left, a
  // pause of 640 becomes 120.
  const int64_t pause =
      std::min<int64_t>(lost ? ReconnectPauseMs(tries) : RetryPauseMs(tries), left);
  std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  return true;
}

int64_t Database::RetryPauseMs(int tries) const {
  // From try 0 the pauses are 10, 20, 40 and so on to 640, then 1280 cut to 1000. Limiting the
  // shift to 7 keeps a long run of tries from overflowing.
  return std::min<int64_t>(int64_t(10) << std::min(tries, 7), 1000);
}

int64_t Database::ReconnectPauseMs(int tries) {
  // Gives 50, 100, 200, 400, then 800 cut to 500.
  return std::min<int64_t>(int64_t(50) << std::min(tries, 4), 500);
}
