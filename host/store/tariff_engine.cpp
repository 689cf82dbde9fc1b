// The tariff engine's ledger: services, their transfers and postings, and the module's
// requests that move them. Every request runs in one transaction.
#include "tariff_engine.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "engine_rows.h"

namespace {
constexpr int32_t kNoLimit = 2147483647;
constexpr int64_t kUnit = 10000;
constexpr int32_t kAbnormalReason = 501;

// The request text of a creation, start and finish: one of each per service.
constexpr std::string_view kOnce = "";

std::string TransferKey(int32_t serviceId) { return "service:" + std::to_string(serviceId); }

// The module's service a creation names: at most one service of a blank's side starts in a
// second, so the same creation delivered again (or replayed after a crash) names it again.
std::string ModuleService(const TariffEngine::ServiceRequest& r) {
  return std::to_string(r.blankId) + ":" + std::to_string(r.side) + ":" +
         std::to_string(std::bit_cast<int64_t>(r.startTime));
}

// An update told apart from the service's other updates.
std::string UpdateKey(double requestTime, int32_t duration, bool final) {
  return std::to_string(std::bit_cast<int64_t>(requestTime)) + ":" + std::to_string(duration) +
         ":" + (final ? "1" : "0");
}
}  // namespace
using namespace engine_rows;

struct TariffEngine::Row {
  int32_t id = 0;
  int64_t blankId = 0;
  std::optional<int32_t> accountId;
  ServiceState state = ServiceState::Created;
  std::string notes;
  int32_t lastDuration = -1;
  bool lastFinal = false;
  double lastRequestTime = 0;
  int64_t perMinute = 0;
  int64_t held = 0;
  int32_t kind = 0;
  int32_t side = 0;
  std::string orderSession;
  OrderClaim claim;  // as its latest request left it
  std::optional<Money> account;  // of accountId, as the request found it
};

// ---- The ledger ----

int64_t TariffEngine::AddTransfer(const NewTransfer& t) {
  Statement& insert =
      Db().Prepare(
              "INSERT INTO transfers (request_key, purpose, service_id, currency_id, debit_account,"
              " credit_account, posted, state, created_at, resolved_at) VALUES (?1, ?2, ?3,"
              " (SELECT currency_id FROM accounts WHERE id = ?4), ?4, ?5, ?6, ?7, ?8, ?9) "
              "RETURNING id")
          .Bind(1, t.key)
          .Bind(2, std::string_view(t.purpose))
          .Bind(3, t.serviceId ? std::optional<int64_t>(*t.serviceId) : std::nullopt)
          .Bind(4, int64_t(t.from))
          .Bind(5, int64_t(t.to))
          .Bind(6, t.posted)
          .Bind(7, std::string_view(t.posted != 0 || t.resolved ? "posted" : "pending"))
          .Bind(8, Now())
          .Bind(9, t.posted != 0 || t.resolved ? std::optional<int64_t>(Now()) : std::nullopt);
  // A posted transfer made its two postings itself.
  return ReturnedId(insert);
}

int32_t TariffEngine::SystemAccount(const char* role, int32_t currencyId) {
  // The condition of the index of the system's accounts, so that the query reads through it.
  Statement& s = Db().Prepare(
      "SELECT id FROM accounts WHERE role = ?1 AND role <> 'customer' AND currency_id = ?2");
  s.Bind(1, std::string_view(role)).Bind(2, int64_t(currencyId));
  std::optional<int32_t> id = s.Step() ? OptionalInt(s, 0) : std::nullopt;
  s.Reset();
  if (id) return *id;
  // The system's accounts have the ids below zero, drawn inside the caller's transaction.
  const int64_t next = Db().QueryInt("SELECT min(id) - 1 FROM accounts WHERE id < 0", -1);
  Db().Prepare("INSERT INTO accounts (id, role, currency_id, type) VALUES (?1, ?2, ?3, 2)")
      .Bind(1, next)
      .Bind(2, std::string_view(role))
      .Bind(3, int64_t(currencyId))
      .Run();
  return int32_t(next);
}

