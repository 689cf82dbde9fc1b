#include "store/ledger_audit.h"

#include "store/database.h"

namespace {
struct Promise {
  LedgerAuditScope scope;
  const char* what;
  // The rows that break the promise.
  const char* sql;
  // A row as a line.
  std::string (*line)(Statement& row);
};

std::string Int(Statement& row, int column) { return std::to_string(row.Int(column)); }

const Promise kPromises[] = {
    // The cached balance is the sum the postings' trigger kept beside it: one row an account.
    {LedgerAuditScope::AtOpen, "each balance against the sum kept of its postings",
     "SELECT a.id, a.balance, coalesce(s.total, 0) FROM accounts a"
     " LEFT JOIN posting_sums s ON s.account_id = a.id WHERE a.balance <> coalesce(s.total, 0)",
     [](Statement& r) {
       return "account " + Int(r, 0) + " balance " + Int(r, 1) + ", the sum kept of its postings " +
              Int(r, 2);
     }},
    // Through the index of pending transfers: as many as there are open services.
    {LedgerAuditScope::AtOpen, "each held amount against its pending reservations",
     "SELECT id, held, pending FROM (SELECT a.id, a.held, (SELECT coalesce(sum(held), 0)"
     " FROM transfers t WHERE t.debit_account = a.id AND t.state = 'pending') AS pending"
     " FROM accounts a) sums WHERE held <> pending",
     [](Statement& r) {
       // Only pending transfers count, so a transfer that leaves that state must lower the debit
       // account's held amount in the same transaction.
       return "account " + Int(r, 0) + " held " + Int(r, 1) + " (reservations " + Int(r, 2) + ")";
     }},
    {LedgerAuditScope::All, "each balance against its postings",
     "SELECT a.id, a.balance, p.posted FROM accounts a JOIN (SELECT account_id,"
     " sum(amount) AS posted FROM postings GROUP BY account_id) p ON p.account_id = a.id"
     " WHERE a.balance <> p.posted UNION ALL SELECT a.id, a.balance, 0 FROM accounts a"
     " WHERE a.balance <> 0 AND NOT EXISTS (SELECT 1 FROM postings p WHERE p.account_id = a.id)",
     [](Statement& r) {
       return "account " + Int(r, 0) + " balance " + Int(r, 1) + " (postings " + Int(r, 2) + ")";
     }},
    {LedgerAuditScope::All, "the sums kept of each account's postings",
     "SELECT coalesce(s.account_id, p.account_id), coalesce(s.postings, 0), coalesce(s.total, 0),"
     " coalesce(p.postings, 0), coalesce(p.total, 0) FROM posting_sums s FULL JOIN"
     " (SELECT account_id, count(*) AS postings, sum(amount) AS total FROM postings"
     " GROUP BY account_id) p ON p.account_id = s.account_id"
     " WHERE s.account_id IS NULL OR p.account_id IS NULL OR s.postings <> p.postings"
     " OR s.total <> p.total",
     [](Statement& r) {
       return "account " + Int(r, 0) + ": the sums kept say " + Int(r, 1) + " postings of " +
              Int(r, 2) + ", it has " + Int(r, 3) + " of " + Int(r, 4);
     }},
    {LedgerAuditScope::All, "the postings sum to zero",
     "SELECT sum(amount) FROM postings HAVING sum(amount) <> 0",
     [](Statement& r) { return "the postings sum to " + Int(r, 0); }},
    {LedgerAuditScope::All, "the postings of each transfer sum to zero",
     "SELECT transfer_id, sum(amount) FROM postings GROUP BY transfer_id"
     " HAVING sum(amount) <> 0",
     [](Statement& r) { return "the postings of transfer " + Int(r, 0) + " sum to " + Int(r, 1); }},
    // A posted transfer moved what it posted; any other moved nothing.
    {LedgerAuditScope::All, "every posted transfer moved what it posted, no other moved money",
     "SELECT id, state, posted, moved FROM (SELECT t.id, t.state, t.posted,"
     " coalesce(sum(p.amount) FILTER (WHERE p.amount > 0), 0) AS moved FROM transfers t"
     " LEFT JOIN postings p ON p.transfer_id = t.id GROUP BY t.id, t.state, t.posted) m"
     " WHERE moved <> CASE state WHEN 'posted' THEN posted ELSE 0 END",
     [](Statement& r) {
       return "transfer " + Int(r, 0) + " is " + r.Text(1) + " with " + Int(r, 2) +
              " posted but moved " + Int(r, 3);
     }},
    // What the services' usage records say was charged is what the revenue got, and what they
    // say is owed is what the receivable owes.
    {LedgerAuditScope::All, "the revenue and the receivables against the usage records",
     "SELECT id, role, balance, recorded FROM (SELECT a.id, a.role, a.balance,"
     " CASE a.role WHEN 'revenue' THEN r.charged ELSE -r.owed END AS recorded"
     " FROM accounts a JOIN (SELECT c.currency_id, sum(u.posted + u.receivable) AS charged,"
     " sum(u.receivable) AS owed FROM usage_records u JOIN accounts c ON c.id = u.account_id"
     " GROUP BY c.currency_id) r ON r.currency_id = a.currency_id"
     " WHERE a.role IN ('revenue', 'receivable')) sums WHERE balance <> recorded",
     [](Statement& r) {
       return "the " + r.Text(1) + " account " + Int(r, 0) + " holds " + Int(r, 2) +
              " where the usage records say " + Int(r, 3);
     }},
    {LedgerAuditScope::All, "every service of an account has its transfer",
     "SELECT s.id FROM services s WHERE s.account_id IS NOT NULL AND NOT EXISTS"
     " (SELECT 1 FROM transfers t WHERE t.service_id = s.id AND t.purpose = 'service')",
     [](Statement& r) { return "service " + Int(r, 0) + " of an account has no transfer"; }},
    // A service's transfer resolves in the transaction that ends the service, so it is pending
    // exactly while the service is open: nothing is held by an order that ended.
    {LedgerAuditScope::All, "nothing is held for a service that ended",
     "SELECT t.id, t.request_key, coalesce(s.state, 'no service') FROM transfers t"
     " LEFT JOIN services s ON s.id = t.service_id AND t.purpose = 'service'"
     " WHERE t.state = 'pending' AND (s.id IS NULL OR s.state NOT IN ('created', 'started'))",
     [](Statement& r) {
       return "transfer " + Int(r, 0) + " (" + r.Text(1) + ") is pending for a service " +
              r.Text(2);
     }},
    {LedgerAuditScope::All, "each finished service's transfer posted what it charged",
     "SELECT s.id, s.charged, t.state, t.posted FROM services s JOIN transfers t"
     " ON t.service_id = s.id AND t.purpose = 'service' WHERE s.state = 'finished'"
     " AND (t.state NOT IN ('posted', 'voided') OR t.posted <> s.charged)",
     [](Statement& r) {
       return "service " + Int(r, 0) + " charged " + Int(r, 1) + ", its transfer is " + r.Text(2) +
              " with " + Int(r, 3) + " posted";
     }},
    {LedgerAuditScope::All, "every ended service has its usage record",
     "SELECT s.id, s.state FROM services s WHERE s.state IN ('finished', 'expired')"
     " AND NOT EXISTS (SELECT 1 FROM usage_records u WHERE u.service_id = s.id)",
     [](Statement& r) {
       return "service " + Int(r, 0) + " is " + r.Text(1) + " with no usage record";
     }},
    // Each end of an order's service charged what the order came to beyond what it had been
    // charged: all its ends together charged the most that one of them priced it at, its
    // marks and talk once. Orders with a record of before the prices were kept are left out.
    {LedgerAuditScope::All, "each order's marks and talk are charged once",
     "SELECT s.blank_id, sum(u.posted + u.receivable), max(u.order_price) FROM usage_records u"
     " JOIN services s ON s.id = u.service_id GROUP BY s.blank_id"
     " HAVING count(u.order_price) = count(*)"
     " AND sum(u.posted + u.receivable) <> max(u.order_price)",
     [](Statement& r) {
       return "the order of blank " + Int(r, 0) + " was charged " + Int(r, 1) +
              " where its marks and talk come to " + Int(r, 2);
     }},
};
}  // namespace

std::vector<std::string> AuditLedger(Database& db, LedgerAuditScope scope,
                                     const LedgerAuditProgress& progress) {
  std::vector<const Promise*> promises;
  for (const Promise& promise : kPromises)
    if (scope == LedgerAuditScope::All || promise.scope == LedgerAuditScope::AtOpen)
      promises.push_back(&promise);
  std::vector<std::string> faults;
  for (size_t i = 0; i < promises.size(); ++i) {
    const Promise& promise = *promises[i];
    if (progress) progress(i, promises.size(), promise.what);
    Statement& rows = db.Prepare(promise.sql);
    try {
      while (rows.Step()) faults.push_back(promise.line(rows));
    } catch (const DatabaseError& e) {
      rows.Reset();
      if (scope == LedgerAuditScope::AtOpen || e.Busy()) throw;
      faults.push_back(std::string("cannot check ") + promise.what + ": " + e.what());
      continue;
    }
    rows.Reset();
  }
  return faults;
}
