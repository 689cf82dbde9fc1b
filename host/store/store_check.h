// CheckStore: the whole check of a database, as `pt-host check` runs it after a crash, a disk
// fault or a restore, or from cron: every page and index as the backend reads them, the
// ledger's guards, and every promise of the ledger. It reads only, and takes as long as the
// history does: the opening of a database checks none of this beyond the guards and the
// sums kept of the balances.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Database;

struct StoreCheck {
  std::vector<std::string> faults;  // one line each, naming what is wrong
  std::string unchecked;            // a part of the check the database did not let run
};

// progress is told what the check does now, every second or so while it lasts.
StoreCheck CheckStore(Database& db, const std::function<void(const std::string&)>& progress);
