// The tariff engine's directories and what it reads of its services and ledger.
#include <algorithm>
#include <ctime>
#include <limits>
#include <map>

#include "engine_rows.h"
#include "sql_texts.h"
#include "tariff_engine.h"

namespace {
int64_t SystemClock() { return int64_t(std::time(nullptr)); }
}  // namespace
using namespace engine_rows;

// The database lives in memory, so nothing the engine records outlasts it.
TariffEngine::TariffEngine() : TariffEngine(Database::Open(":memory:")) {}

// FDb is taken from FDbHolder, so the class must declare FDbHolder first: members are initialised
// in the order of their declaration, whatever the order written here.
TariffEngine::TariffEngine(std::shared_ptr<Database> database)
    : FDbHolder(std::move(database)), FDb(FDbHolder.get()), FClock(SystemClock) {}

namespace {
// An empty text counts as an unknown name and throws, so a misspelt seed stops SeedWhenFresh
// instead of leaving a half-filled database.
void RunSeed(Database& db, std::string_view name) {
  const std::string_view sql = SeedSql(name);
  if (sql.empty()) throw DatabaseError("no seed named " + std::string(name));
  db.Exec(sql);
}
}  // namespace

// The check and every seed in one transaction that takes the write lock first: two programs
// opening a fresh file at once seed it once, and a seed that fails leaves nothing of itself.
bool TariffEngine::SeedWhenFresh(std::initializer_list<std::string_view> names) {
  return Db().Write([&] {
    // Only customers are counted: a database that holds just currencies or the system's own
    // accounts is still fresh.
    if (Db().QueryInt("SELECT count(*) FROM accounts WHERE role = 'customer'") != 0) return false;
    for (std::string_view name : names) RunSeed(Db(), name);
    return true;
  });
}

// ---- Directories ----

void TariffEngine::AddAccount(int32_t id, const Account& account) {
  // The insert leaves the balance out. PostBalance brings it in with a transfer, so that even an
  // opening balance has postings behind it.
  Db().Write([&] {
    const LastService& last = account.lastService;
    // An unknown last service is stored as a null kind, which is how FindAccount tells it from a
    // known one.
    Db().Prepare(
            "INSERT INTO accounts (id, currency_id, type, full_access, last_service_kind,"
            " last_service_time, last_payment, last_payment_currency) VALUES (?1, ?2, ?3, ?4, ?5,"
            " ?6, ?7, ?8)")
        .Bind(1, int64_t(id))
        .Bind(2, int64_t(account.currencyId))
        .Bind(3, int64_t(account.type))
        .Bind(4, int64_t(account.fullAccess))
        .Bind(5, last.known ? std::optional<int64_t>(last.kind) : std::nullopt)
        .Bind(6, last.time)
        .Bind(7, int64_t(last.amount))
        .Bind(8, int64_t(last.currencyId))
        .Run();
    // A phone listed twice for the account is stored once.
    for (const std::string& phone : account.phones)
      Db().Prepare(
              "INSERT INTO account_phones (account_id, phone) VALUES (?1, ?2) ON CONFLICT DO "
              "NOTHING")
          .Bind(1, int64_t(id))
          .Bind(2, phone)
          .Run();
    // With its opening balance, or not at all.
    if (account.balance != 0) PostBalance(id, account.balance);
  });
}

// The transaction makes one step of reading the old balance, numbering the transfer and adding it.
// Without it another writer could change the balance in between.
void TariffEngine::SetBalance(int32_t id, int64_t balance) {
  Db().Write([&] { PostBalance(id, balance); });
}

// Reaches the wanted balance by a transfer of the difference between the account and the funding
// account of its currency. From 300 to 500 funding pays the account 200; from 300 to 100 the
// account pays funding 200; from 300 to 300 nothing is written. The caller must have opened the
// write transaction.
void TariffEngine::PostBalance(int32_t id, int64_t balance) {
  const int64_t difference = AddMoney(balance, -Balance(id));
  if (difference != 0) {
    // Drawn inside the caller's transaction, which holds the write lock.
    const int64_t next = Db().QueryInt("SELECT coalesce(max(id), 0) + 1 FROM transfers");
    // SystemAccount makes the funding account when the currency has none yet, so this line may
    // write too.
    const int32_t funding = SystemAccount("funding", CurrencyOf(id));
    const int32_t from = difference > 0 ? funding : id;
    const int32_t to = difference > 0 ? id : funding;
    // The smallest 64-bit number has no positive counterpart, so negating it below would overflow.
    if (difference == std::numeric_limits<int64_t>::min())
      throw DatabaseError("an amount of money overflows");
    // The amount is always positive, as from and to carry the direction. Account 7 with next 12
    // gets the key "funding:7:12"; the number keeps a later change of the same account from
    // repeating an earlier key.
    AddTransfer({"funding:" + std::to_string(id) + ":" + std::to_string(next), "funding",
                 std::nullopt, from, to, difference > 0 ? difference : -difference, true});
  }
}

