// NamedDatabase: a database of a test's own that can be opened again by its name, on the
// backend of the tests' private databases (test_backend.cpp): a file under the test's folder
// on SQLite, a schema of the PostgreSQL server PT_TEST_POSTGRES names when PT_TEST_BACKEND is
// postgres (reached through the search path of its URI). Removed when the test ends.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "temp_database.h"

class NamedDatabase {
 public:
  explicit NamedDatabase(const std::string& name) {
    const char* backend = std::getenv("PT_TEST_BACKEND");
    const char* server = std::getenv("PT_TEST_POSTGRES");
    if (!backend || std::string(backend) != "postgres" || !server || !*server) {
      FFile = std::make_unique<TempDatabase>(name);
      FUri = FFile->Path();
      return;
    }
    static std::atomic<int> count{0};
    FServer = server;
    FSchema = "pt_" + name + "_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    Sql("DROP SCHEMA IF EXISTS \"" + FSchema + "\" CASCADE; CREATE SCHEMA \"" + FSchema + "\"");
    FUri = FServer + (FServer.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + FSchema;
  }
  ~NamedDatabase() {
    if (!FSchema.empty()) Sql("DROP SCHEMA IF EXISTS \"" + FSchema + "\" CASCADE");
  }
  NamedDatabase(const NamedDatabase&) = delete;
  NamedDatabase& operator=(const NamedDatabase&) = delete;

  // What Database::Open takes: the file's path, or the schema's URI.
  const std::string& Uri() const { return FUri; }
  bool IsPostgres() const { return !FSchema.empty(); }
  // The same database with a connection option added to the URI ("-csetting%3Dvalue").
  std::string WithOption(const std::string& option) const { return FUri + "%20" + option; }

 private:
  // On a connection of the test's own, outside the program's backend.
  void Sql(const std::string& sql) {
    PGconn* raw = PQconnectdb(FServer.c_str());
    PQsetNoticeProcessor(
        raw, [](void*, const char*) {}, nullptr);
    PQclear(PQexec(raw, sql.c_str()));
    PQfinish(raw);
  }

  std::unique_ptr<TempDatabase> FFile;
  std::string FServer, FSchema, FUri;
};
