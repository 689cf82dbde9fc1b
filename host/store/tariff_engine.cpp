// The tariff engine's ledger: services, their transfers and postings, and the module's
// requests that move them. Every request runs in one transaction.
#include "tariff_engine.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <tuple>

#include "engine_rows.h"

namespace {
constexpr int32_t kNoLimit = 2147483647;
constexpr int64_t kUnit = 10000;
constexpr int32_t kAbnormalReason = 501;

std::string TransferKey(int32_t serviceId) { return "service:" + std::to_string(serviceId); }

// Each field with its length, so that no text can pass for another split.
void AppendKeyPart(std::string& key, std::string_view part) {
  key += std::to_string(part.size());
  key += ':';
  key += part;
}

// What the creating request said: the same request delivered again has the same key.
std::string RequestKey(const TariffEngine::ServiceRequest& r) {
  std::string key;
  for (int64_t value : {r.blankId, int64_t(r.side), int64_t(r.kind), int64_t(r.channel),
                        std::bit_cast<int64_t>(r.startTime)})
    AppendKeyPart(key, std::to_string(value));
  for (const std::string* text : {&r.phone, &r.notes, &r.callText}) AppendKeyPart(key, *text);
  return key;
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
  std::optional<Money> account;  // of accountId, as the request found it
};

// ---- The ledger ----

void TariffEngine::Post(int64_t transferId, int32_t from, int32_t to, int64_t amount) {
  Statement& s =
      Db().Prepare("INSERT INTO postings (transfer_id, account_id, amount) VALUES (?1, ?2, ?3)");
  s.Bind(1, transferId).Bind(2, int64_t(from)).Bind(3, -amount).Run();
  s.Bind(1, transferId).Bind(2, int64_t(to)).Bind(3, amount).Run();
}

void TariffEngine::ResolveTransfer(int32_t serviceId, const char* state, int64_t posted) {
  const int changed = Db().Prepare(
                              "UPDATE transfers SET state = ?2, held = 0, posted = ?3"
                              " WHERE request_key = ?1 AND state = 'pending'")
                          .Bind(1, TransferKey(serviceId))
                          .Bind(2, std::string_view(state))
                          .Bind(3, posted)
                          .Run();
  if (changed != 1)
    throw DatabaseError("the transfer of service " + std::to_string(serviceId) + " is not pending");
}

std::optional<TariffEngine::Row> TariffEngine::LoadService(int32_t id) {
  Statement& s = Db().Prepare(
      "SELECT blank_id, account_id, s.state, notes, last_duration, last_final,"
      " last_request_time, per_minute, coalesce(t.held, 0), kind, a.type, a.balance, a.held"
      " FROM services s LEFT JOIN transfers t ON t.request_key = 'service:' || s.id"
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
  s.Reset();
  return row;
}

void TariffEngine::CountRequest(int32_t id, const char* counter) {
  Db().Prepare(std::string("UPDATE services SET ") + counter + " = " + counter +
               " + 1 WHERE id = ?1")
      .Bind(1, int64_t(id))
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

// The notes' marks and the talk's minutes, as the request gives them: the module asks each
// service for what it has not charged yet.
int64_t TariffEngine::Wanted(const Row& service, std::string_view notes, int32_t duration) {
  const int64_t talk =
      service.perMinute == 0 ? 0 : TimesMoney(service.perMinute, MinutesOf(duration));
  return AddMoney(PriceOf(notes), talk);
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
    Db().Prepare("UPDATE transfers SET held = ?2 WHERE request_key = ?1 AND state = 'pending'")
        .Bind(1, TransferKey(service.id))
        .Bind(2, wanted)
        .Run();
  return BalanceUnits(left);
}

std::vector<int32_t> TariffEngine::ExpireReservations() {
  Transaction transaction(Db());
  Statement& s = Db().Prepare(
      "SELECT id FROM services WHERE state IN ('created', 'started') AND touched_at <= ?1"
      " ORDER BY id");
  s.Bind(1, Now() - Setting("reservation_timeout"));
  const std::vector<int32_t> expired = Ids(s);
  for (int32_t id : expired) {
    Db().Prepare(
            "UPDATE transfers SET state = 'expired', held = 0"
            " WHERE request_key = ?1 AND state = 'pending'")
        .Bind(1, TransferKey(id))
        .Run();
    Db().Prepare("UPDATE services SET state = 'expired' WHERE id = ?1").Bind(1, int64_t(id)).Run();
  }
  transaction.Commit();
  return expired;
}

// ---- Requests ----

int32_t TariffEngine::OpenSession(int64_t blankId, const std::string& phone) {
  Transaction transaction(Db());
  // The blank opens its session for its local and its destination phones alike: the phone
  // that names an account is the one that pays.
  if (AccountOfPhone(phone)) SetSessionPhone(blankId, phone);
  const int32_t zone = InputZoneOfPhone(phone);
  transaction.Commit();
  return zone;
}

int32_t TariffEngine::Authorize(int64_t blankId, bool viewOnly) {
  const std::optional<int32_t> id = AccountOfBlank(blankId);
  if (!id) return kNoAccount;
  if (!viewOnly && !FindAccount(*id)->fullAccess) return kNoFullAccess;
  return 0;
}

TariffEngine::Outcome TariffEngine::CreateService(const ServiceRequest& request) {
  ExpireReservations();
  Transaction transaction(Db());
  const std::string key = RequestKey(request);
  Statement& open = Db().Prepare(
      "SELECT id FROM services WHERE request_key = ?1 AND state = 'created' AND starts = 0"
      " AND updates = 0 AND finishes = 0");
  open.Bind(1, key);
  const std::optional<int32_t> twin = open.Step() ? OptionalInt(open, 0) : std::nullopt;
  open.Reset();
  Outcome outcome;
  if (twin) {
    // The same request again: the same service, its reservation as it stands.
    const Row row = *LoadService(*twin);
    outcome.serviceId = *twin;
    outcome.balance = Reserve(row, Wanted(row, row.notes, row.lastDuration));
    transaction.Commit();
    return outcome;
  }
  std::optional<int32_t> account = AccountOfBlank(request.blankId);
  if (!account) account = AccountOfPhone(request.phone);
  Db().Prepare(
          "INSERT INTO services (request_key, blank_id, account_id, side, kind, channel, phone,"
          " call_text, start_time, per_minute, notes, touched_at) VALUES (?1, ?2, ?3, ?4, ?5,"
          " ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
      .Bind(1, key)
      .Bind(2, request.blankId)
      .Bind(3, account ? std::optional<int64_t>(*account) : std::nullopt)
      .Bind(4, int64_t(request.side))
      .Bind(5, int64_t(request.kind))
      .Bind(6, int64_t(request.channel))
      .Bind(7, request.phone)
      .Bind(8, request.callText)
      .Bind(9, request.startTime)
      .Bind(10, request.side == kCalledSide ? PerMinute(request.phone) : 0)
      .Bind(11, request.notes)
      .Bind(12, Now())
      .Run();
  outcome.serviceId = int32_t(Db().LastRowId());
  if (account)
    Db().Prepare(
            "INSERT INTO transfers (request_key, debit_account, credit_account) VALUES (?1, ?2,"
            " ?3)")
        .Bind(1, TransferKey(outcome.serviceId))
        .Bind(2, int64_t(*account))
        .Bind(3, int64_t(kRevenueAccount))
        .Run();
  const Row row = *LoadService(outcome.serviceId);
  outcome.balance = Reserve(row, Wanted(row, request.notes, 0));
  transaction.Commit();
  return outcome;
}

TariffEngine::Outcome TariffEngine::StartService(int32_t serviceId, const std::string& notes) {
  Transaction transaction(Db());
  const std::optional<Row> row = LoadService(serviceId);
  Outcome outcome;
  if (!row) {
    Stray(40, serviceId);
    outcome.error = kNoService;
  } else {
    CountRequest(serviceId, "starts");
    if (row->state != ServiceState::Created) {
      outcome.error = kServiceState;
    } else {
      Db().Prepare(
              "UPDATE services SET state = 'started', notes = ?2, touched_at = ?3 WHERE id = ?1")
          .Bind(1, int64_t(serviceId))
          .Bind(2, notes)
          .Bind(3, Now())
          .Run();
      outcome.balance = Reserve(*row, Wanted(*row, notes, row->lastDuration));
    }
  }
  transaction.Commit();
  return outcome;
}

TariffEngine::Outcome TariffEngine::UpdateService(int32_t serviceId, int32_t duration,
                                                  double requestTime, bool final,
                                                  const std::string& notes) {
  Transaction transaction(Db());
  const std::optional<Row> row = LoadService(serviceId);
  Outcome outcome;
  if (!row) {
    Stray(50, serviceId);
    outcome.error = kNoService;
    transaction.Commit();
    return outcome;
  }
  if (row->state != ServiceState::Started) {
    CountRequest(serviceId, "updates");
    outcome.error = kServiceState;
    transaction.Commit();
    return outcome;
  }
  // The update taken last delivered again changes nothing; one older than it (by its time,
  // then its duration, then final after not final) came late: the newer one stands.
  const auto given = std::tuple(requestTime, duration, final);
  const auto taken = std::tuple(row->lastRequestTime, row->lastDuration, row->lastFinal);
  const bool repeated = given == taken && notes == row->notes;
  const bool stale = given < taken;
  if (repeated || stale) {
    CountRequest(serviceId, "updates");
    outcome.balance = Reserve(*row, Wanted(*row, row->notes, row->lastDuration));
  } else {
    Db().Prepare(
            "UPDATE services SET notes = ?2, last_duration = ?3, last_final = ?4,"
            " last_request_time = ?5, touched_at = ?6, updates = updates + 1 WHERE id = ?1")
        .Bind(1, int64_t(serviceId))
        .Bind(2, notes)
        .Bind(3, int64_t(duration))
        .Bind(4, int64_t(final))
        .Bind(5, requestTime)
        .Bind(6, Now())
        .Run();
    outcome.balance = Reserve(*row, Wanted(*row, notes, duration));
  }
  transaction.Commit();
  return outcome;
}

TariffEngine::Outcome TariffEngine::FinishService(int32_t serviceId, int32_t duration, double time,
                                                  int32_t reason, const std::string& notes) {
  Transaction transaction(Db());
  const std::optional<Row> row = LoadService(serviceId);
  Outcome outcome;
  if (!row) {
    Stray(60, serviceId);
    outcome.error = kNoService;
    transaction.Commit();
    return outcome;
  }
  CountRequest(serviceId, "finishes");
  if (row->state == ServiceState::Finished || row->state == ServiceState::Expired) {
    outcome.error = kServiceState;
    transaction.Commit();
    return outcome;
  }
  const bool abnormal = reason >= kAbnormalReason;
  int64_t used = abnormal ? 0 : Wanted(*row, notes, duration);
  const std::optional<Money>& account = row->account;
  if (account) {
    const int64_t left = account->balance - (account->held - row->held) - used;
    outcome.balance = BalanceUnits(left);
    if (account->type == kDebit && left < 0) {
      // Not posted, and the service stays open with its reservation: the module sends the
      // same finish again, which posts once the account can bear it (or the reservation
      // expires).
      outcome.error = kInsufficientFunds;
      transaction.Commit();
      return outcome;
    } else {
      ResolveTransfer(serviceId, abnormal ? "voided" : "posted", used);
      if (used != 0) {
        Statement& transfer = Db().Prepare("SELECT id FROM transfers WHERE request_key = ?1");
        transfer.Bind(1, TransferKey(serviceId)).Step();
        const int64_t transferId = transfer.Int(0);
        transfer.Reset();
        Post(transferId, *row->accountId, kRevenueAccount, used);
        Db().Prepare(
                "UPDATE accounts SET last_service_kind = ?2, last_service_time = ?3,"
                " last_payment = ?4, last_payment_currency = currency_id WHERE id = ?1")
            .Bind(1, int64_t(*row->accountId))
            .Bind(2, int64_t(row->kind))
            .Bind(3, time)
            .Bind(4, used)
            .Run();
      }
    }
  }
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
  transaction.Commit();
  return outcome;
}

int64_t TariffEngine::RegisterRefusal(int32_t blankNumber, int32_t kind, double time,
                                      const std::string& phone, const std::string& text) {
  Transaction transaction(Db());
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
  transaction.Commit();
  return amount;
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
