#include "store_history.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "store/database.h"
#include "store/ledger_audit.h"
#include "store/postgres/postgres_database.h"

namespace {
// Orders copied in one transaction: a whole fill is a few dozen commits, not a million. A
// server's statistics are brought up to date after each (its guards' plans are made for the
// tables as large as they are, not as they were when the fill began).
constexpr int64_t kOrdersATransaction = 50000;
constexpr int64_t kOrdersBetweenStatistics = 5000;

// The copies ?1 to ?2 of the order, numbered n.
constexpr char kCopies[] =
    "WITH RECURSIVE copies(n) AS (SELECT CAST(?1 AS BIGINT) UNION ALL SELECT n + 1 FROM copies"
    " WHERE n < ?2) ";
// The id of the service of the copy n that stands for the order's service s: ?3 + (n - 1) *
// ?4 + (s.id - ?5) + 1, with ?6 the order's blank id.
constexpr char kCopyId[] = "(?3 + (n - 1) * ?4 + (s.id - ?5) + 1)";

struct Order {
  int64_t record = 0, blankId = 0;
  int64_t firstService = 0, services = 0;  // their ids are firstService, firstService + 1, ...
  int64_t lastService = 0;                 // the store's newest service
  int64_t account = 0;                     // that paid for the order
  int64_t charged = 0;                     // what the order was charged
};

Order TheOrder(Database& db) {
  if (db.QueryInt("SELECT count(*) FROM blanks") != 1)
    throw std::runtime_error(db.Name() + ": the store to fill holds more or less than one order");
  Order order;
  order.record = db.QueryInt("SELECT record_handle FROM blanks");
  order.blankId = db.QueryInt("SELECT blank_id FROM blanks");
  order.firstService = db.QueryInt("SELECT min(id) FROM services");
  order.lastService = db.QueryInt("SELECT max(id) FROM services");
  order.services = db.QueryInt("SELECT count(*) FROM services");
  order.account = db.QueryInt("SELECT min(account_id) FROM services");
  order.charged = db.QueryInt("SELECT sum(posted + receivable) FROM usage_records");
  if (order.services != order.lastService - order.firstService + 1 ||
      db.QueryInt("SELECT count(DISTINCT blank_id) FROM services") != 1)
    throw std::runtime_error(db.Name() + ": the order's services are not the store's only ones");
  return order;
}

// Copies the rows of each table for the copies lo to hi.
void CopyRows(Database& db, const Order& order, int64_t lo, int64_t hi) {
  const std::string id = kCopyId;
  const std::string key =
      "CAST(s.blank_id + n AS TEXT) || substr(s.module_service,"
      " length(CAST(s.blank_id AS TEXT)) + 1)";
  // Of the order's blank (?3) or record (?3).
  const std::string byBlank[] = {
      "INSERT INTO blanks (record_handle, blank_id, payment_type, stored_text, order_no,"
      " order_time, status, saves, created) SELECT b.record_handle + n, b.blank_id + n,"
      " b.payment_type, b.stored_text, b.order_no + n, b.order_time, b.status, b.saves,"
      " b.created FROM blanks b, copies WHERE b.record_handle = ?3",
      "INSERT INTO session_phones (blank_id, phone) SELECT p.blank_id + n, p.phone"
      " FROM session_phones p, copies WHERE p.blank_id = ?3",
      "INSERT INTO authorisations (blank_id, account_id, full_access, authorised_at)"
      " SELECT g.blank_id + n, g.account_id, g.full_access, g.authorised_at"
      " FROM authorisations g, copies WHERE g.blank_id = ?3",
  };
  // Of the order's services.
  const std::string byService[] = {
      "INSERT INTO services (id, request_key, blank_id, account_id, side, kind, channel, phone,"
      " call_text, start_time, per_minute, state, notes, last_duration, last_final,"
      " last_request_time, finish_reason, charged, starts, updates, finishes, touched_at,"
      " module_service, order_session, claim_notes, claim_talk) SELECT " +
          id + ", " + key +
          ", s.blank_id + n, s.account_id, s.side, s.kind, s.channel, s.phone, s.call_text,"
          " s.start_time, s.per_minute, s.state, s.notes, s.last_duration, s.last_final,"
          " s.last_request_time, s.finish_reason, s.charged, s.starts, s.updates, s.finishes,"
          " s.touched_at, " +
          key + ", s.order_session, s.claim_notes, s.claim_talk FROM services s, copies",
      // Posted as the copy is written: the transfer makes its postings, which move the
      // balances and their sums kept.
      "INSERT INTO transfers (request_key, purpose, service_id, currency_id, debit_account,"
      " credit_account, held, posted, state, created_at, resolved_at) SELECT t.purpose || ':'"
      " || CAST(" +
          id + " AS TEXT), t.purpose, " + id +
          ", t.currency_id, t.debit_account, t.credit_account, t.held, t.posted, t.state,"
          " t.created_at, t.resolved_at FROM transfers t JOIN services s ON s.id = t.service_id,"
          " copies",
      "INSERT INTO usage_records (service_id, account_id, seconds, notes, amount, posted,"
      " receivable, outcome, recorded_at, order_price) SELECT " +
          id +
          ", u.account_id, u.seconds, u.notes, u.amount, u.posted, u.receivable, u.outcome,"
          " u.recorded_at, u.order_price FROM usage_records u JOIN services s"
          " ON s.id = u.service_id, copies",
      "INSERT INTO request_answers (service_id, code, request, error, balance) SELECT " + id +
          ", a.code, a.request, a.error, a.balance FROM request_answers a JOIN services s"
          " ON s.id = a.service_id, copies",
  };
  for (const std::string& sql : byBlank)
    db.Prepare(kCopies + sql)
        .Bind(1, lo)
        .Bind(2, hi)
        .Bind(3, sql.find("record_handle = ?3") != std::string::npos ? order.record : order.blankId)
        .Run();
  for (const std::string& sql : byService)
    db.Prepare(kCopies + sql + " WHERE s.blank_id = ?6")
        .Bind(1, lo)
        .Bind(2, hi)
        .Bind(3, order.lastService)
        .Bind(4, order.services)
        .Bind(5, order.firstService)
        .Bind(6, order.blankId)
        .Run();
}
}  // namespace

