// The promises of pt-host's database file, read with plain SQL so that a fault of the store's
// or the engine's own reading cannot hide one: the ledger's own (store/ledger_audit), and
// what the runs expected of the orders and the money.
#include "ledger_audit.h"

#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "store/database.h"
#include "store/ledger_audit.h"
#include "store/postgres/postgres_database.h"

namespace {
// Compares a database's orders, balances and open services with what the test expects, and
// collects each mismatch as a line of text. ReadStart records the account's figures before the
// runs; LedgerFaults later opens the database again and passes one fault list through the checks
// of orders, charges and ledger. The charge check works on differences from those starting
// figures, so ReadStart has to come first. Amounts are integers in ten-thousandths, turned into
// decimals only for the messages: -450000 reads "-45.0000".
std::string Money(int64_t tenThousandths) {
  const uint64_t magnitude =
      tenThousandths < 0 ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%04llu", tenThousandths < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return text;
}

// A negative value prints as its 64-bit two's complement, so -1 reads 0xFFFFFFFFFFFFFFFF.
std::string Hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Each row of the query becomes a fault line.
void EachRow(Database& db, const std::string& sql,
             const std::function<std::string(Statement&)>& line, std::vector<std::string>& faults) {
  // The query must select only offending rows, since whatever it returns is reported; no rows
  // means no fault.
  Statement& s = db.Prepare(sql);
  while (s.Step()) faults.push_back(line(s));
  s.Reset();
}

// Looks at the orders from both sides: the table by itself for duplicates, unfinished rows and the
// total, then the orders the runs reported, each looked up in the table.
void CheckStoredOrders(Database& db, const LedgerExpectation& expected,
                       std::vector<std::string>& faults) {
  // The order number, the record and the blank id each name one order.
  const std::pair<const char*, bool> columns[] = {
      {"order_no", false}, {"record_handle", true}, {"blank_id", true}};
  // GROUP BY 1 groups by the selected column, so a value shared by three rows gives one fault with
  // the count 3. The flag selects hexadecimal for the handles and decimal for order numbers.
  for (const auto& [column, hex] : columns)
    EachRow(
        db,
        std::string("SELECT ") + column + ", count(*) FROM blanks GROUP BY 1 HAVING count(*) > 1",
        [column = column, hex = hex](Statement& s) {
          return std::string(column) + " " + (hex ? Hex(s.Int(0)) : std::to_string(s.Int(0))) +
                 " is in " + std::to_string(s.Int(1)) + " stored orders";
        },
        faults);
  // Every stored order is one the queue shows while it is open: none was left half made.
  EachRow(
      db, "SELECT record_handle, order_no FROM blanks WHERE created = 0",
      [](Statement& s) {
        return "record " + Hex(s.Int(0)) + " holds order " + std::to_string(s.Int(1)) +
               " that no queue shows";
      },
      faults);
  const size_t stored = size_t(db.QueryInt("SELECT count(*) FROM blanks"));
  // Both bounds are inclusive: with 3 and 5, the totals 3, 4 and 5 pass. The range leaves room for
  // killed runs.
  if (stored < expected.fewestOrders || stored > expected.mostOrders)
    faults.push_back(std::to_string(stored) + " stored orders, expected " +
                     (expected.fewestOrders == expected.mostOrders
                          ? std::to_string(expected.fewestOrders)
                          : std::to_string(expected.fewestOrders) + " to " +
                                std::to_string(expected.mostOrders)));

  // Counts how often the runs named an order number. Two runs reporting order 7 are a fault even
  // if the table holds it once.
  std::map<int32_t, int> reports;
  for (const StoredOrder& order : expected.reported) ++reports[order.orderNo];
  for (const auto& [orderNo, runs] : reports)
    if (runs > 1)
      faults.push_back("order " + std::to_string(orderNo) + " was stored by " +
                       std::to_string(runs) + " runs");
  // All three values must match in the same row, so an order stored under another record or blank
  // id counts as missing.
  Statement& find = db.Prepare(
      "SELECT count(*) FROM blanks WHERE record_handle = ?1 AND blank_id = ?2 AND order_no = ?3");
  for (const StoredOrder& order : expected.reported) {
    find.Bind(1, order.recordHandle).Bind(2, order.blankId).Bind(3, int64_t(order.orderNo));
    if (find.Step() && find.Int(0) != 1)
      faults.push_back("order " + std::to_string(order.orderNo) + " (record " +
                       Hex(order.recordHandle) + ", blank id " + Hex(order.blankId) +
                       ") that a run stored is not in the file");
    // The one statement serves every reported order, so it is reset before the next values are
    // bound.
    find.Reset();
  }
}

// The sum over no postings is null in SQL; coalesce makes it 0, so a ledger without revenue still
// gives a usable start.
int64_t Revenue(Database& db) {
  return db.QueryInt(
      "SELECT coalesce(sum(amount), 0) FROM postings WHERE account_id IN"
      " (SELECT id FROM accounts WHERE role = 'revenue')");
}

// Sums only the posted part of each usage record, the figure CheckCharges compares with the fall
// in the balance.
int64_t Charged(Database& db, int32_t account) {
  // What the usage records say the account paid: finished services and expired ones alike.
  return db.QueryInt("SELECT coalesce(sum(posted), 0) FROM usage_records WHERE account_id = " +
                     std::to_string(account));
}

int64_t Balance(Database& db, int32_t account) {
  return db.QueryInt("SELECT balance FROM accounts WHERE id = " + std::to_string(account));
}

// What the account spent since the start went to the revenue, as its services charged it.
void CheckCharges(Database& db, const LedgerExpectation& expected,
                  std::vector<std::string>& faults) {
  const std::string account = std::to_string(expected.account);
  const int64_t balance = Balance(db, expected.account);
  const int64_t held = db.QueryInt("SELECT held FROM accounts WHERE id = " + account);
  // Positive when the balance fell: from 5000000 to 4550000 is 450000 spent, and the revenue and
  // the usage records must each have grown by the same 450000.
  const int64_t spent = expected.startBalance - balance;
  const int64_t revenue = Revenue(db) - expected.startRevenue;
  const int64_t charged = Charged(db, expected.account) - expected.startCharged;
  // Skipped when other accounts pay too, because the revenue is a total over all of them.
  if (expected.soleAccount && revenue != spent)
    faults.push_back("account " + account + " spent " + Money(spent) + " but the revenue got " +
                     Money(revenue));
  if (charged != spent)
    faults.push_back("account " + account + " spent " + Money(spent) +
                     " but its services charged " + Money(charged));
  if (expected.charges && spent != *expected.charges)
    faults.push_back("account " + account + " spent " + Money(spent) + ", the runs' orders cost " +
                     Money(*expected.charges));
  // Held money counts as gone: a balance of 450000 with 500000 held is a fault, though the balance
  // itself is positive.
  if (balance < 0 || balance - held < 0)
    faults.push_back("debit account " + account + " overdrawn: balance " + Money(balance) +
                     ", held " + Money(held));
}

// The ledger's own promises, then what only finished runs promise: nothing left open or held.
void CheckLedger(Database& db, const LedgerExpectation& expected,
                 std::vector<std::string>& faults) {
  for (const std::string& fault : AuditLedger(db)) faults.push_back(fault);
  // A killed run can leave services open and money held, so the two checks below would report
  // faults that are expected there.
  if (expected.openServicesAllowed) return;
  EachRow(
      db, "SELECT id, state FROM services WHERE state IN ('created', 'started')",
      [](Statement& s) { return "service " + std::to_string(s.Int(0)) + " is left " + s.Text(1); },
      faults);
  // A pending transfer that holds nothing passes; only one still keeping money back is a fault.
  EachRow(
      db, "SELECT id, request_key, held FROM transfers WHERE state = 'pending' AND held > 0",
      [](Statement& s) {
        return "transfer " + std::to_string(s.Int(0)) + " (" + s.Text(1) + ") still holds " +
               Money(s.Int(2));
      },
      faults);
}
}  // namespace

