// The ledger's promises, each written once as the query of the rows that break it: what
// every database must hold whatever its writers did (killed half-way, a failed write, several
// at once). The database checks the cheap ones each time it opens, in time that its accounts
// bound, not its history; `pt-host check` and the tests that stop or break writers check
// them all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Database;

enum class LedgerAuditScope {
  AtOpen,  // the cached balances against the sums kept of their postings, the holds
           // against the pending reservations
  All,     // and every posting, transfer, service, usage record and order
};

// Told before each promise is checked: its number from 0, how many there are, and what it
// checks ("every posted transfer moved what it posted").
using LedgerAuditProgress = std::function<void(size_t promise, size_t promises, const char* what)>;

// One readable line per broken promise ("account 1 balance 1 (postings 1000000)"); empty
// when the ledger adds up. Reads only, with plain SQL that both backends run. DatabaseError
// when a promise's rows cannot be read; in the whole audit only a busy database's: a promise
// that a damaged file does not let be read is a line of its own, and the others are checked.
std::vector<std::string> AuditLedger(Database& db, LedgerAuditScope scope = LedgerAuditScope::All,
                                     const LedgerAuditProgress& progress = {});
