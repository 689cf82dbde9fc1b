#include "store/ledger_audit.h"

#include "store/database.h"

namespace {
struct Promise {
  LedgerAuditScope scope;
  // The rows that break the promise.
  const char* sql;
  // A row as a line.
  std::string (*line)(Statement& row);
};

std::string Int(Statement& row, int column) { return std::to_string(row.Int(column)); }

const Promise kPromises[] = {
    {LedgerAuditScope::AtOpen,
     "SELECT id, balance, posted FROM (SELECT a.id, a.balance, (SELECT coalesce(sum(amount), 0)"
     " FROM postings p WHERE p.account_id = a.id) AS posted FROM accounts a) sums"
     " WHERE balance <> posted",
     [](Statement& r) {
       return "account " + Int(r, 0) + " balance " + Int(r, 1) + " (postings " + Int(r, 2) + ")";
     }},
    {LedgerAuditScope::AtOpen,
     "SELECT id, held, pending FROM (SELECT a.id, a.held, (SELECT coalesce(sum(held), 0)"
     " FROM transfers t WHERE t.debit_account = a.id AND t.state = 'pending') AS pending"
     " FROM accounts a) sums WHERE held <> pending",
     [](Statement& r) {
       return "account " + Int(r, 0) + " held " + Int(r, 1) + " (reservations " + Int(r, 2) + ")";
     }},
    {LedgerAuditScope::All, "SELECT sum(amount) FROM postings HAVING sum(amount) <> 0",
     [](Statement& r) { return "the postings sum to " + Int(r, 0); }},
    {LedgerAuditScope::All,
     "SELECT transfer_id, sum(amount) FROM postings GROUP BY transfer_id"
     " HAVING sum(amount) <> 0",
     [](Statement& r) { return "the postings of transfer " + Int(r, 0) + " sum to " + Int(r, 1); }},
    // A posted transfer moved what it posted; any other moved nothing. At open too: a pair of
    // postings removed with the balances written to match is seen here.
    {LedgerAuditScope::AtOpen,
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
    {LedgerAuditScope::All,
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
    {LedgerAuditScope::All,
     "SELECT s.id FROM services s WHERE s.account_id IS NOT NULL AND NOT EXISTS"
     " (SELECT 1 FROM transfers t WHERE t.request_key = 'service:' || s.id)",
     [](Statement& r) { return "service " + Int(r, 0) + " of an account has no transfer"; }},
    // A service's transfer is keyed "service:<id>": it resolves in the transaction that ends
    // the service, so it is pending exactly while the service is open.
    {LedgerAuditScope::All,
     "SELECT t.id, t.request_key, coalesce(s.state, 'no service') FROM transfers t"
     " LEFT JOIN services s ON t.request_key = 'service:' || s.id WHERE t.state = 'pending'"
     " AND (s.id IS NULL OR s.state NOT IN ('created', 'started'))",
     [](Statement& r) {
       return "transfer " + Int(r, 0) + " (" + r.Text(1) + ") is pending for a service " +
              r.Text(2);
     }},
    {LedgerAuditScope::All,
     "SELECT s.id, s.charged, t.state, t.posted FROM services s JOIN transfers t"
     " ON t.request_key = 'service:' || s.id WHERE s.state = 'finished'"
     " AND (t.state NOT IN ('posted', 'voided') OR t.posted <> s.charged)",
     [](Statement& r) {
       return "service " + Int(r, 0) + " charged " + Int(r, 1) + ", its transfer is " + r.Text(2) +
              " with " + Int(r, 3) + " posted";
     }},
    {LedgerAuditScope::All,
     "SELECT s.id, s.state FROM services s WHERE s.state IN ('finished', 'expired')"
     " AND NOT EXISTS (SELECT 1 FROM usage_records u WHERE u.service_id = s.id)",
     [](Statement& r) {
       return "service " + Int(r, 0) + " is " + r.Text(1) + " with no usage record";
     }},
};
}  // namespace

std::vector<std::string> AuditLedger(Database& db, LedgerAuditScope scope) {
  std::vector<std::string> faults;
  for (const Promise& promise : kPromises) {
    if (scope == LedgerAuditScope::AtOpen && promise.scope != LedgerAuditScope::AtOpen) continue;
    Statement& rows = db.Prepare(promise.sql);
    while (rows.Step()) faults.push_back(promise.line(rows));
    rows.Reset();
  }
  return faults;
}