// An id already there gets the new name and keeps its row, and so its place in the list Currencies
// gives.
void TariffEngine::AddCurrency(const Entry& entry) {
  Db().Prepare(
          "INSERT INTO currencies (id, name) VALUES (?1, ?2)"
          " ON CONFLICT (id) DO UPDATE SET name = excluded.name")
      .Bind(1, int64_t(entry.id))
      .Bind(2, entry.name)
      .Run();
}

void TariffEngine::AddInputZone(const Entry& entry) {
  Db().Prepare(
          "INSERT INTO input_zones (id, name) VALUES (?1, ?2)"
          " ON CONFLICT (id) DO UPDATE SET name = excluded.name")
      .Bind(1, int64_t(entry.id))
      .Bind(2, entry.name)
      .Run();
}

// A phone has one input zone, the one set last. A phone never set here reads as -1 in
// InputZoneOfPhone.
void TariffEngine::SetPhoneInputZone(const std::string& phone, int32_t inputZone) {
  Db().Prepare(
          "INSERT INTO phone_input_zones (phone, input_zone) VALUES (?1, ?2)"
          " ON CONFLICT (phone) DO UPDATE SET input_zone = excluded.input_zone")
      .Bind(1, phone)
      .Bind(2, int64_t(inputZone))
      .Run();
}

// A rule is known by its input zone and prefix together; adding the pair again replaces its other
// three prefixes. The second prefix comes before the first in the columns, and AnalysisOf reads
// them back by position in that same order, so change both together.
void TariffEngine::AddAnalysis(const AnalysisRule& rule) {
  Db().Prepare(
          "INSERT INTO analysis (input_zone, prefix, second_prefix, first_prefix, third_prefix)"
          " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (input_zone, prefix) DO UPDATE SET"
          " second_prefix = excluded.second_prefix, first_prefix = excluded.first_prefix,"
          " third_prefix = excluded.third_prefix")
      .Bind(1, int64_t(rule.inputZone))
      .Bind(2, rule.prefix)
      .Bind(3, rule.second)
      .Bind(4, rule.first)
      .Bind(5, rule.third)
      .Run();
}

// The prefix is the key, so adding it again moves it to another zone. The zone id then leads
// PerMinute to the rate that SetRate keeps.
void TariffEngine::AddNumberZone(const NumberZone& zone) {
  Db().Prepare(
          "INSERT INTO number_zones (prefix, zone_id, name) VALUES (?1, ?2, ?3) ON CONFLICT "
          "(prefix)"
          " DO UPDATE SET zone_id = excluded.zone_id, name = excluded.name")
      .Bind(1, zone.prefix)
      .Bind(2, int64_t(zone.zoneId))
      .Bind(3, zone.name)
      .Run();
}

// A service copies its rate when it is created, so a new rate reaches only services created later,
// while TalkLimit and Cost use it at once. A zone without a rate counts as 0 a minute, for which
// TalkLimit sets no limit.
void TariffEngine::SetRate(int32_t zoneId, int64_t perMinute) {
  Db().Prepare(
          "INSERT INTO zone_rates (zone_id, per_minute) VALUES (?1, ?2)"
          " ON CONFLICT (zone_id) DO UPDATE SET per_minute = excluded.per_minute")
      .Bind(1, int64_t(zoneId))
      .Bind(2, perMinute)
      .Run();
}

// There is no conflict clause here, unlike in the setters around it: adding an item again does not
// update the earlier one.
void TariffEngine::AddOrderable(const Orderable& item) {
  Db().Prepare("INSERT INTO orderable_services (mark, code, flag_text) VALUES (?1, ?2, ?3)")
      .Bind(1, item.mark)
      .Bind(2, int64_t(item.code))
      .Bind(3, item.flagText)
      .Run();
}

