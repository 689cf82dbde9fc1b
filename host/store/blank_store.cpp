// The blank store's rows, and what a stored text says of its order.
#include "blank_store.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "support/date_time.h"
#include "support/name_value_text.h"

namespace {
constexpr int32_t kInService = 2;  // the status of a text that names none

// An integer value of the text, or def when it has none or it is not a whole number the
// module's 32 bits hold.
int64_t IntValue(const NameValueText& text, std::string_view name, int64_t def) {
  // A name the text lacks and a name with an empty value are treated alike: both give def.
  const std::string* value = text.Find(name);
  if (!value || value->empty()) return def;
  char* end = nullptr;
  const long long parsed = std::strtoll(value->c_str(), &end, 10);
  // The whole value must be consumed: "12x" stops at the x and gives def. A number too long for
  // strtoll comes back as the limit of long long, which the range test then turns down, so errno
  // needs no look.
  if (*end != '\0' || parsed < std::numeric_limits<int32_t>::min() ||
      parsed > std::numeric_limits<int32_t>::max())
    return def;
  return int64_t(parsed);
}

// A 14-digit stamp YYYYMMDDHHNNSS of the text, or def.
double StampValue(const NameValueText& text, std::string_view name, double def) {
  const std::string* value = text.Find(name);
  // Length and digits are settled first, so that atoi below meets neither a sign nor a blank and
  // each substr stays inside the text.
  if (!value || value->size() != 14 || value->find_first_not_of("0123456789") != std::string::npos)
    return def;
  // "20240131093000" splits into 2024, 1, 31, 9, 30 and 0. Digits alone do not make a date: a
  // stamp that TryEncodeDateTime refuses gives def as well.
  auto part = [&value](size_t at, size_t n) { return std::atoi(value->substr(at, n).c_str()); };
  TDateTime time = 0;
  return TryEncodeDateTime(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), part(12, 2),
                           0, time)
             ? time
             : def;
}

// Reads the current row by position, so the numbers here and the column order of kColumns must
// change together.
BlankStore::Blank ReadRow(const Statement& s) {
  BlankStore::Blank blank;
  blank.recordHandle = s.Int(0);
  blank.blankId = s.Int(1);
  blank.paymentType = int32_t(s.Int(2));
  blank.storedText = s.Text(3);
  blank.orderNo = int32_t(s.Int(4));
  blank.orderTime = s.Double(5);
  blank.status = int32_t(s.Int(6));
  blank.saves = int(s.Int(7));
  blank.created = s.Int(8) != 0;
  // The join leaves these columns NULL when nobody has claimed the record; the blank then keeps an
  // empty claimant name and an expiry of 0. An expired claim is still filled in, so a reader
  // compares claimedUntil with its own clock.
  if (!s.IsNull(9)) {
    blank.claimedBy = {s.Text(9), s.Text(11)};
    blank.claimedUntil = s.Int(10);
  }
  return blank;
}

// Callers append their own WHERE or ORDER BY. The LEFT JOIN keeps blanks without a claim in the
// result; an inner join would drop them.
constexpr char kColumns[] =
    "SELECT b.record_handle, b.blank_id, b.payment_type, b.stored_text, b.order_no,"
    " b.order_time, b.status, b.saves, b.created, c.workstation, c.expires_at, c.instance"
    " FROM blanks b"
    " LEFT JOIN order_claims c ON c.record_handle = b.record_handle";
}  // namespace

