// server_backend.h in a host built without libpq: a PostgreSQL database is named, never opened.
#include <stdexcept>

#include "store/server_backend.h"

bool IsServerDatabaseUri(std::string_view path) {
  return path.starts_with("postgresql://") || path.starts_with("postgres://");
}

std::shared_ptr<Database> OpenServerDatabase(const std::string& uri) {
  throw std::runtime_error(uri + ": this host is built without PostgreSQL");
}

std::shared_ptr<Database> OpenServerDatabaseToCheck(const std::string& uri) {
  return OpenServerDatabase(uri);
}
