// The ledger's promises, each written once as the query of the rows that break it: what
// every database must hold whatever its writers did (killed half-way, a failed write, several
// at once). The database checks the cheap ones each time it opens; the tests that stop or
// break writers check them all.
#pragma once

#include <string>
#include <vector>

class Database;

enum class LedgerAuditScope {
  AtOpen,  // the balances and holds against their postings and reservations
  All,     // and every transfer, service and usage record
};

// One readable line per broken promise ("account 1 balance 1 (postings 1000000)"); empty
// when the ledger adds up. Reads only, with plain SQL that both backends run.
std::vector<std::string> AuditLedger(Database& db, LedgerAuditScope scope = LedgerAuditScope::All);
