// ScenarioRunner: leads a host through a scenario's steps. The exchange's steps set up the
// host's sessions and its tariff engine (accounts, currencies, orderable services, number
// analysis); the order's steps go through OrderScenario, on the order that the latest "open"
// opened. Each step reports what the module answered.
#pragma once

#include <memory>
#include <vector>

#include "cli/host_session.h"
#include "cli/scenario_file.h"
#include "scenario/order_scenario.h"

class PtHost;
class Report;
class Json;

class ScenarioRunner {
 public:
  ScenarioRunner(PtHost& host, Report& report) : FHost(host), FReport(report) {}
  void Run(const std::vector<ScenarioStep>& steps);
  void Run(const ScenarioStep& step);

 private:
  // Sets up the exchange for a step of the exchange; false for any other step.
  bool SetUpExchange(const ScenarioStep& step);
  OrderScenario::Outcome RunOrderStep(const ScenarioStep& step, Json& entry);
  OrderScenario& Order();

  PtHost& FHost;
  Report& FReport;
  std::unique_ptr<OrderScenario> FOrder;
};

// A pt-host run of a scenario text: {order} and {blank-id} filled with the next order number
// the host's store has not used (1111 in a new one), the steps, then the tariff summary.
// prepare, when given, runs first, on the started module and the open database. With
// ordersMustBePaid, a run whose orders are not all archived and paid fails (status 1), saying
// which and why.
int RunScenarioText(const HostOptions& options, std::string_view text, const std::string& name,
                    const HostCommand& prepare = {}, bool ordersMustBePaid = false);
// Every fault of the text before anything runs (ScenarioError).
void CheckScenarioText(std::string_view text, const std::string& name);
