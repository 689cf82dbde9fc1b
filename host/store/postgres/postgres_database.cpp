// The PostgreSQL backend: its connection, statements, schema checks and migrations.
#include "postgres_database.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "store/server_backend.h"
#include "store/sql_texts.h"

namespace {
// SQLSTATEs of a transaction that lost a race with another connection's, or waited for its
// lock past lock_timeout: the same work may succeed when run again.
bool IsBusy(const char* state) {
  return state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 ||
                   std::strcmp(state, "55P03") == 0);
}

// The longest a statement waits for another connection's lock before its transaction is run
// again (half the busy deadline when that is shorter), as SQLite's busy timeout waits.
constexpr int64_t kLockWaitMs = 5000;

// SQLSTATEs after which the connection is of no more use: the server is going down or went
// (admin_shutdown, crash_shutdown, cannot_connect_now), the connection broke (class 08), the
// server ended a transaction left idle (25P03), or it is a server that takes no writes (25006,
// a standby): the work is run again on a new connection, which target_session_attrs=read-write
// takes to the server that takes writes now.
bool IsConnectionLost(const char* state) {
  if (!state) return false;
  for (const char* lost : {"57P01", "57P02", "57P03", "25P03", "25006"})
    if (std::strcmp(state, lost) == 0) return true;
  return std::strncmp(state, "08", 2) == 0;
}

// libpq's texts of a connection that a server refused for now but may take soon: it answered
// but takes no writes (a standby not promoted yet, read-only), is starting up, shutting down or
// recovering, or went away while it answered. With everAnswered, also no server answering at
// all (a socket gone, a refused connection): a server that was there is being restarted or
// replaced.
bool ServerMayTakeItSoon(const std::string& message, bool everAnswered) {
  static const char* const kNotNow[] = {
      "read-only", "hot standby", "starting up", "shutting down", "recovery mode",
      "not accepting connections", "not currently accepting", "not yet accepting",
      "server closed the connection", "terminating connection", "Connection reset",
      "could not receive data", "could not send data"};
  static const char* const kGone[] = {"No such file or directory", "Connection refused",
                                      "timeout expired", "No route to host",
                                      "Network is unreachable"};
  for (const char* text : kNotNow)
    if (message.find(text) != std::string::npos) return true;
  if (everAnswered)
    for (const char* text : kGone)
      if (message.find(text) != std::string::npos) return true;
  return false;
}

// Whether a statement run on its own (outside a transaction) may be run again when its
// connection broke before its answer came: a read, or an upsert (INSERT ... ON CONFLICT), which
// writes the same row with the same values however often it runs.
bool RunsAgainSafely(std::string_view sql) {
  std::string text;
  for (char c : sql) text += char(std::toupper(static_cast<unsigned char>(c)));
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  return text.compare(start, 6, "SELECT") == 0 ||
         (text.compare(start, 6, "INSERT") == 0 && text.find("ON CONFLICT") != std::string::npos);
}

// A unique key that another transaction may have taken after this one's snapshot.
bool IsUniqueViolation(const char* state) { return state && std::strcmp(state, "23505") == 0; }

// Data or an index that the server found corrupted.
bool IsDamage(const char* state) {
  return state && (std::strcmp(state, "XX001") == 0 || std::strcmp(state, "XX002") == 0);
}

// A text that one of the two encodings has no character for (untranslatable character,
// character not in repertoire).
bool IsEncodingFault(const char* state) {
  return state && (std::strcmp(state, "22P05") == 0 || std::strcmp(state, "22021") == 0);
}

// libpq ends its messages with a newline, which would break the one-line errors built from them.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Whether the function p belongs to an extension installed in the schema (amcheck, ...): the
// server's, neither the program's nor another program's.
constexpr char kOfExtension[] =
    "SELECT 1 FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_proc'::regclass"
    " AND d.objid = p.oid AND d.deptype = 'e'";

// The notices of the server (a table that exists already, ...) are not the program's output.
void IgnoreNotice(void*, const char*) {}
}  // namespace

