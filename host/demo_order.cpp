// The demo order: the built-in scenario run on the module with the tariff engine charging
// it, then its summary: the charges, the balance before and after, what is still open or
// held, and the blank as the store keeps it.
#include "demo_order.h"

#include <cstdio>

#include "cli/report.h"
#include "cli/scenario_runner.h"
#include "cli/tariff_summary.h"
#include "demo_order_text.h"
#include "pt_host.h"

namespace {
constexpr int32_t kFirstOrderNo = 1111, kDatabaseIndex = 2;

// A fresh database gets the demo's exchange; one that has accounts keeps its own.
void SeedWhenFresh(TariffEngine& engine) {
  if (!engine.AccountIds().empty()) return;
  engine.Seed("error_texts");
  engine.Seed("demo");
}

// The next order number the store has not used, so that a database run again keeps every
// order apart.
int32_t NextOrderNo(Database& db) {
  return int32_t(db.QueryInt("SELECT max(order_no) + 1 FROM blanks", kFirstOrderNo));
}

// The built-in scenario with {order} and {blank-id} filled in.
std::string DemoText(int32_t orderNo) {
  const int64_t blankId = (int64_t(kDatabaseIndex) << 32) | uint32_t(orderNo);
  char blankIdText[24];
  std::snprintf(blankIdText, sizeof blankIdText, "0x%llX",
                static_cast<unsigned long long>(blankId));
  const std::pair<std::string, std::string> fills[] = {{"{order}", std::to_string(orderNo)},
                                                       {"{blank-id}", blankIdText}};
  std::string text(kDemoOrderScenario);
  for (const auto& [placeholder, value] : fills)
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  return text;
}
}  // namespace

int RunDemo(const DemoOptions& options) {
  return RunOnModule(options, [&](PtHost& host, Report& report) {
    ExchangeModel& exchange = host.Model();
    TariffEngine& engine = exchange.tariff.Engine();
    SeedWhenFresh(engine);
    // Reservations an earlier run left unfinished for too long are let go first.
    for (int32_t id : engine.ExpireReservations())
      report.Append("expired", Json::Object().Add("service", id),
                    "service " + std::to_string(id) + " expired: its reservation was voided");
    const std::vector<ScenarioStep> steps =
        ReadScenario(DemoText(NextOrderNo(*exchange.database)), "demo_order.pts");
    const TariffSummary summary(host);
    ScenarioRunner(host, report).Run(steps);
    summary.Write(steps, report);
  });
}
