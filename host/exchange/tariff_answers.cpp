// Answers from the tariff engine, one function per request code. Each reads every field it
// needs before the engine acts, so that a record too short for one (BlockError) leaves the
// engine as it was; answer fields are written only where they lie inside the record.
#include "exchange/tariff_answers.h"

#include <algorithm>
#include <string>

#include "protocol/tariff_records.h"
#include "exchange/tariff_endpoint.h"

namespace {
TariffOutcome Done() { return {}; }
TariffOutcome Refuse(int32_t error) { return {error, TariffEngine::kRefused}; }
TariffOutcome Of(int32_t error) { return error ? Refuse(error) : Done(); }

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
  size_t n = 0;
  while (n < limit && r.Has(TariffEndpoint::Element(array, n, lastField))) ++n;
  return n;
}

// The room a list request gives in its count field: never negative.
size_t Room(const BlockView& r) { return size_t(std::max<int64_t>(r.Int("count"), 0)); }

TariffOutcome OpenSession(TariffEngine& e, BlockView& r) {
  const int64_t blankId = r.Int("blankId");
  const std::string phone = r.Text("callingNumber");
  Put(r, "inputZone", e.OpenSession(blankId, phone));
  PutText(r, "callingNumberText", phone);
  return Done();
}

TariffOutcome Authorize(TariffEngine& e, BlockView& r) {
  const int64_t blankId = r.Int("blankId");
  const bool viewOnly = r.Int("viewOnly") != 0;
  return Of(e.Authorize(blankId, viewOnly));
}

TariffOutcome ReadAccount(TariffEngine& e, BlockView& r) {
  const auto id = e.AccountOfBlank(r.Int("blankId"));
  if (!id) return Refuse(TariffEngine::kNoAccount);
  const TariffEngine::Account account = *e.FindAccount(*id);
  Put(r, "balance", account.balance);
  Put(r, "currencyId", account.currencyId);
  Put(r, "accountType", account.type);
  const TariffEngine::LastService& last = account.lastService;
  Put(r, "lastServiceKnown", last.known ? 1 : 0);
  Put(r, "lastServiceKind", last.kind);
  PutDouble(r, "lastServiceTime", last.time);
  Put(r, "lastPaymentAmount", last.amount);
  Put(r, "lastPaymentCurrencyId", last.currencyId);
  return Done();
}

TariffOutcome AnalyseNumber(TariffEngine& e, BlockView& r) {
  // No rule: empty prefixes, the number is not recognised.
  const TariffEngine::AnalysisRule rule =
      e.AnalysisOf(int32_t(r.Int("inputZoneId")), r.Text("number"))
          .value_or(TariffEngine::AnalysisRule{});
  PutText(r, "recognisedPrefix", rule.prefix);
  PutText(r, "secondPrefix", rule.second);
  PutText(r, "firstPrefix", rule.first);
  PutText(r, "thirdPrefix", rule.third);
  return Done();
}

// The five answers of a creation; the fields of a start or an update.
void PutService(TariffEngine& e, BlockView& r, const TariffEngine::Outcome& outcome) {
  Put(r, "serviceId", outcome.serviceId);
  Put(r, "updatePeriod", e.UpdatePeriod());
  Put(r, "balance", outcome.balance);
}

TariffOutcome CreateService(TariffEngine& e, BlockView& r) {
  TariffEngine::ServiceRequest request;
  request.blankId = r.Int("blankId");
  request.side = int32_t(r.Int("side"));
  request.kind = int32_t(r.Int("kind"));
  request.startTime = r.Double("startTime");
  request.phone = r.Text("phone");
  request.notes = r.Text("notes");
  request.channel = int32_t(r.Int("channel"));
  request.callText = r.Text("callText");
  const TariffEngine::Outcome outcome = e.CreateService(request);
  if (outcome.error) return Refuse(outcome.error);
  PutService(e, r, outcome);
  return Done();
}

TariffOutcome StartService(TariffEngine& e, BlockView& r) {
  const int32_t id = int32_t(r.Int("serviceId"));
  const std::string notes = r.Text("notes");
  const TariffEngine::Outcome outcome = e.StartService(id, notes);
  if (outcome.error) return Refuse(outcome.error);
  Put(r, "balance", outcome.balance);
  return Done();
}

TariffOutcome UpdateService(TariffEngine& e, BlockView& r) {
  const int32_t id = int32_t(r.Int("serviceId"));
  const int32_t duration = int32_t(r.Int("duration"));
  const double requestTime = r.Double("requestTime");
  const bool final = r.Int("final") != 0;
  const std::string notes = r.Text("notes");
  const TariffEngine::Outcome outcome = e.UpdateService(id, duration, requestTime, final, notes);
  if (outcome.error) return Refuse(outcome.error);
  Put(r, "balance", outcome.balance);
  return Done();
}

