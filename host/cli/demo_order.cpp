// The demo order: the built-in scenario run on the module with the tariff engine charging
// it, on the engine's demo seed; a demo whose order is not archived and paid fails.
#include "cli/demo_order.h"

#include "cli/report.h"
#include "cli/scenario_runner.h"
#include "demo_order_text.h"
#include "exchange/pt_host.h"

int RunDemo(const DemoOptions& options) {
  return RunScenarioText(
      options, kDemoOrderScenario, "demo_order.pts", [](PtHost& host, Report& report) {
        TariffEngine& engine = host.Model().tariff.Engine();
        // A fresh database gets the demo's exchange; one that has accounts keeps its own.
        engine.SeedWhenFresh({"error_texts", "demo"});
        // Reservations an earlier run left unfinished for too long are charged first.
        for (int32_t id : engine.ExpireReservations())
          report.Append("expired", Json::Object().Add("service", id),
                        "service " + std::to_string(id) +
                            " expired: its order charged what it had yet to pay, the rest owed");
      },
      true);
}