// Unlike a rate, a price is not copied into the service. PriceOfClaim looks it up whenever it
// holds or charges, so a change also reaches services already open.
void TariffEngine::SetPrice(const std::string& mark, int64_t amount) {
  Db().Prepare(
          "INSERT INTO prices (mark, amount) VALUES (?1, ?2)"
          " ON CONFLICT (mark) DO UPDATE SET amount = excluded.amount")
      .Bind(1, mark)
      .Bind(2, amount)
      .Run();
}

// A text set under index -1 serves the bases that have none of their own for the code.
void TariffEngine::SetErrorText(int32_t dbIndex, int32_t code, const std::string& text) {
  Db().Prepare(
          "INSERT INTO error_texts (db_index, code, text) VALUES (?1, ?2, ?3)"
          " ON CONFLICT (db_index, code) DO UPDATE SET text = excluded.text")
      .Bind(1, int64_t(dbIndex))
      .Bind(2, int64_t(code))
      .Bind(3, text)
      .Run();
}

// AccountOfBlank goes through this row, so another phone can change who pays for the blank's next
// services. Services already created keep the account they were given.
void TariffEngine::SetSessionPhone(int64_t blankId, const std::string& phone) {
  Db().Prepare(
          "INSERT INTO session_phones (blank_id, phone) VALUES (?1, ?2)"
          " ON CONFLICT (blank_id) DO UPDATE SET phone = excluded.phone")
      .Bind(1, blankId)
      .Bind(2, phone)
      .Run();
}

// A setting without a row reads as 0, so a caller cannot tell it from one set to 0.
int64_t TariffEngine::Setting(const char* name) {
  Statement& s = Db().Prepare("SELECT value FROM settings WHERE name = ?1");
  s.Bind(1, std::string_view(name));
  const int64_t value = s.Step() ? s.Int(0) : 0;
  s.Reset();
  return value;
}

void TariffEngine::SetSetting(const char* name, int64_t value) {
  Db().Prepare(
          "INSERT INTO settings (name, value) VALUES (?1, ?2)"
          " ON CONFLICT (name) DO UPDATE SET value = excluded.value")
      .Bind(1, std::string_view(name))
      .Bind(2, value)
      .Run();
}

void TariffEngine::SetUpdatePeriod(int32_t seconds) { SetSetting("update_period", seconds); }
// The time runs from a service's last touch, which its creation, its start, an update that is not
// out of date and a finish left waiting for money each renew. ExpireReservations reads the setting
// on every run, so a change also applies to services already open.
void TariffEngine::SetReservationTimeout(int64_t seconds) {
  SetSetting("reservation_timeout", seconds);
}
int32_t TariffEngine::UpdatePeriod() { return int32_t(Setting("update_period")); }

// ---- Reading ----

std::optional<TariffEngine::Account> TariffEngine::FindAccount(int32_t id) {
  Statement& s = Db().Prepare(
      "SELECT currency_id, type, full_access, balance, last_service_kind, last_service_time,"
      " last_payment, last_payment_currency FROM accounts WHERE id = ?1");
  s.Bind(1, int64_t(id));
  // No Reset is needed on this path: the query has run out of rows. The paths that stop on a row
  // must call it.
  if (!s.Step()) return std::nullopt;
  Account account;
  account.currencyId = int32_t(s.Int(0));
  account.type = int32_t(s.Int(1));
  account.fullAccess = s.Int(2) != 0;
  // This is the whole balance, with the reservations of open services still in it; Held gives that
  // part.
  account.balance = s.Int(3);
  account.lastService.known = !s.IsNull(4);
  account.lastService.kind = int32_t(s.Int(4));
  account.lastService.time = s.Double(5);
  account.lastService.amount = s.Int(6);
  account.lastService.currencyId = int32_t(s.Int(7));
  s.Reset();
  Statement& phones = Db().Prepare("SELECT phone FROM account_phones WHERE account_id = ?1");
  // The query sets no order, so callers must not rely on which phone comes first.
  phones.Bind(1, int64_t(id));
  while (phones.Step()) account.phones.push_back(phones.Text(0));
  return account;
}

// An unknown account reads as 0 here and in Held. Use FindAccount where the difference matters.
int64_t TariffEngine::Balance(int32_t id) { return MoneyOf(id).value_or(Money{}).balance; }
int64_t TariffEngine::Held(int32_t id) { return MoneyOf(id).value_or(Money{}).held; }

