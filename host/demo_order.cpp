// The demo order: the built-in scenario run on the module, and its summary.
#include "demo_order.h"

#include "cli/report.h"
#include "cli/scenario_runner.h"
#include "cli/tariff_summary.h"
#include "demo_order_text.h"

int RunDemo(const DemoOptions& options) {
  const std::vector<ScenarioStep> steps = ReadScenario(kDemoOrderScenario, "demo_order.pts");
  return RunOnModule(options, [&](PtHost& host, Report& report) {
    ScenarioRunner(host, report).Run(steps);
    ReportTariffSummary(host, steps, report);
  });
}
