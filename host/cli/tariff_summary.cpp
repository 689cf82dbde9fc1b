// The summary of accounts, tariff services, the ledger and the stored blanks after a run.
#include "cli/tariff_summary.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/report.h"
#include "exchange/pt_host.h"
#include "support/text.h"

// Turns what a run left in the tariff engine and the blank store into report entries. The
// constructor copies the balances, so it has to run before the steps, and Write after them;
// building it late would make before and after equal. Write reads the balances again for the
// differences, gathers the blank ids of the model's records to pick out this run's tariff
// services, then adds the ledger and the stored blanks. Amounts stay integers in ten-thousandths
// through all sums, and MoneyText turns them into text only for output.
std::string MoneyText(int64_t tenThousandths) {
  // The negation is done in unsigned arithmetic because the lowest int64_t has no positive
  // counterpart and negating it as signed would overflow.
  const uint64_t magnitude =
      tenThousandths < 0 ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
  char text[48];
  // 305000 leaves no remainder and gives "30.50"; -125 leaves 25 and gives "-0.0125". The sign is
  // printed apart from the digits, since the whole part of -125 is 0 and could not carry it.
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
// The value is shown as its 64-bit pattern, so a blank id of -1 comes out as sixteen F digits.
std::string Hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// A text of several lines below its heading, indented.
std::string Indented(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // Without a further '\n', find gives npos and min cuts it to the text's end. A final line
    // break adds no empty line: "a\r\nb\n" gives two lines, and an empty text gives nothing.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += "\n        " + line;
    at = end + 1;
  }
  return out;
}

// Goes through the accounts the engine has now, so one added during the run is listed too. Charged
// is before minus after: 1000000 falling to 695000 gives "30.50", and a balance that grew gives a
// negative amount.
void WriteAccounts(TariffEngine& engine, const std::map<int32_t, int64_t>& before,
                   const std::vector<ScenarioStep>& steps, Report& report) {
  for (int32_t id : engine.AccountIds()) {
    int64_t was = 0;
    if (auto known = before.find(id); known != before.end()) {
      was = known->second;
    } else {
      // The loop does not stop at a match, so the last "account" step for the id decides. With no
      // such step the balance before stays 0.
      for (const ScenarioStep& step : steps)
        if (step.verb == "account" && step.Int("id") == id) was = step.Money("balance");
    }
    const int64_t now = engine.Balance(id);
    report.Append("accounts",
                  Json::Object()
                      .Add("id", id)
                      .Add("before", MoneyText(was))
                      .Add("after", MoneyText(now))
                      .Add("charged", MoneyText(was - now))
                      .Add("held", MoneyText(engine.Held(id))),
                  "account " + std::to_string(id) + ": " + MoneyText(was) + " before, " +
                      MoneyText(now) + " after, " + MoneyText(was - now) + " charged");
  }
}

// The services of the run's blanks (a database run again holds earlier runs' too), and what
// they charged together; a run that charged nothing says so.
void WriteServices(TariffEngine& engine, const std::set<int64_t>& blankIds, Report& report) {
  int64_t total = 0;
  int services = 0;
  for (const auto& [id, service] : engine.Services()) {
    // Skipped services count neither in the total nor in the number that chooses the note below.
    if (blankIds.count(service.blankId) == 0) continue;
    total += service.charged;
    ++services;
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
  Json charged = Json::Object().Add("total", MoneyText(total));
  if (total == 0)
    charged.Add("note", services == 0 ? "nothing charged: the orders made no tariff service"
                                      : "nothing charged: no tariff service had a price");
  report.Set("charged", std::move(charged));
}

// Walks the model's records rather than the store, so blanks that only earlier runs left in the
// database are not listed. A record the store does not hold is passed over.
void WriteStored(BlankStore& store, const ExchangeModel& model, Report& report) {
  for (const auto& [recordHandle, record] : model.blanks) {
    const std::optional<BlankStore::Blank> blank = store.Find(recordHandle);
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

TariffSummary::TariffSummary(PtHost& host) : FHost(host) {
  TariffEngine& engine = host.Model().tariff.Engine();
  for (int32_t id : engine.AccountIds()) FBefore[id] = engine.Balance(id);
}

void TariffSummary::Write(const std::vector<ScenarioStep>& steps, Report& report) const {
  ExchangeModel& model = FHost.Model();
  TariffEngine& engine = model.tariff.Engine();
  WriteAccounts(engine, FBefore, steps, report);
  std::set<int64_t> blankIds;
  for (const auto& [handle, record] : model.blanks) blankIds.insert(record.blankId);
  WriteServices(engine, blankIds, report);
  int64_t held = 0;
  // Unlike the services above, the ledger figures are not narrowed to this run's blanks: they
  // cover every account and open service the engine reports.
  for (int32_t id : engine.AccountIds()) held += engine.Held(id);
  report.Set("ledger", Json::Object()
                           .Add("openServices", int64_t(engine.OpenServices().size()))
                           .Add("held", MoneyText(held))
                           .Add("postingsSum", MoneyText(engine.PostingsSum())));
  WriteStored(model.store, model, report);
}
