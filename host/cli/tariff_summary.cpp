// The summary of accounts, tariff services, the ledger and the stored blanks after a run.
#include "cli/tariff_summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "cli/report.h"
#include "exchange/pt_host.h"
#include "support/text.h"

// Works on the unsigned magnitude and prints the sign separately, since whole-number division
// would lose the minus of an amount under one unit. With 305000, 305000 % 100 is 0, so it prints
// 30 and 5000 / 100 as "30.50"; with -125 the remainder is 25, so four decimals keep it exact as
// "-0.0125".
std::string MoneyText(int64_t tenThousandths) {
  // Subtracting from zero in unsigned arithmetic is defined even for the lowest int64_t, whose
  // plain negation would overflow.
  const uint64_t magnitude =
      tenThousandths < 0 ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
  char text[48];
  if (magnitude % 100 == 0)
    std::snprintf(text, sizeof text, "%s%llu.%02llu", tenThousandths < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000),
                  static_cast<unsigned long long>(magnitude % 10000 / 100));
  else
    std::snprintf(text, sizeof text, "%s%llu.%04llu", tenThousandths < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000),
                  static_cast<unsigned long long>(magnitude % 10000));
  return text;
}

namespace {
// A negative value prints as its 64-bit two's complement, so -1 becomes 0x followed by sixteen F
// digits.
std::string Hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// A text of several lines below its heading, indented.
std::string Indented(const std::string& text) {
  // Every line begins with its own newline, so the result can be appended straight to a heading,
  // and an empty text adds nothing. "a\r\n\r\nb" gives three lines, the middle one blank; a final
  // newline adds no extra line.
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // find gives npos on the last line; min turns that into the text's end, and at then passes the
    // size and ends the loop.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += "\n        " + line;
    at = end + 1;
  }
  return out;
}

// The services of the run's blanks (a database run again holds earlier runs' too), by id:
// each blank's read through their index, so that a store of years of orders costs the summary
// nothing.
std::map<int32_t, TariffEngine::Service> ServicesOf(TariffEngine& engine,
                                                    const std::set<int64_t>& blankIds) {
  std::map<int32_t, TariffEngine::Service> services;
  // merge keeps the entry already there when an id comes twice, so a service is listed and counted
  // once.
  for (int64_t blankId : blankIds) services.merge(engine.ServicesOfBlank(blankId));
  return services;
}

// What the ledger did for the run's orders, from their services and usage records.
struct RunCharges {
  // Holds only postings whose usage record names an account, so its sum can be less than posted.
  std::map<int32_t, int64_t> postedFrom;  // by account
  // All three are in ten-thousandths; held is summed from the services, posted and owed from their
  // usage records.
  int64_t posted = 0, owed = 0, held = 0;
  // open counts services without a usage record, voided those whose record has the outcome
  // "voided"; both are part of services.
  int services = 0, open = 0, voided = 0;
};

// Joins the blanks' services to their usage records by service id. Given one blank id, as NotPaid
// does, it yields the totals of that order alone; given them all, those of the run.
RunCharges ChargesOf(TariffEngine& engine, const std::set<int64_t>& blankIds) {
  std::map<int32_t, TariffEngine::UsageRecord> usage;
  // A later record for the same service replaces the earlier one, so each service adds one record
  // at most to the sums.
  for (int64_t blankId : blankIds)
    for (const TariffEngine::UsageRecord& record : engine.UsageRecordsOfBlank(blankId))
      usage[record.serviceId] = record;
  RunCharges charges;
  for (const auto& [id, service] : ServicesOf(engine, blankIds)) {
    ++charges.services;
    charges.held += service.pending;
    const auto used = usage.find(id);
    // Without a usage record there is nothing posted or owed to add, though the pending amount
    // above has already been counted as held.
    if (used == usage.end()) {
      ++charges.open;
      continue;
    }
    charges.voided += used->second.outcome == "voided";
    charges.posted += used->second.posted;
    charges.owed += used->second.receivable;
    if (used->second.accountId) charges.postedFrom[*used->second.accountId] += used->second.posted;
  }
  return charges;
}

// Each account before and after the run, and what the run's orders took from it (other
// programs may charge the same account meanwhile).
void WriteAccounts(TariffEngine& engine, const std::map<int32_t, int64_t>& before,
                   const std::vector<ScenarioStep>& steps, const RunCharges& charges,
                   Report& report) {
  for (int32_t id : engine.AccountIds()) {
    // Stays zero for an account that neither the constructor saw nor an "account" step names.
    int64_t was = 0;
    if (auto known = before.find(id); known != before.end()) {
      was = known->second;
    } else {
      // There is no break, so the last matching step wins: account 7 set up with 10 and later with
      // 50 shows 50.00 before.
      for (const ScenarioStep& step : steps)
        if (step.verb == "account" && step.Int("id") == id) was = step.Money("balance");
    }
    const int64_t now = engine.Balance(id);
    const auto taken = charges.postedFrom.find(id);
    // Taken from the usage records and not from the two balances, so before minus after need not
    // equal it.
    const int64_t charged = taken == charges.postedFrom.end() ? 0 : taken->second;
    report.Append("accounts",
                  Json::Object()
                      .Add("id", id)
                      .Add("before", MoneyText(was))
                      .Add("after", MoneyText(now))
                      .Add("charged", MoneyText(charged))
                      .Add("held", MoneyText(engine.Held(id))),
                  "account " + std::to_string(id) + ": " + MoneyText(was) + " before, " +
                      MoneyText(now) + " after, " + MoneyText(charged) + " charged");
  }
}

