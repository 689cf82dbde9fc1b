// The PostgreSQL backend, over libpq: one connection to a server that several programs share.
// The connection speaks Windows-1251 (client_encoding WIN1251), so the module's texts go in and
// come back as the same bytes while the server keeps them as UTF-8; a byte that Windows-1251
// gives no character is refused, never stored garbled. Transactions are REPEATABLE READ (see
// Begin): one that writes a row another connection's transaction wrote meanwhile (a
// serialization failure) or deadlocks with it fails as busy, and Database::Write runs it again.
// The schema comes from host/store/postgres/migrations, each migration in a transaction of its
// own, in the schema that search_path names first.
//
// A connection that breaks (the server stopped or crashed, a standby promoted in its place) is
// made again from the same URI, whose host list libpq tries in turn: with
// target_session_attrs=read-write it finds whichever server takes writes now. A transaction
// whose connection broke fails as lost and Write runs it again on the new connection; a read
// outside a transaction is read again; each answer is waited for no longer than the deadline
// of the work under way, so that a server that went silent (or a commit that waits for a
// standby that is gone) holds the program no longer than the busy deadline.
#pragma once

#include <libpq-fe.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

class PostgresDatabase;

class PostgresStatement : public Statement {
 public:
  PostgresStatement(PostgresDatabase& db, std::string_view sql);
  ~PostgresStatement() override;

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

  // The statement's text with its parameters ?N written as PostgreSQL's $N (those inside
  // quoted strings, quoted names and comments left alone), and how many it has.
  static std::string Translate(std::string_view sql, int& parameters);

 private:
  void Execute();
  // Prepares the statement on the connection that is open now, once for each connection.
  void PrepareOnConnection();
  void SetParameter(int index, std::optional<std::string> value);

  PostgresDatabase& FDb;
  std::string FName;
  std::string FSql;   // the start of the text, as errors name it
  std::string FText;  // the text as the server takes it
  bool FRunsAgain;    // a read or an upsert: run again on its own when its connection broke
  int64_t FPreparedOn = 0;  // the connection it is prepared on; 0: none
  std::vector<std::optional<std::string>> FParameters;
  PGresult* FResult = nullptr;
  int FRow = -1;
};

class PostgresDatabase : public Database {
 public:
  // Whether the text names a PostgreSQL database (postgresql:// or postgres://).
  static bool IsUri(std::string_view path);
  // Connects to the database of the URI (libpq's URI syntax) and brings its schema up to date.
  static std::shared_ptr<PostgresDatabase> Open(const std::string& uri);
  // As Database::OpenToCheck.
  static std::shared_ptr<PostgresDatabase> OpenToCheck(const std::string& uri);
  // The same in a new schema of its own (prefix_<pid>_<n>), dropped with everything in it when
  // the connection closes: a private database on a shared server, as the tests use.
  static std::shared_ptr<PostgresDatabase> OpenInNewSchema(const std::string& uri,
                                                           const std::string& prefix);
  ~PostgresDatabase() override;

  void Exec(std::string_view sql) override;
  int64_t SchemaVersion() override;
  // REPEATABLE READ: each transaction reads one snapshot, and of two that write the same row
  // only the first to commit does (the other fails as busy and runs again on what the first
  // left). That keeps the ledger's promises: a transaction that moves money writes the row of
  // each account it moves (the triggers keep its balance and held), every request of a service
  // writes the service's row, orders and records are drawn from one counter row, and the
  // guards check the rest inside the writing transaction; so two requests deciding on the same
  // money or the same service run one after the other. SERIALIZABLE would add predicate locks
  // and reruns of requests on separate accounts (one in eight with 8 clients), which made 8
  // clients 4.7 times slower (bench_ledger) and kept nothing more.
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const override;
  // A statement waits for another connection's lock up to 5 s (lock_timeout; half the
  // deadline when that is shorter) and fails as busy, so that Write runs it again until the
  // deadline; a transaction of this connection left idle for the deadline is ended by the
  // server.
  void SetBusyDeadline(int64_t milliseconds) override;
  // The connection, for what only PostgreSQL has.
  PGconn* Handle() const { return FConn; }
  std::string Name() const override { return FName; }
  // The schema's triggers (not the ones of its keys) and functions.
  Guards PresentGuards() override;
  // The schema the tables live in.
  const std::string& Schema() const { return FSchema; }
  // amcheck's check of each index and table of the schema (postgres_page_check.cpp), when
  // the database has the extension.
  PageCheck CheckPages(const std::function<void(const std::string&)>& progress) override;

