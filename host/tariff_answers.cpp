// Answers from the in-memory tariffication, one function per request code. Each reads every
// field it needs before it changes the model, so a record too short for one (BlockError)
// leaves the model as it was; answer fields are written only where they lie inside the record.
#include "tariff_answers.h"

#include <algorithm>
#include <limits>
#include <string>

#include "tariff/tariff_records.h"
#include "tariff_endpoint.h"

namespace {
using Service = TariffModel::Service;
using State = TariffModel::ServiceState;

TariffOutcome Done() { return {}; }
// Both fields are set together: tarError carries the particular reason, tarStatus the one general
// value for a refusal. Done leaves both at 0.
TariffOutcome Refuse(int32_t error) { return {error, kTarModelRefused}; }

// Answer fields go through these helpers, which skip a field the record has no room for, so a
// short record still gets the answers it can hold. Request fields are read directly instead, and a
// missing one throws BlockError.
void Put(BlockView& r, std::string_view field, int64_t value) {
  if (r.Has(field)) r.SetInt(field, value);
}
void PutDouble(BlockView& r, std::string_view field, double value) {
  if (r.Has(field)) r.SetDouble(field, value);
}
void PutText(BlockView& r, std::string_view field, std::string_view text) {
  if (r.Has(field)) r.SetText(field, text);
}

// How many elements of an array of sub-records lie wholly inside the record, up to limit.
size_t ElementsInside(const BlockView& r, std::string_view array, std::string_view lastField,
                      size_t limit) {
  // Only lastField is tested for each element, so the caller must name the field that ends
  // furthest into the element. Counting stops at the first element that does not fit, so the
  // elements below the result can be written without further tests.
  size_t n = 0;
  while (n < limit && r.Has(TariffEndpoint::Element(array, n, lastField))) ++n;
  return n;
}

// The room a list request gives in its count field: never negative.
size_t Room(const BlockView& r) { return size_t(std::max<int64_t>(r.Int("count"), 0)); }

// The balance a service's answers carry: whole units of the account's balance less what the
// service's current notes would cost, rounded down so that any shortfall reads negative.
int32_t BalanceAnswer(const TariffModel& m, const Service& service) {
  // Without an account the answer is 0, the same value as for an account with nothing left.
  if (!service.accountId) return 0;
  auto account = m.accounts.find(*service.accountId);
  if (account == m.accounts.end()) return 0;
  // A finished service has already had its price taken from the balance, and subtracting it again
  // would count it twice. For the others, marks the blank has already paid for are left out of the
  // price.
  const int64_t pending =
      service.state == State::Finished ? 0 : m.UnchargedPriceOf(service.blankId, service.notes);
  const int64_t left = account->second.balance - pending;
  // Integer division drops the fraction towards zero, so a negative remainder needs one unit less:
  // 25000 gives 2, while -25000 gives -2 and then -3, and -1 gives 0 and then -1. Without this
  // step a shortfall smaller than one unit would read as 0.
  int64_t units = left / 10000;
  if (left % 10000 < 0) --units;
  // The answer is a 32-bit number, so a larger amount stops at the limit instead of wrapping round
  // to the other sign.
  return int32_t(std::clamp<int64_t>(units, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

TariffOutcome OpenSession(TariffModel& m, BlockView& r) {
  const int64_t blankId = r.Int("blankId");
  const std::string phone = r.Text("callingNumber");
  // The blank opens its session for its local and its destination phones alike: the phone
  // that names an account is the one that pays.
  if (m.AccountOfPhone(phone)) m.sessionPhones[blankId] = phone;
  // The zone is answered whether or not an account holds the phone, and is -1 for a phone without
  // one. A phone without an account leaves the blank's earlier session phone in place.
  Put(r, "inputZone", m.InputZoneOfPhone(phone));
  PutText(r, "callingNumberText", phone);
  return Done();
}

TariffOutcome Authorize(TariffModel& m, BlockView& r) {
  const auto account = m.AccountOfBlank(r.Int("blankId"));
  const bool viewOnly = r.Int("viewOnly") != 0;
  // The account is tested first, so viewing still needs one; only the access level is waived for
  // it. The look-up by at() below cannot fail, because the id was just found among the same
  // accounts.
  if (!account) return Refuse(kTarModelNoAccount);
  if (!viewOnly && !m.accounts.at(*account).fullAccess) return Refuse(kTarModelNoFullAccess);
  return Done();
}

TariffOutcome ReadAccount(TariffModel& m, BlockView& r) {
  const auto id = m.AccountOfBlank(r.Int("blankId"));
  if (!id) return Refuse(kTarModelNoAccount);
  const TariffModel::Account& account = m.accounts.at(*id);
  // This is the stored amount, not divided into whole units as in the service answers, and the
  // price of services still open is not taken off it.
  Put(r, "balance", account.balance);
  Put(r, "currencyId", account.currencyId);
  Put(r, "accountType", account.type);
  const TariffModel::LastService& last = account.lastService;
  Put(r, "lastServiceKnown", last.known ? 1 : 0);
  Put(r, "lastServiceKind", last.kind);
  PutDouble(r, "lastServiceTime", last.time);
  Put(r, "lastPaymentAmount", last.amount);
  Put(r, "lastPaymentCurrencyId", last.currencyId);
  return Done();
}

TariffOutcome AnalyseNumber(TariffModel& m, BlockView& r) {
  const TariffModel::AnalysisRule* rule =
      m.AnalysisOf(int32_t(r.Int("inputZoneId")), r.Text("number"));
  // No rule: empty prefixes, the number is not recognised.
  const TariffModel::AnalysisRule none;
  // Pointing at the empty rule lets the writes below run without a null test, and the request
  // still counts as done.
  if (!rule) rule = &none;
  PutText(r, "recognisedPrefix", rule->prefix);
  PutText(r, "secondPrefix", rule->second);
  PutText(r, "firstPrefix", rule->first);
  PutText(r, "thirdPrefix", rule->third);
  return Done();
}

TariffOutcome CreateService(TariffModel& m, BlockView& r) {
  Service service;
  service.blankId = r.Int("blankId");
  service.side = int32_t(r.Int("side"));
  service.kind = int32_t(r.Int("kind"));
  service.startTime = r.Double("startTime");
  service.phone = r.Text("phone");
  service.notes = r.Text("notes");
  service.channel = int32_t(r.Int("channel"));
  service.callText = r.Text("callText");
  service.accountId = m.AccountOfBlank(service.blankId);
  // The account of the blank's session comes first; the service's own phone is tried only when the
  // session gives none. With neither, the service is still created, and its balance answer is 0.
  if (!service.accountId) service.accountId = m.AccountOfPhone(service.phone);
  // The balance has to be worked out before the service is moved into the model on the next line,
  // since the moved-from object no longer holds its notes reliably.
  const int32_t balance = BalanceAnswer(m, service);
  const int32_t id = m.CreateService(std::move(service));
  Put(r, "serviceId", id);
  Put(r, "updatePeriod", m.updatePeriod);
  Put(r, "balance", balance);
  return Done();
}

TariffOutcome StartService(TariffModel& m, BlockView& r) {
  const auto found = m.services.find(int32_t(r.Int("serviceId")));
  // The notes are read before the look-up result is acted on, so a record too short for them is
  // refused without being counted as a stray request.
  std::string notes = r.Text("notes");
  if (found == m.services.end()) {
    ++m.strayServiceRequests;
    return Refuse(kTarModelNoService);
  }
  Service& service = found->second;
  // Counted before the state test, so refused repeats are included in the number of starts.
  ++service.starts;
  if (service.state != State::Created) return Refuse(kTarModelServiceState);
  service.state = State::Started;
  service.notes = std::move(notes);
  Put(r, "balance", BalanceAnswer(m, service));
  return Done();
}

TariffOutcome UpdateService(TariffModel& m, BlockView& r) {
  const auto found = m.services.find(int32_t(r.Int("serviceId")));
  const int32_t duration = int32_t(r.Int("duration"));
  const bool final = r.Int("final") != 0;
  std::string notes = r.Text("notes");
  if (found == m.services.end()) {
    ++m.strayServiceRequests;
    return Refuse(kTarModelNoService);
  }
  Service& service = found->second;
  ++service.updates;
  // Updates are taken only between start and finish. A refused one is counted but leaves the
  // duration, the final flag and the notes as they were.
  if (service.state != State::Started) return Refuse(kTarModelServiceState);
  service.lastDuration = duration;
  service.lastFinal = final;
  service.notes = std::move(notes);
  // An update moves no money; it answers what would be left if the service ended with these notes.
  // With a balance of 100000 and notes still costing 30000, the answer is 7.
  Put(r, "balance", BalanceAnswer(m, service));
  return Done();
}

// Finishing debits the service's account by the prices of the marks in its notes that the
// blank has not paid for yet.
TariffOutcome FinishService(TariffModel& m, BlockView& r) {
  const auto found = m.services.find(int32_t(r.Int("serviceId")));
  const int32_t duration = int32_t(r.Int("duration"));
  const double time = r.Double("time");
  const int32_t reason = int32_t(r.Int("reason"));
  std::string notes = r.Text("notes");
  if (found == m.services.end()) {
    ++m.strayServiceRequests;
    return Refuse(kTarModelNoService);
  }
  Service& service = found->second;
  ++service.finishes;
  // A service that was created but not started can be finished too. A second finish is refused
  // before anything is charged, yet it has already raised the count that NotFinishedOnce looks at.
  if (service.state == State::Finished) return Refuse(kTarModelServiceState);
  service.state = State::Finished;
  service.lastDuration = duration;
  service.finishReason = reason;
  service.notes = std::move(notes);
  // The price is kept in the service even when no account is found to debit below.
  service.charged = m.ChargeNotes(service.blankId, service.notes);
  auto account = service.accountId ? m.accounts.find(*service.accountId) : m.accounts.end();
  // A finish that costs nothing leaves the account's last service as it was, so that entry
  // describes the latest finish that took money.
  if (account != m.accounts.end() && service.charged != 0) {
    account->second.balance -= service.charged;
    account->second.lastService = {true, service.kind, time, service.charged,
                                   account->second.currencyId};
  }
  return Done();
}

TariffOutcome ReadServices(TariffModel& m, BlockView& r) {
  // The smallest of three limits wins: the room the request states, the length of the list and
  // what the record can hold. Room for 10, a list of 4 and a record holding 3 give 3.
  const size_t n = ElementsInside(r, "items", "flagText", std::min(Room(r), m.orderable.size()));
  for (size_t i = 0; i < n; ++i) {
    const TariffModel::Orderable& item = m.orderable[i];
    r.SetInt(TariffEndpoint::Element("items", i, "code"), item.code);
    r.SetText(TariffEndpoint::Element("items", i, "mark"), item.mark);
    r.SetText(TariffEndpoint::Element("items", i, "flagText"), item.flagText);
  }
  // The count field is the room on the way in and the number written on the way out, so it may be
  // overwritten only after Room has read it.
  Put(r, "count", int64_t(n));
  return Done();
}

// Currencies and input zones: as many entries as the request has room for and the record
// holds.
TariffOutcome ListEntries(const std::vector<TariffModel::Entry>& entries, BlockView& r) {
  const size_t n = ElementsInside(r, "entries", "name", std::min(Room(r), entries.size()));
  for (size_t i = 0; i < n; ++i) {
    r.SetInt(TariffEndpoint::Element("entries", i, "id"), entries[i].id);
    r.SetText(TariffEndpoint::Element("entries", i, "name"), entries[i].name);
  }
  Put(r, "count", int64_t(n));
  return Done();
}

TariffOutcome ZoneOfNumber(TariffModel& m, BlockView& r) {
  const TariffModel::NumberZone* zone = m.ZoneOf(r.Text("text"));
  // A text without a zone is refused, unlike a number without an analysis rule, which gets empty
  // prefixes and a done status.
  if (!zone) return Refuse(kTarModelNoZone);
  Put(r, "zoneId", zone->zoneId);
  PutText(r, "zoneName", zone->name);
  return Done();
}
}  // namespace

std::optional<TariffOutcome> AnswerFromTariffModel(TariffModel& model, int32_t code,
                                                   BlockView& record) {
  // One handler covers the reads of every request function, so none of them needs its own.
  // Exceptions other than BlockError pass on to the caller.
  try {
    switch (code) {
      case kTarOpenSession:
        return OpenSession(model, record);
      case kTarAuthorize:
        return Authorize(model, record);
      case kTarReadAccount:
        return ReadAccount(model, record);
      case kTarAnalyseNumber:
        return AnalyseNumber(model, record);
      case kTarCreateService:
        return CreateService(model, record);
      case kTarStartService:
        return StartService(model, record);
      case kTarUpdateService:
        return UpdateService(model, record);
      case kTarFinishService:
        return FinishService(model, record);
      case kTarReadServices:
        return ReadServices(model, record);
      case kTarCurrencies:
        return ListEntries(model.currencies, record);
      case kTarZoneOfNumber:
        return ZoneOfNumber(model, record);
      case kTarInputZones:
        return ListEntries(model.inputZones, record);
      default:
        // Nothing is different from a refusal: it tells the caller that the model has no answer,
        // and the record is untouched.
        return std::nullopt;
    }
  } catch (const BlockError&) {
    return Refuse(kTarModelBadRecord);
  }
}
