/*
 * Gathers into one StoreCheck what the page check, the guards and the ledger audit of a database
 * each find wrong, in that order, marking the faults of the last two with a prefix.
 */
#include "store/store_check.h"

#include "store/database.h"
#include "store/ledger_audit.h"

StoreCheck CheckStore(Database& db, const std::function<void(const std::string&)>& progress) {
  StoreCheck check;
  Database::PageCheck pages = db.CheckPages(progress);
  check.faults = std::move(pages.faults);
  check.unchecked = std::move(pages.unchecked);
  if (progress) progress("checking the guards of " + db.Name());
  // Guards that cannot be read become a fault of their own, so the ledger audit still runs.
  try {
    for (const std::string& fault : db.GuardFaults()) check.faults.push_back("guard: " + fault);
  } catch (const DatabaseError& e) {
    check.faults.push_back(std::string("guard: cannot be read: ") + e.what());
  }
  const int64_t start = Database::NowMs();
  for (const std::string& fault : AuditLedger(
           db, LedgerAuditScope::All, [&](size_t promise, size_t promises, const char*what) {
             // promise counts from zero: promise 0 of 12 shows as "1 of 12".
             if (progress)
               progress("auditing the ledger of " + db.Name() + " (" + std::to_string(promise + 1) +
                        " of " + std::to_string(promises) + ": " + what + "), " +
                        std::to_string((Database::NowMs() - start) / 1000) + " s");
           }))
    check.faults.push_back("ledger: " + fault);
  return check;
}
