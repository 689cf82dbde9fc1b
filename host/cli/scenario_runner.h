// ScenarioRunner: leads a host through a scenario's steps. The exchange's steps set up the
// host's sessions and its tariff engine (accounts, currencies, orderable services, number
// analysis); the order's steps go through OrderScenario, on the order that the latest "open"
// opened. Each step reports what the module answered.
#pragma once

#include <memory>
#include <vector>

#include "cli/scenario_file.h"
#include "order_scenario.h"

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