BlankStore::DrawnOrder BlankStore::DrawOrder(int32_t firstOrderNo, int64_t firstRecord,
                                             int64_t databaseIndex) {
  // Write may run this work again after a busy or lost transaction, so the counters are read
  // inside it and each run starts from their current values.
  return Db().Write([&] {
    // Above every number drawn and every one a stored order holds (a scenario may name its own).
    const int64_t orderNo = std::max(
        {Db().QueryInt("SELECT next_order_no FROM order_draws"),
         Db().QueryInt("SELECT max(order_no) + 1 FROM blanks", 0), int64_t(firstOrderNo)});
    // The sum is made in 64 bits and tested before the cast: 2147483647 can still be drawn,
    // 2147483648 is refused. The throw rolls back, leaving the counters as they were.
    if (orderNo > std::numeric_limits<int32_t>::max())
      throw DatabaseError("no order number is left after " + std::to_string(orderNo - 1));
    const int64_t record =
        std::max({Db().QueryInt("SELECT next_record FROM order_draws"),
                  Db().QueryInt("SELECT max(record_handle) + 1 FROM blanks", 0), firstRecord});
    if (record > std::numeric_limits<uint32_t>::max())
      throw DatabaseError("no record handle is left after " + std::to_string(record - 1));
    // With a counter of 10, a highest stored number of 14 and a firstOrderNo of 1, the draw is 15
    // and the counter becomes 16.
    Db().Prepare("UPDATE order_draws SET next_order_no = ?1, next_record = ?2")
        .Bind(1, orderNo + 1)
        .Bind(2, record + 1)
        .Run();
    // Index 3 and order number 15 give 3 * 4294967296 + 15 = 12884901903. The number fills the low
    // 32 bits only, so equal numbers under different indexes make different blank ids.
    return DrawnOrder{record, int32_t(orderNo), (databaseIndex << 32) | uint32_t(orderNo)};
  });
}

void BlankStore::Created(int64_t recordHandle, int64_t blankId, int32_t paymentType,
                         const std::string& storedText, int32_t orderNo, double orderTime) {
  // Parsed before the transaction, since it depends on nothing in the database and a repeated run
  // can use it again.
  const NameValueText text(storedText);
  Db().Write([&] {
    const std::optional<Blank> kept = Find(recordHandle);
    if (kept && kept->created) {
      // Returning quietly makes the call repeatable, also when Write runs it again after a commit
      // that was kept but never answered. The stored text of the first creation stays, whatever
      // text came this time.
      if (kept->blankId == blankId) return;
      throw DatabaseError("record " + std::to_string(recordHandle) + " holds order " +
                          std::to_string(kept->orderNo) + " of another blank; it is kept");
    }
    // A drawn record keeps its number and time unless the text names them.
    const int64_t number = IntValue(text, "1", kept ? kept->orderNo : orderNo);
    // A kept time of 0 counts as none, and the caller's time takes its place.
    const double time = kept && kept->orderTime != 0 ? kept->orderTime : orderTime;
    // Both statements number their parameters alike, so one chain of binds serves either. The
    // UPDATE touches only a record not yet created and leaves its saves count alone.
    Statement& write =
        kept ? Db().Prepare(
                   "UPDATE blanks SET blank_id = ?2, payment_type = ?3, stored_text = ?4,"
                   " order_no = ?5, order_time = ?6, status = ?7, created = 1"
                   " WHERE record_handle = ?1 AND created = 0")
             : Db().Prepare(
                   "INSERT INTO blanks (record_handle, blank_id, payment_type, stored_text,"
                   " order_no, order_time, status, saves, created) VALUES (?1, ?2, ?3, ?4, ?5,"
                   " ?6, ?7, 0, 1)");
    write.Bind(1, recordHandle)
        .Bind(2, blankId)
        .Bind(3, int64_t(paymentType))
        .Bind(4, storedText)
        .Bind(5, number)
        .Bind(6, StampValue(text, "2", time))
        .Bind(7, IntValue(text, "99.-1", kInService))
        .Run();
  });
}

bool BlankStore::Saved(int64_t recordHandle, int64_t blankId, const std::string& storedText) {
  const NameValueText text(storedText);
  return Db().Write([&] {
    const std::optional<Blank> before = Find(recordHandle);
    // Nothing is written for an unknown record, one drawn but not created, or one holding another
    // blank.
    if (!before || !before->created || before->blankId != blankId) return false;
    // A text without a number or a valid time keeps those of the row before. The status is not
    // carried over: a row at 5 saved with a text that names no status goes to kInService.
    Db().Prepare(
            "UPDATE blanks SET stored_text = ?2, order_no = ?3, order_time = ?4, status = ?5,"
            " saves = saves + 1 WHERE record_handle = ?1")
        .Bind(1, recordHandle)
        .Bind(2, storedText)
        .Bind(3, IntValue(text, "1", before->orderNo))
        .Bind(4, StampValue(text, "2", before->orderTime))
        .Bind(5, IntValue(text, "99.-1", kInService))
        .Run();
    return true;
  });
}

