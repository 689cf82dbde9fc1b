// The backend of a database that several hosts share, as the build has it: PostgreSQL
// (postgres/postgres_database.cpp), or none in a host built without libpq, the Windows test
// host (postgres/postgres_absent.cpp), which refuses such a database.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "store/database.h"

// Whether the text names a shared database (postgresql://... or postgres://...).
bool IsServerDatabaseUri(std::string_view path);
// Connects to it and brings its schema up to date; std::runtime_error when it cannot.
std::shared_ptr<Database> OpenServerDatabase(const std::string& uri);
// The same to check it (Database::OpenToCheck).
std::shared_ptr<Database> OpenServerDatabaseToCheck(const std::string& uri);
