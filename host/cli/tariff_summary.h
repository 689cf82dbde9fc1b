// The tariffication after a run, as pt-host reports it from the host's tariff engine: each
// account with its balance before and after, the tariff services of the run's orders with
// what each charged, what the ledger still holds, and the run's blanks as the store keeps
// them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/scenario_file.h"

class PtHost;
class Report;

class TariffSummary {
 public:
  // Takes the balances of the accounts the engine has before the run.
  explicit TariffSummary(PtHost& host);
  // An account a step set up during the run was, before it, the balance the step gave.
  void Write(const std::vector<ScenarioStep>& steps, Report& report) const;
  // Why an order of the run is not archived and paid (not stored archived, a tariff service
  // left open, something owed); empty when every one is.
  std::string NotPaid() const;

 private:
  PtHost& FHost;
  std::map<int32_t, int64_t> FBefore;
};

// Ten-thousandths as an amount: two decimals, four when the last two are not zero.
std::string MoneyText(int64_t tenThousandths);