std::string PostgresDatabase::QuotedName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string PostgresDatabase::QuotedText(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

// ---- Statements ----

std::string PostgresStatement::Translate(std::string_view sql, int& parameters) {
  // Turns ?1 into $1 outside quotes and line comments, and copies everything else: "a = ?1 AND b =
  // '?2'" becomes "a = $1 AND b = '?2'" with one parameter.
  std::string out;
  out.reserve(sql.size() + 8);
  parameters = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // To the closing quote; a doubled quote stays inside.
      size_t end = i + 1;
      while (end < sql.size()) {
        if (sql[end] == c) {
          if (end + 1 < sql.size() && sql[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // Steps past the closing quote; when the quote is never closed, the rest of the text is
      // copied as it is.
      end = std::min(end + 1, sql.size());
      out.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // Without a newline find gives npos, which min turns into the end of the text. A newline
      // found is left for the next round.
      const size_t end = std::min(sql.find('\n', i), sql.size());
      out.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      size_t end = i + 1;
      int number = 0;
      // The limit on number ends the scan before the int can overflow.
      while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9' && number < 100000)
        number = number * 10 + (sql[end++] - '0');
      // The highest number counts, not the number of uses: ?2 twice and ?1 once need two
      // parameters.
      parameters = std::max(parameters, number);
      out += '$';
      out.append(sql.substr(i + 1, end - i - 1));
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

PostgresStatement::PostgresStatement(PostgresDatabase& db, std::string_view sql)
    : FDb(db),
      FName(db.NextStatementName()),
      FSql(sql.substr(0, 60)),
      FRunsAgain(RunsAgainSafely(sql)) {
  int parameters = 0;
  FText = Translate(sql, parameters);
  FParameters.resize(size_t(parameters));
}

// At the statement's first use on each connection: a connection made again after a break knows
// none of the old one's statements.
void PostgresStatement::PrepareOnConnection() {
  FDb.EnsureConnected();
  if (FPreparedOn == FDb.Connection() && FPreparedOn != 0) return;
  PGresult* result = FDb.Call("prepare " + FSql, [this](PGconn* conn) {
    return PQsendPrepare(conn, FName.c_str(), FText.c_str(), 0, nullptr);
  });
  if (PQresultStatus(result) != PGRES_COMMAND_OK) {
    try {
      FDb.Fail("prepare " + FSql, result);
    } catch (...) {
      PQclear(result);
      throw;
    }
  }
  PQclear(result);
  FPreparedOn = FDb.Connection();
}

// The prepared statement lives as long as the connection: the connection keeps each text's
// statement until it closes.
PostgresStatement::~PostgresStatement() { PQclear(FResult); }

void PostgresStatement::SetParameter(int index, std::optional<std::string> value) {
  // Testing for less than 1 first keeps a negative index from turning into a huge size_t.
  if (index < 1 || size_t(index) > FParameters.size())
    throw DatabaseError("bind: no parameter " + std::to_string(index) + " in " + FSql);
  FParameters[size_t(index - 1)] = std::move(value);
}

// Values travel as text, and the server converts them to the type it inferred for the parameter.
Statement& PostgresStatement::Bind(int index, int64_t value) {
  SetParameter(index, std::to_string(value));
  return *this;
}

Statement& PostgresStatement::Bind(int index, double value) {
  // Seventeen digits give the same double back.
  char text[32];
  // NaN and the infinities are spelled the way PostgreSQL reads them, not as printf would write
  // them. The longest finite number takes 24 characters, well within the buffer.
  if (std::isnan(value))
    std::snprintf(text, sizeof text, "NaN");
  else if (std::isinf(value))
    std::snprintf(text, sizeof text, value > 0 ? "Infinity" : "-Infinity");
  else
    std::snprintf(text, sizeof text, "%.17g", value);
  SetParameter(index, std::string(text));
  return *this;
}

Statement& PostgresStatement::Bind(int index, std::string_view text) {
  // Values are passed as C strings, so a text would be cut at its first NUL without any error.
  if (text.find('\0') != std::string_view::npos)
    throw DatabaseError("bind: a text holds a NUL byte, which PostgreSQL cannot keep");
  SetParameter(index, std::string(text));
  return *this;
}

Statement& PostgresStatement::BindNull(int index) {
  // An empty optional is sent as NULL, unlike an empty string, which stays a text.
  SetParameter(index, std::nullopt);
  return *this;
}

void PostgresStatement::Execute() {
  std::vector<const char*> values;
  values.reserve(FParameters.size());
  for (const std::optional<std::string>& p : FParameters)
    values.push_back(p ? p->c_str() : nullptr);
  PQclear(FResult);
  FResult = nullptr;
  FRow = -1;
  const int64_t deadline = FDb.DeadlineMs();
  for (int tries = 0;; ++tries) {
    bool sent = false;
    try {
      PrepareOnConnection();
      sent = true;
      PGresult* result = FDb.Call("step " + FSql, [&](PGconn* conn) {
        return PQsendQueryPrepared(conn, FName.c_str(), int(values.size()), values.data(),
                                   nullptr, nullptr, 0);
      });
      const ExecStatusType status = PQresultStatus(result);
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        try {
          FDb.Fail("step " + FSql, result);
        } catch (...) {
          PQclear(result);
          throw;
        }
      }
      FResult = result;
      return;
    } catch (const DatabaseError& e) {
      // Outside a transaction, a statement whose connection broke before it was sent, or one
      // that may run again, runs again on a new connection; a transaction's statements are
      // Write's to run again with the rest of it.
      if (!e.Lost() || FDb.InTransaction() || (sent && !FRunsAgain) ||
          Database::NowMs() >= deadline)
        throw;
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::min(Database::ReconnectPauseMs(tries),
                                             std::max<int64_t>(deadline - Database::NowMs(), 0))));
    }
  }
}

// The first call executes with the bindings of that moment; bindings changed later take effect
// only after a Reset, which also clears them.
bool PostgresStatement::Step() {
  if (!FResult) Execute();
  if (FRow + 1 >= PQntuples(FResult)) {
    // Standing past the last row makes IsNull true for every column and further calls return
    // false, without running the statement again.
    FRow = PQntuples(FResult);
    return false;
  }
  ++FRow;
  return true;
}

int PostgresStatement::Run() {
  if (!FResult) Execute();
  // Read before Reset frees the result. A command that reports no count gives an empty string,
  // hence 0.
  const int changed = std::atoi(PQcmdTuples(FResult));
  Reset();
  return changed;
}

void PostgresStatement::Reset() {
  PQclear(FResult);
  FResult = nullptr;
  FRow = -1;
  // Every parameter goes back to NULL, so no value of one use leaks into the next.
  for (std::optional<std::string>& p : FParameters) p.reset();
}

int64_t PostgresStatement::Int(int column) const {
  if (IsNull(column)) return 0;
  const char* text = PQgetvalue(FResult, FRow, column);
  if (text[0] == 't' && text[1] == '\0') return 1;  // a boolean
  if (text[0] == 'f' && text[1] == '\0') return 0;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would be taken for this
  // one.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // The whole text must be an integer: "42" is returned here, while "12.50" stops at the point and
  // falls through to strtod, which gives 12 after truncation.
  if (*end == '\0' && errno == 0) return value;
  return int64_t(std::strtod(text, nullptr));  // a real or a numeric beyond 64 bits
}

double PostgresStatement::Double(int column) const {
  if (IsNull(column)) return 0;
  return std::strtod(PQgetvalue(FResult, FRow, column), nullptr);
}

// NULL gives an empty string too; a caller that must tell them apart asks IsNull first.
std::string PostgresStatement::Text(int column) const {
  if (IsNull(column)) return std::string();
  return std::string(PQgetvalue(FResult, FRow, column), size_t(PQgetlength(FResult, FRow, column)));
}

bool PostgresStatement::IsNull(int column) const {
  // The position is tested before libpq is asked, as there may be no result or no current row.
  // Int, Double and Text rely on this before the first Step and after the last.
  return !FResult || FRow < 0 || FRow >= PQntuples(FResult) || column >= PQnfields(FResult) ||
         PQgetisnull(FResult, FRow, column);
}

// ---- The connection ----

bool PostgresDatabase::IsUri(std::string_view path) {
  // The match is case-sensitive; Database::Open takes any other text for a file path, or for the
  // private database.
  return path.starts_with("postgresql://") || path.starts_with("postgres://");
}

std::shared_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& uri) {
  return std::shared_ptr<PostgresDatabase>(new PostgresDatabase(uri, "", Purpose::Use));
}

std::shared_ptr<PostgresDatabase> PostgresDatabase::OpenToCheck(const std::string& uri) {
  return std::shared_ptr<PostgresDatabase>(new PostgresDatabase(uri, "", Purpose::Check));
}

bool IsServerDatabaseUri(std::string_view path) { return PostgresDatabase::IsUri(path); }

std::shared_ptr<Database> OpenServerDatabase(const std::string& uri) {
  return PostgresDatabase::Open(uri);
}

std::shared_ptr<Database> OpenServerDatabaseToCheck(const std::string& uri) {
  return PostgresDatabase::OpenToCheck(uri);
}

std::shared_ptr<PostgresDatabase> PostgresDatabase::OpenInNewSchema(const std::string& uri,
                                                                    const std::string& prefix) {
  static std::atomic<int> count{0};
  return std::shared_ptr<PostgresDatabase>(new PostgresDatabase(
      uri, prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++count), Purpose::Use));
}

PostgresDatabase::PostgresDatabase(const std::string& uri, const std::string& privateSchema,
                                   Purpose purpose)
    : Database(uri), FPrivateSchema(privateSchema) {
  // A server that answers but takes no writes yet (a standby being promoted) is tried again
  // until the deadline; so is an open that lost its connection half-way.
  const int64_t deadline = DeadlineMs();
  for (int tries = 0;; ++tries) {
    try {
      Connect();
      FSchema = QueryText("SELECT coalesce(current_schema(), '')");
      if (FSchema.empty())
        throw DatabaseError(FName + ": no schema of the search path (" +
                            QueryText("SHOW search_path") + ") exists to keep the tables in");
      if (purpose == Purpose::Check) {
        CheckOwnSchema();
        if (!UpToDate())
          throw DatabaseError(FName + ": schema version " + std::to_string(SchemaVersion()) +
                              " is not this program's newest; pt-host brings it there when it"
                              " opens the database");
      } else {
        // A schema that is not this program's is refused inside Migrate, under the migration
        // lock: checked outside it, another program's migration committing between the
        // check's reads could look like a foreign schema.
        Migrate();
      }
      CheckAfterOpen(purpose);
      return;
    } catch (const DatabaseError& e) {
      if (!e.Lost() || NowMs() >= deadline) {
        Close();
        throw;
      }
    } catch (...) {
      Close();
      throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(
        std::min(ReconnectPauseMs(tries), std::max<int64_t>(deadline - NowMs(), 0))));
  }
}

PostgresDatabase::~PostgresDatabase() { Close(); }

void PostgresDatabase::Connect() {
  PGconn* conn = PQconnectdb(Path().c_str());
  if (!conn) throw DatabaseError("open " + Shown(Path()) + ": out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string message = Trimmed(PQerrorMessage(conn));
    PQfinish(conn);
    throw DatabaseError("open " + Shown(Path()) + ": " + message,
                        ServerMayTakeItSoon(message, FConnectionCount > 0)
                            ? DatabaseError::Kind::Lost
                            : DatabaseError::Kind::Failed);
  }
  Drop();
  FConn = conn;
  ++FConnectionCount;
  PQsetNoticeProcessor(FConn, IgnoreNotice, nullptr);
  FName = std::string("postgresql://") + PQuser(FConn) + "@" + PQhost(FConn) + ":" + PQport(FConn) +
          "/" + PQdb(FConn);
  if (PQsetClientEncoding(FConn, "WIN1251") != 0) {
    const std::string message = Trimmed(PQerrorMessage(FConn));
    const bool lost = PQstatus(FConn) != CONNECTION_OK;
    Drop();
    if (lost)
      throw DatabaseError(FName + ": the connection to the server is lost: " + message,
                          DatabaseError::Kind::Lost);
    throw DatabaseError(FName + ": the server cannot speak Windows-1251: " + message);
  }
  if (!FPrivateSchema.empty()) {
    if (!FDropSchema) {
      Exec("CREATE SCHEMA " + QuotedName(FPrivateSchema));
      FDropSchema = true;
    }
    Exec("SET search_path TO " + QuotedName(FPrivateSchema));
  }
  // Until the setting is read, the migrations' locks are waited for up to the default deadline.
  SetBusyDeadline(BusyDeadline());
}

void PostgresDatabase::EnsureConnected() {
  if (FConn && PQstatus(FConn) == CONNECTION_OK) return;
  // A transaction whose BEGIN has not gone yet lost nothing: it begins on the new connection.
  if (InTransaction() && !FBeginPending)
    throw DatabaseError(FName + ": the connection to the server is lost inside a transaction",
                        DatabaseError::Kind::Lost);
  const int64_t deadline = DeadlineMs();
  for (int tries = 0;; ++tries) {
    try {
      Connect();
      return;
    } catch (const DatabaseError& e) {
      if (!e.Lost() || NowMs() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(
        std::min(ReconnectPauseMs(tries), std::max<int64_t>(deadline - NowMs(), 0))));
  }
}

// A transaction under way stays so until its Rollback or Commit: its later statements fail as
// lost, never run outside it on a new connection.
void PostgresDatabase::Drop() noexcept {
  if (FConn) PQfinish(FConn);
  FConn = nullptr;
}

void PostgresDatabase::Close() noexcept {
  ForgetStatements();
  if (FDropSchema && FConn && PQstatus(FConn) == CONNECTION_OK) {
    Rollback();
    PQclear(PQexec(FConn, ("DROP SCHEMA " + QuotedName(FSchema) + " CASCADE").c_str()));
  }
  Drop();
}

PGresult* PostgresDatabase::NextResult(std::string_view what, int64_t deadline) {
  while (PQisBusy(FConn)) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      const std::string name = FName;
      Drop();
      throw DatabaseError(name + ": " + std::string(what) +
                              ": the server gave no answer within the busy deadline of " +
                              std::to_string(BusyDeadline()) +
                              " ms; the connection is dropped (a commit sent may yet be kept)",
                          DatabaseError::Kind::Lost);
    }
    pollfd socket{PQsocket(FConn), POLLIN, 0};
    const int ready = poll(&socket, 1, int(std::min<int64_t>(left, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0 && !PQconsumeInput(FConn)) break;  // broken: the result says so
  }
  return PQgetResult(FConn);
}

namespace {
bool Failed(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

// Of a query's results, up to the end of them: the first that failed, else the last.
void Keep(PGresult*& answer, PGresult* result) {
  if (answer && Failed(answer)) {
    PQclear(result);
  } else {
    PQclear(answer);
    answer = result;
  }
}
}  // namespace

PGresult* PostgresDatabase::Results(std::string_view what, int64_t deadline) {
  PGresult* answer = nullptr;
  try {
    while (PGresult* result = NextResult(what, deadline)) {
      Keep(answer, result);
      if (PQstatus(FConn) != CONNECTION_OK) break;
    }
  } catch (...) {
    PQclear(answer);
    throw;
  }
  return answer;
}

PGresult* PostgresDatabase::Call(std::string_view what, const std::function<int(PGconn*)>& send,
                                 bool extended) {
  EnsureConnected();
  // An answer comes after a lock wait of lock_timeout at most: the wait for one is never cut
  // shorter than that, so that a lock waited for fails as busy, not lost.
  const int64_t deadline =
      std::max(DeadlineMs(), NowMs() + std::min(kLockWaitMs, BusyDeadline() / 2) + 1000);
  const bool withBegin = FBeginPending;
  FBeginPending = false;
  if (withBegin && !extended) {
    // A pipeline carries only the extended protocol: the BEGIN goes first, on its own.
    PGresult* begun = Call(
        "exec " + FBeginSql, [this](PGconn* conn) { return PQsendQuery(conn, FBeginSql.c_str()); },
        true);
    if (Failed(begun)) {
      try {
        Fail("exec " + FBeginSql, begun);
      } catch (...) {
        PQclear(begun);
        throw;
      }
    }
    PQclear(begun);
  } else if (withBegin) {
    // The transaction's BEGIN goes with its first statement: one round trip for both.
    if (!PQenterPipelineMode(FConn) ||
        !PQsendQueryParams(FConn, FBeginSql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) ||
        !send(FConn) || !PQpipelineSync(FConn)) {
      // A pipeline half sent is of no more use: the connection goes with it.
      const std::string message = Trimmed(PQerrorMessage(FConn));
      const std::string name = FName;
      Drop();
      throw DatabaseError(name + ": " + std::string(what) + ": " + message,
                          DatabaseError::Kind::Lost);
    }
    PGresult* begun = Results(what, deadline);
    PGresult* answer = nullptr;
    try {
      answer = Results(what, deadline);
      PQclear(NextResult(what, deadline));  // the pipeline's end
    } catch (...) {
      PQclear(begun);
      throw;
    }
    if (PQstatus(FConn) != CONNECTION_OK || !PQexitPipelineMode(FConn)) {
      PQclear(begun);
      PQclear(answer);
      Fail(what, nullptr);
    }
    // A BEGIN that failed aborted the statement: its failure is the answer.
    if (!begun || Failed(begun)) {
      PQclear(answer);
      answer = begun;
    } else {
      PQclear(begun);
    }
    if (!answer) Fail(what, nullptr);
    return answer;
  }
  if (!send(FConn)) Fail(what, nullptr);
  PGresult* answer = Results(what, deadline);
  if (!answer) Fail(what, nullptr);
  return answer;
}

void PostgresDatabase::Fail(std::string_view what, const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string message =
      Trimmed(result ? PQresultErrorMessage(result) : FConn ? PQerrorMessage(FConn) : "");
  if (message.empty() && FConn) message = Trimmed(PQerrorMessage(FConn));
  if (!FConn || PQstatus(FConn) != CONNECTION_OK || IsConnectionLost(state)) {
    const std::string name = FName;
    Drop();
    throw DatabaseError(name + ": the connection to the server is lost (" + std::string(what) +
                            "): " + message,
                        DatabaseError::Kind::Lost);
  }
  if (IsDamage(state)) Damaged(message);
  if (IsEncodingFault(state))
    throw DatabaseError(std::string(what) +
                        ": a text holds a character that Windows-1251 and the database's "
                        "encoding do not share, and is not kept: " +
                        message);
  throw DatabaseError(std::string(what) + ": " + message,
                      IsBusy(state)              ? DatabaseError::Kind::Busy
                      : IsUniqueViolation(state) ? DatabaseError::Kind::Duplicate
                                                 : DatabaseError::Kind::Failed);
}

std::unique_ptr<Statement> PostgresDatabase::NewStatement(const std::string& sql) {
  return std::make_unique<PostgresStatement>(*this, sql);
}

PGresult* PostgresDatabase::Query(std::string_view sql) {
  const std::string text(sql);
  PGresult* result = Call(
      "exec " + text.substr(0, 60),
      [&text](PGconn* conn) { return PQsendQuery(conn, text.c_str()); }, false);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    try {
      Fail("exec " + text.substr(0, 60), result);
    } catch (...) {
      PQclear(result);
      throw;
    }
  }
  return result;
}

// No row and NULL both give an empty string; the constructor relies on this to notice that
// current_schema() found none.
std::string PostgresDatabase::QueryText(std::string_view sql) {
  PGresult* result = Query(sql);
  std::string text = PQntuples(result) > 0 && !PQgetisnull(result, 0, 0)
                         ? std::string(PQgetvalue(result, 0, 0), size_t(PQgetlength(result, 0, 0)))
                         : std::string();
  PQclear(result);
  return text;
}

void PostgresDatabase::Exec(std::string_view sql) { PQclear(Query(sql)); }

// ---- Transactions ----

void PostgresDatabase::BeginAt(const char* isolation) {
  Exec(std::string("BEGIN ISOLATION LEVEL ") + isolation);
  FInTransaction = true;
}

void PostgresDatabase::Begin() {
  RefuseWritesWhenDamaged();
  // Sent with the transaction's first statement (Call).
  FInTransaction = true;
  FBeginPending = true;
}

void PostgresDatabase::Commit() {
  if (FBeginPending) {  // nothing was done
    FBeginPending = FInTransaction = false;
    return;
  }
  // A transaction whose statement failed would end in a silent rollback: it is an error.
  if (FConn && PQtransactionStatus(FConn) == PQTRANS_INERROR) {
    Rollback();
    throw DatabaseError("commit: a statement of the transaction failed; it is rolled back");
  }
  try {
    Exec("COMMIT");
  } catch (const DatabaseError& e) {
    FInTransaction = false;
    if (!e.Lost()) throw;
    throw DatabaseError(std::string(e.what()) +
                            "; whether the commit was kept is not known until the work is run"
                            " again",
                        DatabaseError::Kind::Lost);
  }
  FInTransaction = false;
}

void PostgresDatabase::Rollback() noexcept {
  FInTransaction = FBeginPending = false;
  // Also a transaction that a text run through Exec began.
  if (!FConn || PQstatus(FConn) != CONNECTION_OK || PQtransactionStatus(FConn) == PQTRANS_IDLE)
    return;
  PGresult* result = PQexec(FConn, "ROLLBACK");
  if (PQresultStatus(result) != PGRES_COMMAND_OK) Drop();
  PQclear(result);
}

bool PostgresDatabase::InTransaction() const {
  if (FInTransaction) return true;
  const PGTransactionStatusType status = FConn ? PQtransactionStatus(FConn) : PQTRANS_UNKNOWN;
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// ---- The schema ----

bool PostgresDatabase::HasVersionTable() {
  // Asks the catalog instead of reading the table: selecting from a missing table would be an
  // error and abort the migration's transaction.
  return QueryInt(
             "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"
             " AND tablename = 'schema_checksums'") != 0;
}

int64_t PostgresDatabase::SchemaVersion() {
  // An empty table gives NULL, which QueryInt turns into version 0.
  return HasVersionTable() ? QueryInt("SELECT max(version) FROM schema_checksums") : 0;
}

void PostgresDatabase::CheckOwnSchema() {
  // Reads only: a schema of another program is left exactly as it was.
  if (HasVersionTable()) return;
  const int64_t relations = QueryInt(
      "SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n"
      " ON n.oid = c.relnamespace WHERE n.nspname = current_schema()"
      " AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S')");
  const int64_t functions = QueryInt(
      "SELECT count(*) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n"
      " ON n.oid = p.pronamespace WHERE n.nspname = current_schema() AND NOT EXISTS (" +
      std::string(kOfExtension) + ")");
  if (relations > 0 || functions > 0)
    throw DatabaseError(FName + ": schema " + FSchema + " is not one of this program (" +
                        std::to_string(relations) + " tables, views or sequences, " +
                        std::to_string(functions) +
                        " functions, no schema_checksums); left "
                        "unchanged");
}

bool PostgresDatabase::UpToDate() {
  const auto& migrations = SchemaMigrations("postgres");
  // Takes the last entry as the newest, so the migrations must be listed in ascending order.
  const int newest = migrations.empty() ? 0 : migrations.back().first;
  if (!HasVersionTable()) return false;
  const int64_t current = SchemaVersion();
  // With newest 3, a schema at 4 is refused here, while one at 2 returns false further down and
  // Migrate applies the third.
  if (current > newest)
    throw DatabaseError(FName + ": schema version " + std::to_string(current) +
                        " is newer than this program's " + std::to_string(newest));
  if (!AppliedMigrationsUnchanged(migrations)) return false;
  return current == newest;
}

void PostgresDatabase::Migrate() {
  const auto& migrations = SchemaMigrations("postgres");
  // Each migration in a transaction of its own that first takes the schema's migration lock
  // and then reads where the schema stands: programs opening a new database at once apply
  // each migration once. READ COMMITTED, so that what the lock waited for is seen.
  while (!UpToDate()) {
    BeginAt("READ COMMITTED");
    try {
      Exec("SELECT pg_advisory_xact_lock(hashtext('pt schema ' || current_schema()))");
      CheckOwnSchema();
      Exec(
          "CREATE TABLE IF NOT EXISTS schema_checksums (version bigint PRIMARY KEY,"
          " checksum text NOT NULL, applied_at timestamptz NOT NULL DEFAULT now())");
      const int64_t current = SchemaVersion();
      bool applied = false;
      for (const auto& [version, sql] : migrations) {
        if (version <= current) continue;
        Exec(sql);
        Prepare("INSERT INTO schema_checksums (version, checksum) VALUES (?1, ?2)")
            .Bind(1, int64_t(version))
            .Bind(2, Checksum(sql))
            .Run();
        applied = true;
        break;
      }
      Commit();
      // Nothing left to apply, yet not up to date: an applied migration is missing its row.
      if (!applied && !UpToDate())
        throw DatabaseError(FName + ": the schema's record of its migrations is incomplete");
    } catch (const DatabaseError& e) {
      Rollback();
      throw DatabaseError(e.what(), e.GetKind());
    }
  }
  RecordGuards();
}

// ---- The guards ----

Database::Guards PostgresDatabase::PresentGuards() {
  Guards guards;
  Statement& s = Prepare(
      "SELECT 'trigger ' || t.tgname, replace(pg_get_triggerdef(t.oid),"
      " quote_ident(n.nspname) || '.', ''), t.tgenabled IN ('O', 'A')"
      " FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid"
      " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
      " WHERE n.nspname = current_schema() AND NOT t.tgisinternal"
      " UNION ALL SELECT 'function ' || p.proname || '(' ||"
      " pg_catalog.pg_get_function_identity_arguments(p.oid) || ')', l.lanname || ' returns ' ||"
      " pg_catalog.format_type(p.prorettype, NULL) || ': ' || p.prosrc, true"
      " FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
      " JOIN pg_catalog.pg_language l ON l.oid = p.prolang WHERE n.nspname = current_schema()"
      " AND NOT EXISTS (" + std::string(kOfExtension) + ")");
  while (s.Step()) guards[s.Text(0)] = {s.Text(1), s.Int(2) != 0};
  return guards;
}

Database::Guards PostgresDatabase::ReferenceGuards() {
  Guards guards;
  Statement& s = Prepare(
      "SELECT name, definition, enabled FROM schema_guards"
      " WHERE version = (SELECT max(version) FROM schema_checksums)");
  while (s.Step()) guards[s.Text(0)] = {s.Text(1), s.Int(2) != 0};
  if (guards.empty())
    throw DatabaseError(FName + ": the schema keeps no record of its guards");
  return guards;
}

std::string PostgresDatabase::TriggersOff() {
  const std::string role = QueryText("SHOW session_replication_role");
  return role == "origin" ? std::string()
                          : "the session runs with session_replication_role " + role +
                                ", which fires none of the guards";
}

Database::Guards PostgresDatabase::GuardsOfMigrations() {
  static Guards reference;
  if (!reference.empty()) return reference;
  static std::atomic<int> count{0};
  const std::string scratch =
      "pt_guards_" + std::to_string(getpid()) + "_" + std::to_string(++count);
  Exec("SAVEPOINT pt_guards");
  try {
    Exec("CREATE SCHEMA " + QuotedName(scratch));
    Exec("SET LOCAL search_path TO " + QuotedName(scratch));
    for (const auto& [version, sql] : SchemaMigrations("postgres")) Exec(sql);
    Guards guards = PresentGuards();
    Exec("ROLLBACK TO SAVEPOINT pt_guards");
    reference = std::move(guards);
  } catch (...) {
    Exec("ROLLBACK TO SAVEPOINT pt_guards");
    throw;
  }
  return reference;
}

void PostgresDatabase::RecordGuards() {
  const std::string newest = std::to_string(SchemaMigrations("postgres").back().first);
  const std::string recorded = "SELECT count(*) FROM schema_guards WHERE version = " + newest;
  if (QueryInt(recorded) != 0) return;
  BeginAt("READ COMMITTED");
  try {
    Exec("SELECT pg_advisory_xact_lock(hashtext('pt schema ' || current_schema()))");
    if (QueryInt(recorded) == 0)
      for (const auto& [name, guard] : GuardsOfMigrations())
        Prepare(
            "INSERT INTO schema_guards (version, name, definition, enabled)"
            " VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, int64_t(std::stoll(newest)))
            .Bind(2, name)
            .Bind(3, guard.definition)
            .Bind(4, std::string_view(guard.enabled ? "true" : "false"))
            .Run();
    Commit();
  } catch (const DatabaseError& e) {
    Rollback();
    throw DatabaseError(e.what(), e.GetKind());
  }
}

void PostgresDatabase::SetBusyDeadline(int64_t milliseconds) {
  Database::SetBusyDeadline(milliseconds);
  const int64_t deadline = std::max<int64_t>(BusyDeadline(), 1);
  // A program of ours stopped inside its transaction holds the others no longer than that.
  // Half the deadline at most, so that a lock waited for past it is tried once more.
  Exec("SET lock_timeout = " + std::to_string(std::min(kLockWaitMs, (deadline + 1) / 2)) +
       "; SET idle_in_transaction_session_timeout = " + std::to_string(deadline));
}

int64_t PostgresDatabase::RetryPauseMs(int tries) const {
  // The first two retries start at once, since no lock's waiting time has to pass after a
  // serialization failure.
  if (tries < 2) return 0;
  thread_local std::minstd_rand random(std::random_device{}());
  // The upper limit doubles with each try: 2 ms at try 2, 16 at 5, 128 at 8, and 250 from 9 on,
  // where 256 is cut.
  const int64_t most = std::min<int64_t>(int64_t(1) << std::min(tries - 1, 8), 250);
  // A random pause from 0 to the limit keeps two connections that collided from meeting again in
  // step.
  return std::uniform_int_distribution<int64_t>(0, most)(random);
}