std::optional<BlankStore::Blank> BlankStore::Find(int64_t recordHandle) {
  Statement& s = Db().Prepare(std::string(kColumns) + " WHERE b.record_handle = ?1");
  s.Bind(1, recordHandle);
  if (!s.Step()) return std::nullopt;
  Blank blank = ReadRow(s);
  // The statement is kept for the next call, so it is rewound here rather than left standing on
  // its row; the blank already holds its own copies.
  s.Reset();
  return blank;
}

std::vector<BlankStore::Blank> BlankStore::All() {
  std::vector<Blank> blanks;
  Statement& s = Db().Prepare(std::string(kColumns) + " ORDER BY b.record_handle");
  while (s.Step()) blanks.push_back(ReadRow(s));
  return blanks;
}

std::vector<BlankStore::Blank> BlankStore::OpenOrders(int32_t paymentType) {
  std::vector<Blank> blanks;
  // The condition of the index blanks_open, so that the query reads through it.
  Statement& s = Db().Prepare(std::string(kColumns) +
                              " WHERE b.payment_type = ?1 AND b.status NOT IN (5, 6)"
                              " AND b.created = 1 ORDER BY b.record_handle");
  // The statuses stand in the SQL as literals because the planner matches a partial index by its
  // condition; changing them here means changing the index too.
  s.Bind(1, int64_t(paymentType));
  while (s.Step()) blanks.push_back(ReadRow(s));
  return blanks;
}

bool BlankStore::Claim(int64_t recordHandle, const Claimant& claimant, int64_t nowSeconds,
                       int64_t leaseSeconds) {
  // An empty name is how a Blank says that nobody claimed it, so such a claim would read as none.
  if (claimant.name.empty()) throw DatabaseError("a claim names its workstation");
  return Db().Write([&] {
    // The upsert takes a free record, and rewrites a claim only when it is the claimant's
    // own or has expired: the database decides under the row's lock, so two claimants racing
    // for the record cannot both see it free. A row comes back only when the claim now names
    // this claimant.
    Statement& s = Db().Prepare(
        "INSERT INTO order_claims (record_handle, workstation, instance, expires_at)"
        " SELECT record_handle, CAST(?2 AS TEXT), CAST(?5 AS TEXT), CAST(?4 AS BIGINT)"
        " FROM blanks WHERE record_handle = ?1"
        " ON CONFLICT (record_handle) DO UPDATE SET workstation = excluded.workstation,"
        " instance = excluded.instance, expires_at = excluded.expires_at"
        " WHERE (order_claims.workstation = excluded.workstation"
        " AND order_claims.instance = excluded.instance) OR order_claims.expires_at <= ?3"
        " RETURNING workstation, instance");
    // At 1000 with a lease of 300 the claim expires at 1300: another claimant is turned away at
    // 1299 and takes it at 1300. The claimant's own renewal counts from now, not from the old
    // expiry.
    s.Bind(1, recordHandle)
        .Bind(2, claimant.name)
        .Bind(3, nowSeconds)
        .Bind(4, nowSeconds + leaseSeconds)
        .Bind(5, claimant.instance);
    // No row comes back when blanks lacks the record or another's claim still runs; the columns
    // are then not read.
    const bool held = s.Step() && s.Text(0) == claimant.name && s.Text(1) == claimant.instance;
    s.Reset();
    return held;
  });
}

bool BlankStore::Release(int64_t recordHandle, const Claimant& claimant) {
  return Db().Write([&] {
    // Name and instance must both match, and the expiry is not asked: a claim that ran out but was
    // not taken over is still deleted and gives true.
    return Db().Prepare(
                   "DELETE FROM order_claims WHERE record_handle = ?1 AND workstation = ?2"
                   " AND instance = ?3")
               .Bind(1, recordHandle)
               .Bind(2, claimant.name)
               .Bind(3, claimant.instance)
               .Run() > 0;
  });
}

std::optional<BlankStore::Claimed> BlankStore::ClaimOf(int64_t recordHandle) {
  Statement& s = Db().Prepare(
      "SELECT workstation, instance, expires_at FROM order_claims WHERE record_handle = ?1");
  s.Bind(1, recordHandle);
  if (!s.Step()) return std::nullopt;
  // The expiry is returned untested, as this method has no clock of its own to judge it by.
  Claimed claim{{s.Text(0), s.Text(1)}, s.Int(2)};
  s.Reset();
  return claim;
}