  // A DatabaseError for the failed call: busy for a serialization failure or a deadlock, lost
  // (the connection dropped) when the connection broke or reached a server that takes no
  // writes, the database's damage for corrupted data or a corrupted index, and saying so
  // plainly when a text has no place in the encodings.
  [[noreturn]] void Fail(std::string_view what, const PGresult* result);
  std::string NextStatementName() { return "pt_" + std::to_string(++FStatementCount); }
  // Sends with send (one of libpq's PQsend... calls) on the connection, made again first when
  // it broke outside a transaction, and waits for the answer until the deadline of the work
  // under way: the result, which the caller checks and clears. DatabaseError (lost) when the
  // connection breaks or the server does not answer in time (the connection is dropped).
  // extended: send uses the extended protocol (a prepared statement), which can go in one
  // round trip with the BEGIN of a transaction that has not sent it yet.
  PGresult* Call(std::string_view what, const std::function<int(PGconn*)>& send,
                 bool extended = true);
  // Connects again, trying until the deadline of the work under way, when the connection is
  // gone and no transaction was under way; DatabaseError (lost) when one was.
  void EnsureConnected();
  // Which connection is open: a new number each time one is made.
  int64_t Connection() const { return FConnectionCount; }
  int64_t Reconnects() const override {
    return FConnectionCount > 0 ? FConnectionCount - 1 : 0;
  }

 protected:
  std::unique_ptr<Statement> NewStatement(const std::string& sql) override;
  // A serialization conflict is over as soon as the other transaction commits: the first
  // retries come at once, then after a random pause that doubles up to a quarter second, so
  // that the clients that collided do not collide again in step.
  int64_t RetryPauseMs(int tries) const override;
  // The guards the program wrote down for the schema's version (schema_guards).
  Guards ReferenceGuards() override;
  // A session whose replication role is not "origin" fires no trigger of the schema.
  std::string TriggersOff() override;

 private:
  PostgresDatabase(const std::string& uri, const std::string& privateSchema, Purpose purpose);
  void Close() noexcept;
  // A name as SQL quotes it ("a""b"), and a text ('it''s').
  static std::string QuotedName(std::string_view name);
  static std::string QuotedText(std::string_view text);
  // One try to connect to a server of the URI that takes writes, with the session's settings.
  // DatabaseError, lost when a server may take the connection soon (one that answered but
  // takes no writes now, starting up, shutting down; once connected before, also none
  // answering at all), failed otherwise (refused logins, a database that does not exist).
  void Connect();
  // Closes the connection that broke or did not answer: the next call makes a new one.
  void Drop() noexcept;
  // Begins a transaction of the isolation level.
  void BeginAt(const char* isolation);
  // The next result of the query sent, waited for until the deadline; nullptr after its last.
  // DatabaseError (lost) when none comes in time (the connection is dropped).
  PGresult* NextResult(std::string_view what, int64_t deadline);
  // The results of the query sent, to their end: the first that failed, else the last.
  PGresult* Results(std::string_view what, int64_t deadline);
  // Runs sql without parameters; its result, which the caller clears.
  PGresult* Query(std::string_view sql);
  std::string QueryText(std::string_view sql);
  // DatabaseError, naming the database, when its schema holds tables that are not this
  // program's (left untouched) or has no schema to hold them.
  void CheckOwnSchema();
  void Migrate();
  // Whether every migration is applied; DatabaseError when an applied one changed or the
  // schema is newer than this program's.
  bool UpToDate();
  bool HasVersionTable();
  // Writes down the guards of the newest version once: the guards of a scratch schema made
  // from the migrations alone (inside the transaction, rolled back), so that what a schema
  // lost or had changed before is not taken for its migrations' work.
  void RecordGuards();
  // The guards of the migrations as a scratch schema has them, once for the program.
  Guards GuardsOfMigrations();

  PGconn* FConn = nullptr;
  std::string FName;    // the database as errors name it: no password
  std::string FSchema;  // where the tables are
  std::string FPrivateSchema;  // made at the first connection, dropped at the close
  bool FDropSchema = false;
  bool FInTransaction = false;
  bool FBeginPending = false;  // Begin ran, its BEGIN goes with the first statement
  const std::string FBeginSql = "BEGIN ISOLATION LEVEL REPEATABLE READ";
  int64_t FConnectionCount = 0;
  int FStatementCount = 0;
};