// When several accounts list the phone, the one with the lowest id answers, so the choice is the
// same every time.
std::optional<int32_t> TariffEngine::AccountOfPhone(std::string_view phone) {
  // An empty phone names nobody, even if an account was stored with one.
  if (phone.empty()) return std::nullopt;
  Statement& s = Db().Prepare("SELECT min(account_id) FROM account_phones WHERE phone = ?1");
  s.Bind(1, phone);
  // min() gives one row even when nothing matches, with null in it, so it is OptionalInt and not
  // Step that finds there is no account.
  const std::optional<int32_t> id = s.Step() ? OptionalInt(s, 0) : std::nullopt;
  s.Reset();
  return id;
}

// Goes from the blank to its session phone and on to the lowest account id with that phone.
// Nothing is kept of the answer: it follows the directories as they are at each call.
std::optional<int32_t> TariffEngine::AccountOfBlank(int64_t blankId) {
  Statement& s = Db().Prepare(
      "SELECT min(p.account_id) FROM session_phones s JOIN account_phones p ON p.phone = s.phone"
      " WHERE s.blank_id = ?1");
  s.Bind(1, blankId);
  const std::optional<int32_t> id = s.Step() ? OptionalInt(s, 0) : std::nullopt;
  s.Reset();
  return id;
}

std::optional<std::string> TariffEngine::SessionPhone(int64_t blankId) {
  Statement& s = Db().Prepare("SELECT phone FROM session_phones WHERE blank_id = ?1");
  s.Bind(1, blankId);
  if (!s.Step()) return std::nullopt;
  // The text is copied out before Reset, which ends the row it is read from.
  std::string phone = s.Text(0);
  s.Reset();
  return phone;
}

// Answers -1 for a phone without a zone, and OpenSession passes that on to its caller.
int32_t TariffEngine::InputZoneOfPhone(std::string_view phone) {
  Statement& s = Db().Prepare("SELECT input_zone FROM phone_input_zones WHERE phone = ?1");
  s.Bind(1, phone);
  const int32_t zone = s.Step() ? int32_t(s.Int(0)) : -1;
  s.Reset();
  return zone;
}

// The longest matching prefix of the input zone wins: with rules for 5 and 512, the number 51234
// takes 512 and 53000 takes 5. A rule with an empty prefix matches every number and so serves as
// the zone's fallback.
std::optional<TariffEngine::AnalysisRule> TariffEngine::AnalysisOf(int32_t inputZone,
                                                                   std::string_view number) {
  Statement& s = Db().Prepare(
      "SELECT prefix, second_prefix, first_prefix, third_prefix FROM analysis"
      " WHERE input_zone = ?1 AND substr(?2, 1, length(prefix)) = prefix"
      " ORDER BY length(prefix) DESC, rowid LIMIT 1");
  s.Bind(1, int64_t(inputZone)).Bind(2, number);
  if (!s.Step()) return std::nullopt;
  // Filled by position, so the columns selected must keep the order of the rule's fields.
  AnalysisRule rule{inputZone, s.Text(0), s.Text(1), s.Text(2), s.Text(3)};
  s.Reset();
  return rule;
}

// Takes the longest prefix the text starts with, as AnalysisOf does, but over all input zones.
// PerMinute prices a call by this zone, and a text that matches no prefix costs 0 a minute.
std::optional<TariffEngine::NumberZone> TariffEngine::ZoneOf(std::string_view text) {
  Statement& s = Db().Prepare(
      "SELECT prefix, zone_id, name FROM number_zones"
      " WHERE substr(?1, 1, length(prefix)) = prefix ORDER BY length(prefix) DESC LIMIT 1");
  s.Bind(1, text);
  if (!s.Step()) return std::nullopt;
  NumberZone zone{s.Text(0), int32_t(s.Int(1)), s.Text(2)};
  s.Reset();
  return zone;
}

std::vector<TariffEngine::Entry> TariffEngine::Currencies() {
  std::vector<Entry> entries;
  Statement& s = Db().Prepare("SELECT id, name FROM currencies ORDER BY rowid");
  while (s.Step()) entries.push_back({int32_t(s.Int(0)), s.Text(1)});
  return entries;
}

std::vector<TariffEngine::Entry> TariffEngine::InputZones() {
  std::vector<Entry> entries;
  Statement& s = Db().Prepare("SELECT id, name FROM input_zones ORDER BY rowid");
  while (s.Step()) entries.push_back({int32_t(s.Int(0)), s.Text(1)});
  return entries;
}

