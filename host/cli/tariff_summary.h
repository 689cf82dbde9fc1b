// The tariffication after a run, as pt-host reports it: each account the scenario set up,
// with its balance then and now, and each tariff service the module created.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/scenario_file.h"

class PtHost;
class Report;

void ReportTariffSummary(PtHost& host, const std::vector<ScenarioStep>& steps, Report& report);

// Ten-thousandths as an amount: two decimals, four when the last two are not zero.
std::string MoneyText(int64_t tenThousandths);