// expected.account must be set before the call, since it selects whose balance and charges are
// read. Money moved between this call and the runs would count as spent by them.
void ReadStart(const std::string& path, LedgerExpectation& expected) {
  const std::shared_ptr<Database> db = Database::Open(path);
  expected.startBalance = Balance(*db, expected.account);
  expected.startRevenue = Revenue(*db);
  expected.startCharged = Charged(*db, expected.account);
}

std::vector<std::string> LedgerFaults(const std::string& path, const LedgerExpectation& expected) {
  std::vector<std::string> faults;
  try {
    const std::shared_ptr<Database> db = Database::Open(path);
    // A file's pages and indexes; a server keeps its own.
    if (!PostgresDatabase::IsUri(path)) {
      // SQLite answers with the single row "ok", or with a row for each problem it finds.
      Statement& check = db->Prepare("PRAGMA integrity_check");
      while (check.Step())
        if (check.Text(0) != "ok") faults.push_back("integrity check: " + check.Text(0));
      check.Reset();
    }
    CheckStoredOrders(*db, expected, faults);
    CheckCharges(*db, expected, faults);
    CheckLedger(*db, expected, faults);
  } catch (const DatabaseError& e) {
    // A database error becomes one more fault line, and those found before it are kept; the checks
    // after it do not run.
    faults.push_back(std::string("the file cannot be read: ") + e.what());
  }
  return faults;
}