int32_t TariffEngine::CurrencyOf(int32_t accountId) {
  Statement& s = Db().Prepare("SELECT currency_id FROM accounts WHERE id = ?1");
  s.Bind(1, int64_t(accountId));
  const int32_t currency = s.Step() ? int32_t(s.Int(0)) : 0;
  s.Reset();
  return currency;
}

void TariffEngine::ResolveTransfer(int32_t serviceId, const char* state, int64_t posted) {
  const int changed = Db().Prepare(
                              "UPDATE transfers SET state = ?2, held = 0, posted = ?3,"
                              " resolved_at = ?4 WHERE service_id = ?1 AND purpose = 'service'"
                              " AND state = 'pending'")
                          .Bind(1, int64_t(serviceId))
                          .Bind(2, std::string_view(state))
                          .Bind(3, posted)
                          .Bind(4, Now())
                          .Run();
  if (changed != 1)
    throw DatabaseError("the transfer of service " + std::to_string(serviceId) + " is not pending");
}

std::optional<TariffEngine::Row> TariffEngine::LoadService(int32_t id) {
  Statement& s = Db().Prepare(
      "SELECT blank_id, account_id, s.state, notes, last_duration, last_final,"
      " last_request_time, per_minute, coalesce(t.held, 0), kind, a.type, a.balance, a.held,"
      " side, order_session, claim_notes, claim_talk"
      " FROM services s LEFT JOIN transfers t ON t.service_id = s.id AND t.purpose = 'service'"
      " LEFT JOIN accounts a ON a.id = s.account_id WHERE s.id = ?1");
  s.Bind(1, int64_t(id));
  if (!s.Step()) return std::nullopt;
  Row row;
  row.id = id;
  row.blankId = s.Int(0);
  row.accountId = OptionalInt(s, 1);
  row.state = StateOf(s.Text(2));
  row.notes = s.Text(3);
  row.lastDuration = int32_t(s.Int(4));
  row.lastFinal = s.Int(5) != 0;
  row.lastRequestTime = s.Double(6);
  row.perMinute = s.Int(7);
  row.held = s.Int(8);
  row.kind = int32_t(s.Int(9));
  if (!s.IsNull(10)) row.account = Money{int32_t(s.Int(10)), s.Int(11), s.Int(12)};
  row.side = int32_t(s.Int(13));
  row.orderSession = s.Text(14);
  row.claim = OrderClaim::Of(s.Text(15), s.Int(16));
  s.Reset();
  return row;
}

void TariffEngine::CountRequest(int32_t id, const char* counter) {
  Db().Prepare(std::string("UPDATE services SET ") + counter + " = " + counter +
               " + 1 WHERE id = ?1")
      .Bind(1, int64_t(id))
      .Run();
}

std::optional<TariffEngine::Outcome> TariffEngine::AnswerGiven(int32_t serviceId, int32_t code,
                                                               std::string_view request) {
  Statement& s = Db().Prepare(
      "SELECT error, balance FROM request_answers WHERE service_id = ?1 AND code = ?2"
      " AND request = ?3");
  s.Bind(1, int64_t(serviceId)).Bind(2, int64_t(code)).Bind(3, request);
  if (!s.Step()) return std::nullopt;
  const Outcome outcome{int32_t(s.Int(0)), int32_t(s.Int(1)), serviceId};
  s.Reset();
  return outcome;
}

void TariffEngine::RememberAnswer(int32_t serviceId, int32_t code, std::string_view request,
                                  const Outcome& outcome) {
  Db().Prepare(
          "INSERT INTO request_answers (service_id, code, request, error, balance)"
          " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING")
      .Bind(1, int64_t(serviceId))
      .Bind(2, int64_t(code))
      .Bind(3, request)
      .Bind(4, int64_t(outcome.error))
      .Bind(5, int64_t(outcome.balance))
      .Run();
}

void TariffEngine::Stray(int32_t code, int32_t id) {
  Db().Prepare("INSERT INTO stray_requests (code, service_id) VALUES (?1, ?2)")
      .Bind(1, int64_t(code))
      .Bind(2, int64_t(id))
      .Run();
}