std::vector<TariffEngine::Orderable> TariffEngine::OrderableServices() {
  std::vector<Orderable> items;
  Statement& s =
      Db().Prepare("SELECT mark, code, flag_text FROM orderable_services ORDER BY rowid");
  while (s.Step()) items.push_back({s.Text(0), uint16_t(s.Int(1)), s.Text(2)});
  return items;
}

// The base's own text, else the one every base shares (-1): each a lookup by the key, where
// one query over both had to sort them.
std::optional<std::string> TariffEngine::ErrorText(int32_t dbIndex, int32_t code) {
  Statement& s = Db().Prepare("SELECT text FROM error_texts WHERE db_index = ?1 AND code = ?2");
  // The order of the two indexes is what lets a base's own text win over the shared one.
  for (const int64_t index : {int64_t(dbIndex), int64_t(-1)}) {
    s.Bind(1, index).Bind(2, int64_t(code));
    if (s.Step()) {
      std::string text = s.Text(0);
      s.Reset();
      return text;
    }
    // A statement that has been stepped takes no new values until it is reset, and the second
    // round binds again.
    s.Reset();
  }
  return std::nullopt;
}

// Adds up the prices of the marks found in the notes, counting a mark each time MarksOf returns
// it; a mark without a price adds nothing. If it gives A, A and B, and only A has a price, 300,
// the sum is 600.
int64_t TariffEngine::PriceOf(std::string_view notes) {
  int64_t sum = 0;
  Statement& s = Db().Prepare("SELECT amount FROM prices WHERE mark = ?1");
  for (const std::string& mark : MarksOf(notes)) {
    s.Bind(1, mark);
    if (s.Step()) sum = AddMoney(sum, s.Int(0));
    s.Reset();
  }
  return sum;
}

namespace {
// ReadServices takes these columns by position, so the two must change together. The left join
// keeps a service that has no transfer, with 0 held. The condition on purpose leaves out the
// receivable transfer an expired service may also have, which would give that service a second
// row. The id and state need their prefix because transfers has columns of the same names.
constexpr char kServiceColumns[] =
    "SELECT s.id, blank_id, account_id, side, kind, channel, phone, call_text, start_time,"
    " s.state, notes, last_duration, last_final, finish_reason, charged, coalesce(t.held, 0),"
    " starts, updates, finishes FROM services s"
    " LEFT JOIN transfers t ON t.service_id = s.id AND t.purpose = 'service'";
}  // namespace

// Runs the statement to its end, so the caller must have bound its values first.
std::map<int32_t, TariffEngine::Service> TariffEngine::ReadServices(Statement& s) {
  std::map<int32_t, Service> services;
  while (s.Step()) {
    Service& service = services[int32_t(s.Int(0))];
    service.blankId = s.Int(1);
    service.accountId = OptionalInt(s, 2);
    service.side = int32_t(s.Int(3));
    service.kind = int32_t(s.Int(4));
    service.channel = int32_t(s.Int(5));
    service.phone = s.Text(6);
    service.callText = s.Text(7);
    service.startTime = s.Double(8);
    service.state = StateOf(s.Text(9));
    service.notes = s.Text(10);
    service.lastDuration = int32_t(s.Int(11));
    service.lastFinal = s.Int(12) != 0;
    service.finishReason = int32_t(s.Int(13));
    service.charged = s.Int(14);
    // What the service's transfer still reserves; ResolveTransfer sets it to 0 when the service
    // ends.
    service.pending = s.Int(15);
    service.starts = int(s.Int(16));
    service.updates = int(s.Int(17));
    service.finishes = int(s.Int(18));
  }
  return services;
}

std::map<int32_t, TariffEngine::Service> TariffEngine::Services() {
  return ReadServices(Db().Prepare(std::string(kServiceColumns) + " ORDER BY s.id"));
}

// Returns the blank's services in every state and from all of its order sessions, where ClaimOf
// looks at one session only.
std::map<int32_t, TariffEngine::Service> TariffEngine::ServicesOfBlank(int64_t blankId) {
  Statement& s =
      Db().Prepare(std::string(kServiceColumns) + " WHERE s.blank_id = ?1 ORDER BY s.id");
  s.Bind(1, blankId);
  return ReadServices(s);
}