// Why the run's orders were charged nothing.
const char* NothingCharged(const RunCharges& charges) {
  // Must come first: with no services, voided == services would hold as 0 == 0 and give the wrong
  // reason.
  if (charges.services == 0) return "nothing charged: the orders made no tariff service";
  if (charges.open > 0) return "nothing charged: a finish the account could not pay left a service open";
  if (charges.voided == charges.services) return "nothing charged: the tariff services ended abnormally";
  return "nothing charged: no tariff service had a price";
}

// The services of the run's blanks, and what the ledger did for them together: posted, owed
// by the receivable, still held.
void WriteServices(TariffEngine& engine, const std::set<int64_t>& blankIds,
                   const RunCharges& charges, Report& report) {
  for (const auto& [id, service] : ServicesOf(engine, blankIds)) {
    const char* side = service.side == 2 ? "calling" : "called";
    report.Append("services",
                  Json::Object()
                      .Add("id", id)
                      .Add("side", side)
                      .Add("phone", Json::FromCp1251(service.phone))
                      .Add("seconds", service.lastDuration)
                      .Add("notes", Json::FromCp1251(service.notes))
                      .Add("charged", MoneyText(service.charged))
                      .Add("finishes", service.finishes),
                  "tariff service " + std::to_string(id) + " (" + side + " side, " +
                      Cp1251ToUtf8(service.phone) + "): " + std::to_string(service.lastDuration) +
                      " s, notes \"" + Cp1251ToUtf8(service.notes) + "\", charged " +
                      MoneyText(service.charged) + ", finished " +
                      std::to_string(service.finishes) + " time(s)");
  }
  // Counts the unpaid part too: 20.00 posted and 10.00 owed report a total of 30.00, with the
  // split added below.
  const int64_t total = charges.posted + charges.owed;
  Json charged = Json::Object().Add("total", MoneyText(total));
  if (charges.owed != 0)
    charged.Add("posted", MoneyText(charges.posted))
        .Add("owed", MoneyText(charges.owed))
        .Add("because", "the account could not pay an expired service in full");
  if (charges.held != 0 || charges.open != 0)
    charged.Add("held", MoneyText(charges.held)).Add("openServices", int64_t(charges.open));
  if (total == 0) charged.Add("note", NothingCharged(charges));
  report.Set("charged", std::move(charged));
}

void WriteStored(BlankStore& store, const ExchangeModel& model, Report& report) {
  for (const auto& [recordHandle, record] : model.blanks) {
    const std::optional<BlankStore::Blank> blank = store.Find(recordHandle);
    // A blank the model has but the store does not is left out of the report.
    if (!blank) continue;
    report.Append("stored",
                  Json::Object()
                      .Add("record", Hex(blank->recordHandle))
                      .Add("blankId", Hex(blank->blankId))
                      .Add("paymentType", blank->paymentType)
                      .Add("order", blank->orderNo)
                      .Add("status", blank->status)
                      .Add("saves", blank->saves)
                      .Add("text", Json::FromCp1251(blank->storedText)),
                  "stored blank: record " + Hex(blank->recordHandle) + ", blank id " +
                      Hex(blank->blankId) + ", payment type " + std::to_string(blank->paymentType) +
                      ", order " + std::to_string(blank->orderNo) + ", status " +
                      std::to_string(blank->status) + ", saved " + std::to_string(blank->saves) +
                      " time(s)" + Indented(Cp1251ToUtf8(blank->storedText)));
  }
}
}  // namespace

// Must be constructed before the steps run, because it records the balances they will change;
// RunScenarioText does so just before Run.
TariffSummary::TariffSummary(PtHost& host) : FHost(host) {
  TariffEngine& engine = host.Model().tariff.Engine();
  for (int32_t id : engine.AccountIds()) FBefore[id] = engine.Balance(id);
}

void TariffSummary::Write(const std::vector<ScenarioStep>& steps, Report& report) const {
  ExchangeModel& model = FHost.Model();
  TariffEngine& engine = model.tariff.Engine();
  // A set, because records may share a blank id: two "open" steps without blank-id both get 1, and
  // its services must be charged once.
  std::set<int64_t> blankIds;
  for (const auto& [handle, record] : model.blanks) blankIds.insert(record.blankId);
  const RunCharges charges = ChargesOf(engine, blankIds);
  WriteAccounts(engine, FBefore, steps, charges, report);
  WriteServices(engine, blankIds, charges, report);
  // Sums every account the engine has, unlike the held amount under "charged", which covers only
  // this run's services.
  int64_t held = 0;
  for (int32_t id : engine.AccountIds()) held += engine.Held(id);
  report.Set("ledger", Json::Object()
                           .Add("openServices", int64_t(engine.OpenServices().size()))
                           .Add("held", MoneyText(held))
                           .Add("postingsSum", MoneyText(engine.PostingsSumAsKept())));
  WriteStored(model.store, model, report);
}

// Stops at the first order that fails, in the order of the model's blanks, and a run that opened
// none passes. RunScenarioText calls it after Write, so the report is already filled when a
// non-empty answer becomes an error.
std::string TariffSummary::NotPaid() const {
  ExchangeModel& model = FHost.Model();
  TariffEngine& engine = model.tariff.Engine();
  for (const auto& [handle, record] : model.blanks) {
    const std::string order = "order " + std::to_string(record.orderNo);
    const std::optional<BlankStore::Blank> stored = model.store.Find(handle);
    // Checked before the status, which can be read only from a blank that was found.
    if (!stored) return order + " is not in the store";
    if (stored->status != BlankStore::kArchived)
      return order + " was not archived (status " + std::to_string(stored->status) + ")";
    const RunCharges charges = ChargesOf(engine, {record.blankId});
    if (charges.open != 0)
      return order + " keeps " + std::to_string(charges.open) + " tariff service(s) open";
    if (charges.owed != 0) return order + " owes " + MoneyText(charges.owed);
  }
  return {};
}