int64_t TariffEngine::PerMinute(std::string_view phone) {
  const std::optional<NumberZone> zone = ZoneOf(phone);
  if (!zone) return 0;
  Statement& s = Db().Prepare("SELECT per_minute FROM zone_rates WHERE zone_id = ?1");
  s.Bind(1, int64_t(zone->zoneId));
  const int64_t rate = s.Step() ? s.Int(0) : 0;
  s.Reset();
  return rate;
}

namespace {
// The talk's started minutes.
int64_t MinutesOf(int32_t duration) { return (int64_t(std::max(duration, 0)) + 59) / 60; }
}  // namespace

// ---- What an order is charged ----

void TariffEngine::BeginOrderSession(int64_t blankId) {
  if (FSessionPrefix.empty()) {
    std::random_device random;
    char name[24];
    std::snprintf(name, sizeof name, "%08x%08x", random(), random());
    FSessionPrefix = name;
  }
  FOrderSessions[blankId] = FSessionPrefix + ":" + std::to_string(++FSessionCount);
}

std::string TariffEngine::OrderSession(int64_t blankId) {
  if (!FOrderSessions.count(blankId)) BeginOrderSession(blankId);
  return FOrderSessions[blankId];
}

OrderClaim TariffEngine::ClaimOf(const Row& service, std::string_view notes, int32_t duration) {
  const int64_t talk =
      service.perMinute == 0 ? 0 : TimesMoney(service.perMinute, MinutesOf(duration));
  OrderClaim claim = OrderClaim::Of(notes, talk);
  // What the blank's finished services of the same side charged, the module no longer reports.
  Statement& s = Db().Prepare(
      "SELECT notes, per_minute, last_duration FROM services WHERE blank_id = ?1"
      " AND order_session = ?2 AND side = ?3 AND id <> ?4 AND state = 'finished'"
      " AND finish_reason < ?5 ORDER BY id");
  s.Bind(1, service.blankId)
      .Bind(2, service.orderSession)
      .Bind(3, int64_t(service.side))
      .Bind(4, int64_t(service.id))
      .Bind(5, int64_t(kAbnormalReason));
  while (s.Step())
    claim.Add(OrderClaim::Of(s.Text(0), TimesMoney(s.Int(1), MinutesOf(int32_t(s.Int(2))))));
  return claim;
}

void TariffEngine::KeepClaim(int32_t serviceId, const OrderClaim& claim) {
  Db().Prepare("UPDATE services SET claim_notes = ?2, claim_talk = ?3 WHERE id = ?1")
      .Bind(1, int64_t(serviceId))
      .Bind(2, claim.MarksText())
      .Bind(3, claim.talk)
      .Run();
}

OrderClaim TariffEngine::EndedClaims(const Row& service, OrderClaim claim) {
  Statement& s = Db().Prepare(
      "SELECT claim_notes, claim_talk FROM services WHERE blank_id = ?1 AND id <> ?2"
      " AND (state = 'expired' OR (state = 'finished' AND finish_reason < ?3))");
  s.Bind(1, service.blankId).Bind(2, int64_t(service.id)).Bind(3, int64_t(kAbnormalReason));
  while (s.Step()) claim.Widen(OrderClaim::Of(s.Text(0), s.Int(1)));
  return claim;
}

int64_t TariffEngine::ChargedToOrder(int64_t blankId) {
  Statement& s = Db().Prepare(
      "SELECT coalesce(sum(u.posted + u.receivable), 0) FROM usage_records u"
      " JOIN services s ON s.id = u.service_id WHERE s.blank_id = ?1");
  s.Bind(1, blankId);
  const int64_t charged = s.Step() ? s.Int(0) : 0;
  s.Reset();
  return charged;
}

int64_t TariffEngine::PriceOfClaim(const OrderClaim& claim) {
  int64_t price = claim.talk;
  Statement& s = Db().Prepare("SELECT amount FROM prices WHERE mark = ?1");
  for (const auto& [mark, count] : claim.marks) {
    s.Bind(1, std::string_view(mark));
    if (s.Step()) price = AddMoney(price, TimesMoney(s.Int(0), count));
    s.Reset();
  }
  return price;
}