// The finish answers in its first result the balance in whole units it leaves, or would leave
// when the account cannot pay.
TariffOutcome FinishService(TariffEngine& e, BlockView& r) {
  const int32_t id = int32_t(r.Int("serviceId"));
  const int32_t duration = int32_t(r.Int("duration"));
  const double time = r.Double("time");
  const int32_t reason = int32_t(r.Int("reason"));
  const std::string notes = r.Text("notes");
  const TariffEngine::Outcome outcome = e.FinishService(id, duration, time, reason, notes);
  if (outcome.error && outcome.error != TariffEngine::kInsufficientFunds)
    return Refuse(outcome.error);
  Put(r, "result1", outcome.balance);
  return Of(outcome.error);
}

TariffOutcome RegisterRefusal(TariffEngine& e, BlockView& r) {
  const int32_t number = int32_t(r.Int("blankNumber"));
  const int32_t kind = int32_t(r.Int("kind"));
  const double time = r.Double("time");
  const std::string phone = r.Text("phone");
  const std::string text = r.Text("text");
  r.Int("money");  // the answer's room, before the engine keeps the refusal
  Put(r, "money", e.RegisterRefusal(number, kind, time, phone, text));
  return Done();
}

TariffOutcome QueryLimit(TariffEngine& e, BlockView& r) {
  const auto limit = e.TalkLimit(r.Int("blankId"), r.Text("phone"));
  if (!limit) return Refuse(TariffEngine::kNoAccount);
  Put(r, "answer", *limit);
  return Done();
}

// The cost of the text's marks and of value2 minutes of talk to the phone.
TariffOutcome QueryCost(TariffEngine& e, BlockView& r) {
  Put(r, "cost", e.Cost(r.Text("text"), r.Text("phone"), int32_t(r.Int("value2"))));
  return Done();
}

// The talk limit both phones of the pair allow: the smaller of theirs.
TariffOutcome QueryPair(TariffEngine& e, BlockView& r) {
  const int64_t blankId = r.Int("blankId");
  const size_t count = std::clamp<int64_t>(r.Int("count"), 0, 2);
  int32_t answer = 2147483647;
  for (size_t i = 0; i < ElementsInside(r, "subRecords", "valueA", count); ++i) {
    const auto limit =
        e.TalkLimit(blankId, r.Text(TariffEndpoint::Element("subRecords", i, "phone")));
    if (!limit) return Refuse(TariffEngine::kNoAccount);
    answer = std::min(answer, *limit);
  }
  Put(r, "answer", answer);
  return Done();
}

TariffOutcome ReadServices(TariffEngine& e, BlockView& r) {
  const std::vector<TariffEngine::Orderable> items = e.OrderableServices();
  const size_t n = ElementsInside(r, "items", "flagText", std::min(Room(r), items.size()));
  for (size_t i = 0; i < n; ++i) {
    r.SetInt(TariffEndpoint::Element("items", i, "code"), items[i].code);
    r.SetText(TariffEndpoint::Element("items", i, "mark"), items[i].mark);
    r.SetText(TariffEndpoint::Element("items", i, "flagText"), items[i].flagText);
  }
  Put(r, "count", int64_t(n));
  return Done();
}

// Currencies and input zones: as many entries as the request has room for and the record
// holds.
TariffOutcome ListEntries(const std::vector<TariffEngine::Entry>& entries, BlockView& r) {
  const size_t n = ElementsInside(r, "entries", "name", std::min(Room(r), entries.size()));
  for (size_t i = 0; i < n; ++i) {
    r.SetInt(TariffEndpoint::Element("entries", i, "id"), entries[i].id);
    r.SetText(TariffEndpoint::Element("entries", i, "name"), entries[i].name);
  }
  Put(r, "count", int64_t(n));
  return Done();
}

TariffOutcome ZoneOfNumber(TariffEngine& e, BlockView& r) {
  const auto zone = e.ZoneOf(r.Text("text"));
  if (!zone) return Refuse(TariffEngine::kNoZone);
  Put(r, "zoneId", zone->zoneId);
  PutText(r, "zoneName", zone->name);
  return Done();
}
}  // namespace

std::optional<TariffOutcome> AnswerFromTariffEngine(TariffEngine& engine, int32_t code,
                                                    BlockView& record) {
  try {
    switch (code) {
      case kTarOpenSession:
        return OpenSession(engine, record);
      case kTarAuthorize:
        return Authorize(engine, record);
      case kTarReadAccount:
        return ReadAccount(engine, record);
      case kTarAnalyseNumber:
        return AnalyseNumber(engine, record);
      case kTarCreateService:
        return CreateService(engine, record);
      case kTarRegisterRefusal:
        return RegisterRefusal(engine, record);
      case kTarStartService:
        return StartService(engine, record);
      case kTarUpdateService:
        return UpdateService(engine, record);
      case kTarFinishService:
        return FinishService(engine, record);
      case kTarReadServices:
        return ReadServices(engine, record);
      case kTarQueryLimit:
        return QueryLimit(engine, record);
      case kTarQueryCost:
        return QueryCost(engine, record);
      case kTarQueryPair:
        return QueryPair(engine, record);
      case kTarCurrencies:
        return ListEntries(engine.Currencies(), record);
      case kTarZoneOfNumber:
        return ZoneOfNumber(engine, record);
      case kTarInputZones:
        return ListEntries(engine.InputZones(), record);
      default:
        return std::nullopt;
    }
  } catch (const BlockError&) {
    return Refuse(TariffEngine::kBadRecord);
  }
}