namespace {
// ReadUsage fills a UsageRecord from these columns by position. The prefix is needed because
// UsageRecordsOfBlank joins services, which has an account and notes of its own.
constexpr char kUsageColumns[] =
    "SELECT u.service_id, u.account_id, u.seconds, u.notes, u.amount, u.posted, u.receivable,"
    " u.outcome FROM usage_records u";

std::vector<TariffEngine::UsageRecord> ReadUsage(Statement& s) {
  std::vector<TariffEngine::UsageRecord> records;
  while (s.Step())
    records.push_back({int32_t(s.Int(0)), OptionalInt(s, 1), int32_t(s.Int(2)), s.Text(3), s.Int(4),
                       s.Int(5), s.Int(6), s.Text(7)});
  return records;
}
}  // namespace

std::vector<TariffEngine::UsageRecord> TariffEngine::UsageRecords() {
  return ReadUsage(Db().Prepare(std::string(kUsageColumns) + " ORDER BY u.service_id"));
}

// A usage record does not name its blank, so the blank is found through the record's service.
std::vector<TariffEngine::UsageRecord> TariffEngine::UsageRecordsOfBlank(int64_t blankId) {
  Statement& s = Db().Prepare(std::string(kUsageColumns) +
                              " JOIN services s ON s.id = u.service_id WHERE s.blank_id = ?1"
                              " ORDER BY u.service_id");
  s.Bind(1, blankId);
  return ReadUsage(s);
}

std::optional<TariffEngine::Service> TariffEngine::FindService(int32_t id) {
  Statement& s = Db().Prepare(std::string(kServiceColumns) + " WHERE s.id = ?1");
  s.Bind(1, int64_t(id));
  // The id picks at most one service, so the map holds that one or nothing.
  std::map<int32_t, Service> found = ReadServices(s);
  if (found.empty()) return std::nullopt;
  return found.begin()->second;
}

// The counter goes up with each finish request for the service, repeated or refused ones included.
// This therefore lists services never asked to finish (0) and those asked again (2 or more). A
// count of 1 does not prove the service ended: its finish may be waiting for money.
std::vector<int32_t> TariffEngine::NotFinishedOnce() {
  return Ids(Db().Prepare("SELECT id FROM services WHERE finishes <> 1 ORDER BY id"));
}

// Leaves out the system's accounts, such as funding, revenue and receivable, which SystemAccount
// makes with ids below zero.
std::vector<int32_t> TariffEngine::AccountIds() {
  return Ids(Db().Prepare("SELECT id FROM accounts WHERE role = 'customer' ORDER BY id"));
}

// A service whose finish waits for money is still among these, as it keeps its state until it is
// paid or expires.
std::vector<int32_t> TariffEngine::OpenServices() {
  // Through the index of open services, sorted here (see ExpireReservations).
  std::vector<int32_t> open =
      Ids(Db().Prepare("SELECT id FROM services WHERE state IN ('created', 'started')"));
  std::sort(open.begin(), open.end());
  return open;
}

// These were closed and charged by ExpireReservations because nothing touched them in time; a
// finish that comes later is refused.
std::vector<int32_t> TariffEngine::ExpiredServices() {
  return Ids(Db().Prepare("SELECT id FROM services WHERE state = 'expired' ORDER BY id"));
}

// Counts the starts, updates and finishes that named a service that does not exist. Each delivery
// adds a row, so a repeated request counts again.
int TariffEngine::StrayServiceRequests() {
  return int(Db().QueryInt("SELECT count(*) FROM stray_requests"));
}

std::vector<TariffEngine::Posting> TariffEngine::Postings() {
  std::vector<Posting> postings;
  Statement& s = Db().Prepare("SELECT transfer_id, account_id, amount FROM postings ORDER BY id");
  while (s.Step()) postings.push_back({s.Int(0), int32_t(s.Int(1)), s.Int(2)});
  return postings;
}

// Adds up every posting, so it takes longer as the history grows. The sum over no rows is null,
// which coalesce turns into 0.
int64_t TariffEngine::PostingsSum() {
  return Db().QueryInt("SELECT coalesce(sum(amount), 0) FROM postings");
}

// Reads the totals kept in posting_sums instead of the postings, so a difference from PostingsSum
// means the kept totals are out of step.
int64_t TariffEngine::PostingsSumAsKept() {
  return Db().QueryInt("SELECT coalesce(sum(total), 0) FROM posting_sums");
}
