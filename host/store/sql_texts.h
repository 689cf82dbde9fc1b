// The SQL kept in the repository as plain files (host/store/sqlite/migrations, host/store/seed),
// built into the program.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

// The schema migrations by version, ascending: migration n takes the schema from version
// n - 1 to n.
const std::vector<std::pair<int, std::string_view>>& SchemaMigrations();

// A seed file's statements by its name without extension ("demo"); empty when there is none.
std::string_view SeedSql(std::string_view name);