void CopyTheOrder(Database& db, int64_t orders) {
  const Order order = TheOrder(db);
  const int64_t copies = orders - 1;
  // The account pays every copy and the orders the benchmarks run on it.
  db.Write([&] {
    db.Prepare(
          "INSERT INTO transfers (request_key, purpose, currency_id, debit_account,"
          " credit_account, posted, state, created_at, resolved_at) SELECT 'copies of the order',"
          " 'funding', a.currency_id, f.id, a.id, ?2, 'posted', t.created_at, t.created_at"
          " FROM accounts a JOIN accounts f ON f.role = 'funding' AND f.currency_id ="
          " a.currency_id, transfers t WHERE a.id = ?1 AND t.id = (SELECT min(id) FROM transfers)")
        .Bind(1, order.account)
        .Bind(2, order.charged * (copies + 100000))
        .Run();
  });
  const bool server = dynamic_cast<PostgresDatabase*>(&db) != nullptr;
  const int64_t step = server ? kOrdersBetweenStatistics : kOrdersATransaction;
  for (int64_t lo = 1; lo <= copies; lo += step) {
    db.Write([&] { CopyRows(db, order, lo, std::min(lo + step - 1, copies)); });
    if (server) db.Exec("ANALYZE");
  }
  db.Write([&] {
    db.Prepare(
          "UPDATE order_draws SET next_order_no = next_order_no + ?1, next_record = next_record"
          " + ?1")
        .Bind(1, copies)
        .Run();
    // A server's identity of the services goes on after the copies' ids.
    if (server)
      db.QueryInt(
          "SELECT setval(pg_get_serial_sequence('services', 'id'), (SELECT max(id) FROM"
          " services))");
  });
  std::string faults;
  for (const std::string& fault : AuditLedger(db)) faults += "\n  " + fault;
  if (!faults.empty())
    throw std::runtime_error(db.Name() + ": the copies' ledger does not add up:" + faults);
}