TariffEngine::EndCharge TariffEngine::ChargeAtEnd(const Row& service, const OrderClaim& claim) {
  if (!GrantedInFull(service)) return {};
  const int64_t price = PriceOfClaim(EndedClaims(service, claim));
  return {price, std::max<int64_t>(AddMoney(price, -ChargedToOrder(service.blankId)), 0)};
}

int64_t TariffEngine::HoldFor(const Row& service, const OrderClaim& claim) {
  if (!GrantedInFull(service)) return 0;
  OrderClaim order = EndedClaims(service, claim);
  Statement& s = Db().Prepare(
      "SELECT claim_notes, claim_talk FROM services WHERE blank_id = ?1 AND id <> ?2"
      " AND state IN ('created', 'started')");
  s.Bind(1, service.blankId).Bind(2, int64_t(service.id));
  while (s.Step()) order.Widen(OrderClaim::Of(s.Text(0), s.Int(1)));
  return std::max<int64_t>(AddMoney(PriceOfClaim(order), -ChargedToOrder(service.blankId)), 0);
}

// An order's whole reservation is held by the service that was asked last, so that the
// services of one order never hold its marks twice.
TariffEngine::Row TariffEngine::TakeOrderHold(const Row& service) {
  Db().Prepare(
          "UPDATE transfers SET held = 0 WHERE purpose = 'service' AND state = 'pending'"
          " AND held <> 0 AND service_id IN (SELECT id FROM services WHERE blank_id = ?1"
          " AND id <> ?2)")
      .Bind(1, service.blankId)
      .Bind(2, int64_t(service.id))
      .Run();
  return *LoadService(service.id);
}

void TariffEngine::HoldForRestOfOrder(int64_t blankId) {
  Statement& s = Db().Prepare(
      "SELECT max(id) FROM services WHERE blank_id = ?1 AND state IN ('created', 'started')");
  s.Bind(1, blankId);
  const std::optional<int32_t> newest = s.Step() ? OptionalInt(s, 0) : std::nullopt;
  s.Reset();
  if (!newest) return;
  const Row row = TakeOrderHold(*LoadService(*newest));
  Reserve(row, HoldFor(row, row.claim));
}

