// The backend of the tests' private databases. With PT_TEST_BACKEND=postgres each private
// database (Database::Open(":memory:"), a TariffEngine of its own) is a new schema on the
// PostgreSQL server that PT_TEST_POSTGRES names, dropped when it closes; without a server
// named, those runs are skipped. Otherwise they are SQLite's, in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "store/postgres/postgres_database.h"

namespace {
class PostgresPrivateDatabases : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* uri = std::getenv("PT_TEST_POSTGRES");
    if (!uri || !*uri)
      GTEST_SKIP() << "PT_TEST_POSTGRES names no PostgreSQL server; scripts/pg-cluster -- "
                      "ctest ... runs these on a throw-away one";
    Database::SetPrivateOpener([server = std::string(uri)]() -> std::shared_ptr<Database> {
      return PostgresDatabase::OpenInNewSchema(server, "pt_test");
    });
  }
  void TearDown() override { Database::SetPrivateOpener(nullptr); }
};

const bool kRegistered = [] {
  const char* backend = std::getenv("PT_TEST_BACKEND");
  if (backend && std::string(backend) == "postgres")
    ::testing::AddGlobalTestEnvironment(new PostgresPrivateDatabases);
  return true;
}();
}  // namespace
