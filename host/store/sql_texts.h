// The SQL kept in the repository as plain files (host/store/<backend>/migrations,
// host/store/seed), built into the program.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

// The schema migrations of a backend ("sqlite", "postgres") by version, ascending: migration
// n takes the schema from version n - 1 to n. Empty for a backend without migrations.
const std::vector<std::pair<int, std::string_view>>& SchemaMigrations(
    std::string_view backend = "sqlite");

// A seed file's statements by its name without extension ("demo"); empty when there is none.
// Seeds are written in the dialect both backends share.
std::string_view SeedSql(std::string_view name);