int32_t TariffEngine::BalanceUnits(int64_t money) {
  int64_t units = money / kUnit;
  if (money % kUnit < 0) --units;  // rounded down, so that any shortfall reads negative
  return int32_t(std::clamp<int64_t>(units, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

std::optional<TariffEngine::Money> TariffEngine::MoneyOf(int32_t accountId) {
  Statement& s = Db().Prepare("SELECT type, balance, held FROM accounts WHERE id = ?1");
  s.Bind(1, int64_t(accountId));
  if (!s.Step()) return std::nullopt;
  const Money money{int32_t(s.Int(0)), s.Int(1), s.Int(2)};
  s.Reset();
  return money;
}

int32_t TariffEngine::Reserve(const Row& service, int64_t wanted) {
  const std::optional<Money>& account = service.account;
  if (!account) return 0;
  const int64_t left = account->balance - (account->held - service.held) - wanted;
  if (wanted != service.held && (account->type != kDebit || left >= 0))
    Db().Prepare(
            "UPDATE transfers SET held = ?2 WHERE service_id = ?1 AND purpose = 'service'"
            " AND state = 'pending'")
        .Bind(1, int64_t(service.id))
        .Bind(2, wanted)
        .Run();
  return BalanceUnits(left);
}

int32_t TariffEngine::ReserveForClaim(const Row& service, std::string_view notes,
                                      int32_t duration) {
  const Row row = TakeOrderHold(service);
  const OrderClaim claim = ClaimOf(row, notes, duration);
  KeepClaim(row.id, claim);
  return Reserve(row, HoldFor(row, claim));
}

void TariffEngine::RecordUsage(const Row& service, const Usage& usage) {
  Db().Prepare(
          "INSERT INTO usage_records (service_id, account_id, seconds, notes, amount, posted,"
          " receivable, outcome, recorded_at, order_price) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7,"
          " ?8, ?9, ?10)")
      .Bind(1, int64_t(service.id))
      .Bind(2, service.accountId ? std::optional<int64_t>(*service.accountId) : std::nullopt)
      .Bind(3, int64_t(std::max(usage.seconds, 0)))
      .Bind(4, usage.notes)
      .Bind(5, usage.amount)
      .Bind(6, usage.posted)
      .Bind(7, usage.receivable)
      .Bind(8, std::string_view(usage.outcome))
      .Bind(9, Now())
      .Bind(10, usage.orderPrice)
      .Run();
}

// The service's account pays what it can bear of the amount (a debit account no more than
// it has beside its other reservations); the receivable of its currency owes the rest.
TariffEngine::Usage TariffEngine::ChargeExpired(const Row& service, const EndCharge& charge) {
  const int64_t amount = charge.used;
  Usage usage{service.lastDuration, service.notes, amount, 0, 0, "expired", charge.orderPrice};
  if (!service.account) {
    usage.outcome = "no account";
    return usage;
  }
  const Money& money = *service.account;
  const int64_t free = std::max<int64_t>(money.balance - (money.held - service.held), 0);
  usage.posted = money.type == kDebit ? std::min(amount, free) : amount;
  usage.receivable = amount - usage.posted;
  // The service's own transfer posts the account's part; it is released when there is none.
  PostService(service, usage.posted, "expired");
  const int32_t currency = CurrencyOf(*service.accountId);
  const int32_t revenue = SystemAccount("revenue", currency);
  if (usage.receivable != 0)
    AddTransfer({"receivable:" + std::to_string(service.id), "receivable", service.id,
                 SystemAccount("receivable", currency), revenue, usage.receivable, true});
  return usage;
}

std::vector<int32_t> TariffEngine::ExpireReservations() {
  return Db().Write([&] {
    // Through the index of open services by their last touch: ordered by id in SQL, the
    // query would walk every service ever made in id order instead.
    Statement& s = Db().Prepare(
        "SELECT id FROM services WHERE state IN ('created', 'started') AND touched_at <= ?1");
    s.Bind(1, Now() - Setting("reservation_timeout"));
    std::vector<int32_t> expired = Ids(s);
    std::sort(expired.begin(), expired.end());
    for (int32_t id : expired) {
      const Row row = TakeOrderHold(*LoadService(id));
      RecordUsage(row, ChargeExpired(row, ChargeAtEnd(row, row.claim)));
      Db().Prepare("UPDATE services SET state = 'expired' WHERE id = ?1")
          .Bind(1, int64_t(id))
          .Run();
      HoldForRestOfOrder(row.blankId);
    }
    return expired;
  });
}

// ---- Requests ----

int32_t TariffEngine::OpenSession(int64_t blankId, const std::string& phone) {
  return Db().Write([&] {
    // The blank opens its session for its local and its destination phones alike: the phone
    // that names an account is the one that pays.
    if (AccountOfPhone(phone)) SetSessionPhone(blankId, phone);
    return InputZoneOfPhone(phone);
  });
}

int32_t TariffEngine::Authorize(int64_t blankId, bool viewOnly) {
  return Db().Write([&] {
    const std::optional<int32_t> id = AccountOfBlank(blankId);
    // A refusal leaves what an earlier request granted, as the module keeps its level then.
    if (!id) return kNoAccount;
    if (!viewOnly && !FindAccount(*id)->fullAccess) return kNoFullAccess;
    // Full access once granted stays the order's: the module drops its own level to viewing
    // after an execution that left no connection, and the calls it placed are still its to
    // charge. Another account starts anew.
    Db().Prepare(
            "INSERT INTO authorisations (blank_id, account_id, full_access, authorised_at)"
            " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (blank_id) DO UPDATE SET"
            " full_access = CASE WHEN authorisations.account_id = excluded.account_id"
            " AND authorisations.full_access = 1 THEN 1 ELSE excluded.full_access END,"
            " account_id = excluded.account_id, authorised_at = excluded.authorised_at")
        .Bind(1, blankId)
        .Bind(2, int64_t(*id))
        .Bind(3, int64_t(viewOnly ? 0 : 1))
        .Bind(4, Now())
        .Run();
    return 0;
  });
}

std::optional<int32_t> TariffEngine::PayingAccount(int64_t blankId, int32_t& error) {
  const std::optional<int32_t> id = AccountOfBlank(blankId);
  if (!id) {
    error = kNoAccount;
    return std::nullopt;
  }
  if (!FindAccount(*id)->fullAccess) {
    error = kNoFullAccess;
    return std::nullopt;
  }
  return id;
}

bool TariffEngine::Granted(int64_t blankId, int32_t accountId) {
  Statement& s = Db().Prepare(
      "SELECT 1 FROM authorisations au JOIN accounts a ON a.id = au.account_id"
      " WHERE au.blank_id = ?1 AND au.account_id = ?2 AND au.full_access = 1"
      " AND a.full_access = 1");
  s.Bind(1, blankId).Bind(2, int64_t(accountId));
  const bool granted = s.Step();
  s.Reset();
  return granted;
}

bool TariffEngine::GrantedInFull(const Row& service) {
  return service.accountId && Granted(service.blankId, *service.accountId);
}

TariffEngine::Outcome TariffEngine::CreateService(const ServiceRequest& request) {
  if (FOrdersNotKept.count(request.blankId)) return Outcome{kOrderNotKept, 0, 0};
  ExpireReservations();
  return Db().Write([&] {
    const std::string session = OrderSession(request.blankId);
    std::string key = ModuleService(request);
    Statement& named =
        Db().Prepare("SELECT id, order_session FROM services WHERE module_service = ?1");
    named.Bind(1, key);
    std::optional<int32_t> twin = named.Step() ? OptionalInt(named, 0) : std::nullopt;
    // A service of the order's earlier blank that began in the same second is another one:
    // the blank made anew asks for its own, named with its session.
    if (twin && named.Text(1) != session) {
      named.Reset();
      key += " " + session;
      named.Bind(1, key);
      twin = named.Step() ? OptionalInt(named, 0) : std::nullopt;
    }
    named.Reset();
    // The same request again: the same service and the answer it got.
    if (twin) return AnswerGiven(*twin, 30, kOnce).value_or(Outcome{kServiceState, 0, *twin});
    // Only the blank's own account pays, and only one that may be charged: a service nobody
    // would pay for is never opened.
    Outcome outcome;
    const std::optional<int32_t> account = PayingAccount(request.blankId, outcome.error);
    if (!account) return outcome;
    // The called side's service carries the order's charge: only for an account granted in
    // full. The calling side's opens when the subscriber's call is answered, before the
    // operator's execution grants it, and charges nothing until then (GrantedInFull).
    if (request.side == kCalledSide && !Granted(request.blankId, *account)) {
      outcome.error = kNotAuthorised;
      return outcome;
    }
    Statement& insert =
        Db().Prepare(
                "INSERT INTO services (request_key, module_service, blank_id, account_id, side,"
                " kind, channel, phone, call_text, start_time, per_minute, notes, touched_at,"
                " order_session) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
                " ?13) RETURNING id")
            .Bind(1, key)
            .Bind(2, request.blankId)
            .Bind(3, int64_t(*account))
            .Bind(4, int64_t(request.side))
            .Bind(5, int64_t(request.kind))
            .Bind(6, int64_t(request.channel))
            .Bind(7, request.phone)
            .Bind(8, request.callText)
            .Bind(9, request.startTime)
            .Bind(10, request.side == kCalledSide ? PerMinute(request.phone) : 0)
            .Bind(11, request.notes)
            .Bind(12, Now())
            .Bind(13, session);
    outcome.serviceId = int32_t(ReturnedId(insert));
    AddTransfer({TransferKey(outcome.serviceId), "service", outcome.serviceId, *account,
                 SystemAccount("revenue", CurrencyOf(*account)), 0, false});
    outcome.balance = ReserveForClaim(*LoadService(outcome.serviceId), request.notes, 0);
    RememberAnswer(outcome.serviceId, 30, kOnce, outcome);
    return outcome;
  });
}

TariffEngine::Outcome TariffEngine::StartService(int32_t serviceId, const std::string& notes) {
  return Db().Write([&] {
    const std::optional<Row> row = LoadService(serviceId);
    Outcome outcome;
    if (!row) {
      Stray(40, serviceId);
      outcome.error = kNoService;
      return outcome;
    }
    CountRequest(serviceId, "starts");
    if (const std::optional<Outcome> given = AnswerGiven(serviceId, 40, kOnce)) return *given;
    if (row->state != ServiceState::Created) {
      outcome.error = kServiceState;
      return outcome;
    }
    Db().Prepare("UPDATE services SET state = 'started', notes = ?2, touched_at = ?3 WHERE id = ?1")
        .Bind(1, int64_t(serviceId))
        .Bind(2, notes)
        .Bind(3, Now())
        .Run();
    outcome.balance = ReserveForClaim(*LoadService(serviceId), notes, row->lastDuration);
    RememberAnswer(serviceId, 40, kOnce, outcome);
    return outcome;
  });
}

TariffEngine::Outcome TariffEngine::UpdateService(int32_t serviceId, int32_t duration,
                                                  double requestTime, bool final,
                                                  const std::string& notes) {
  return Db().Write([&] {
    const std::optional<Row> row = LoadService(serviceId);
    Outcome outcome;
    if (!row) {
      Stray(50, serviceId);
      outcome.error = kNoService;
      return outcome;
    }
    CountRequest(serviceId, "updates");
    const std::string request = UpdateKey(requestTime, duration, final);
    if (const std::optional<Outcome> given = AnswerGiven(serviceId, 50, request)) return *given;
    if (row->state != ServiceState::Started) {
      outcome.error = kServiceState;
      return outcome;
    }
    // An update older than the one taken last (by its time, then its duration, then final
    // after not final) came late: the newer one stands.
    const auto given = std::tuple(requestTime, duration, final);
    const auto taken = std::tuple(row->lastRequestTime, row->lastDuration, row->lastFinal);
    if (given < taken) {
      outcome.balance = ReserveForClaim(*row, row->notes, row->lastDuration);
    } else {
      Db().Prepare(
              "UPDATE services SET notes = ?2, last_duration = ?3, last_final = ?4,"
              " last_request_time = ?5, touched_at = ?6 WHERE id = ?1")
          .Bind(1, int64_t(serviceId))
          .Bind(2, notes)
          .Bind(3, int64_t(duration))
          .Bind(4, int64_t(final))
          .Bind(5, requestTime)
          .Bind(6, Now())
          .Run();
      outcome.balance = ReserveForClaim(*row, notes, duration);
    }
    RememberAnswer(serviceId, 50, request, outcome);
    return outcome;
  });
}

// A finish goes in steps, in one transaction: the request is checked against the service,
// the account pays what the service used (or the finish waits for money), and the service is
// recorded finished with its usage.
TariffEngine::Outcome TariffEngine::FinishService(int32_t serviceId, int32_t duration, double time,
                                                  int32_t reason, const std::string& notes) {
  return Db().Write([&] {
    const std::optional<Row> found = LoadService(serviceId);
    if (const std::optional<Outcome> refused = RefuseFinish(serviceId, found)) return *refused;
    // The order's reservation is this finish's to use.
    const Row row = TakeOrderHold(*found);
    const bool abnormal = reason >= kAbnormalReason;
    const OrderClaim claim = ClaimOf(row, notes, duration);
    KeepClaim(serviceId, claim);
    const EndCharge charge = abnormal ? EndCharge{} : ChargeAtEnd(row, claim);
    const int64_t used = charge.used;
    Outcome outcome;
    if (!PayForFinish(row, used, abnormal, time, outcome)) {
      // Not posted, and the service stays open with its reservation and what it used: the
      // module sends the same finish again, which posts once the account can bear it; a
      // reservation that expires first charges it then.
      Db().Prepare(
              "UPDATE services SET notes = ?2, last_duration = ?3, touched_at = ?4 WHERE id = ?1")
          .Bind(1, int64_t(serviceId))
          .Bind(2, notes)
          .Bind(3, int64_t(duration))
          .Bind(4, Now())
          .Run();
      Reserve(row, HoldFor(row, claim));
      return outcome;
    }
    const char* result = abnormal ? "voided" : row.account ? "posted" : "no account";
    RecordUsage(row, {duration, notes, used, row.account ? used : 0, 0, result, charge.orderPrice});
    Db().Prepare(
            "UPDATE services SET state = 'finished', notes = ?2, last_duration = ?3,"
            " finish_reason = ?4, charged = ?5, touched_at = ?6 WHERE id = ?1")
        .Bind(1, int64_t(serviceId))
        .Bind(2, notes)
        .Bind(3, int64_t(duration))
        .Bind(4, int64_t(reason))
        .Bind(5, used)
        .Bind(6, Now())
        .Run();
    HoldForRestOfOrder(row.blankId);
    RememberAnswer(serviceId, 60, kOnce, outcome);
    return outcome;
  });
}

// The answer to a finish that goes no further: no such service, a finish delivered again
// (the first one's answer), or a service that has ended already.
std::optional<TariffEngine::Outcome> TariffEngine::RefuseFinish(int32_t serviceId,
                                                                const std::optional<Row>& row) {
  Outcome outcome;
  if (!row) {
    Stray(60, serviceId);
    outcome.error = kNoService;
    return outcome;
  }
  CountRequest(serviceId, "finishes");
  if (const std::optional<Outcome> given = AnswerGiven(serviceId, 60, kOnce)) return given;
  if (row->state == ServiceState::Finished || row->state == ServiceState::Expired) {
    outcome.error = kServiceState;
    return outcome;
  }
  return std::nullopt;
}

// The service's account pays what it used (an abnormal end voids the transfer); the outcome
// gets the balance left. False, with kInsufficientFunds, when a debit account cannot bear it.
bool TariffEngine::PayForFinish(const Row& row, int64_t used, bool abnormal, double time,
                                Outcome& outcome) {
  if (!row.account) return true;
  const Money& money = *row.account;
  const int64_t left = money.balance - (money.held - row.held) - used;
  outcome.balance = BalanceUnits(left);
  if (money.type == kDebit && left < 0) {
    outcome.error = kInsufficientFunds;
    return false;
  }
  PostService(row, used, abnormal ? "voided" : "posted");
  if (used != 0) NoteLastPayment(row, used, time);
  return true;
}

// Resolves the service's transfer: what was used is posted (the transfer makes its postings),
// even past what the reservation held (the talk is charged for the seconds it took), and the
// rest released; with nothing used it ends as unused (voided, expired).
void TariffEngine::PostService(const Row& row, int64_t used, const char* unused) {
  ResolveTransfer(row.id, used != 0 ? "posted" : unused, used);
}

void TariffEngine::NoteLastPayment(const Row& row, int64_t used, double time) {
  Db().Prepare(
          "UPDATE accounts SET last_service_kind = ?2, last_service_time = ?3,"
          " last_payment = ?4, last_payment_currency = currency_id WHERE id = ?1")
      .Bind(1, int64_t(*row.accountId))
      .Bind(2, int64_t(row.kind))
      .Bind(3, time)
      .Bind(4, used)
      .Run();
}

int64_t TariffEngine::RegisterRefusal(int32_t blankNumber, int32_t kind, double time,
                                      const std::string& phone, const std::string& text) {
  return Db().Write([&] {
    const int64_t amount = PriceOf(text);
    Db().Prepare(
            "INSERT INTO refusals (blank_number, kind, time, phone, text, amount) VALUES (?1, ?2,"
            " ?3, ?4, ?5, ?6)")
        .Bind(1, int64_t(blankNumber))
        .Bind(2, int64_t(kind))
        .Bind(3, time)
        .Bind(4, phone)
        .Bind(5, text)
        .Bind(6, amount)
        .Run();
    return amount;
  });
}

std::optional<int32_t> TariffEngine::TalkLimit(int64_t blankId, std::string_view phone) {
  const std::optional<int32_t> id = AccountOfBlank(blankId);
  if (!id) return std::nullopt;
  const Money account = *MoneyOf(*id);
  const int64_t rate = PerMinute(phone);
  if (rate == 0 || account.type != kDebit) return kNoLimit;
  const int64_t minutes = std::max<int64_t>(account.balance - account.held, 0) / rate;
  return int32_t(std::min<int64_t>(minutes, kNoLimit / 60) * 60);
}

int64_t TariffEngine::Cost(std::string_view notes, std::string_view phone, int32_t minutes) {
  return AddMoney(PriceOf(notes), TimesMoney(PerMinute(phone), std::max(minutes, 0)));
}
