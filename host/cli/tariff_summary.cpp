// The summary of accounts and tariff services after a run.
#include "cli/tariff_summary.h"

#include <cstdio>

#include "cli/report.h"
#include "pt_host.h"
#include "support/text.h"
#include "tariff_model.h"

std::string MoneyText(int64_t tenThousandths) {
  const uint64_t magnitude = tenThousandths < 0 ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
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

void ReportTariffSummary(PtHost& host, const std::vector<ScenarioStep>& steps, Report& report) {
  const TariffModel& tariff = host.Model().tariff.Model();
  for (const ScenarioStep& step : steps) {
    if (step.verb != "account") continue;
    const int32_t id = int32_t(step.Int("id"));
    auto account = tariff.accounts.find(id);
    const int64_t before = step.Money("balance");
    const int64_t after = account == tariff.accounts.end() ? before : account->second.balance;
    report.Append("accounts",
                  Json::Object()
                      .Add("id", id)
                      .Add("before", MoneyText(before))
                      .Add("after", MoneyText(after))
                      .Add("charged", MoneyText(before - after)),
                  "account " + std::to_string(id) + ": " + MoneyText(before) + " before, " +
                      MoneyText(after) + " after, " + MoneyText(before - after) + " charged");
  }
  for (const auto& [id, service] : tariff.services) {
    const char* side = service.side == 2 ? "calling" : "called";
    report.Append("services",
                  Json::Object()
                      .Add("id", id)
                      .Add("side", side)
                      .Add("seconds", service.lastDuration)
                      .Add("notes", Json::FromCp1251(service.notes))
                      .Add("charged", MoneyText(service.charged))
                      .Add("finishes", service.finishes),
                  "tariff service " + std::to_string(id) + " (" + side + " side): " +
                      std::to_string(service.lastDuration) + " s, notes \"" +
                      Cp1251ToUtf8(service.notes) + "\", charged " + MoneyText(service.charged) +
                      ", finished " + std::to_string(service.finishes) + " time(s)");
  }
}
