// LedgerAudit: what a database file of pt-host must hold however its writers ran, at once or
// killed half-way, read from the file after they stopped: one readable line per fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_runs.h"

struct LedgerExpectation {
  int32_t account = 1;  // the debit account the runs charge
  // Before the runs: its balance, what the revenue account had got, what services had charged it.
  int64_t startBalance = 0, startRevenue = 0, startCharged = 0;
  // What the runs that finished said they stored: each is in the file, once.
  std::vector<StoredOrder> reported;
  // How many stored orders the file may hold: a killed run may or may not have stored its own.
  size_t fewestOrders = 0, mostOrders = 0;
  // What the runs charged in all, when every one of them finished.
  std::optional<int64_t> charges;
  // A killed run may leave a service open, still holding its reservation.
  bool openServicesAllowed = false;
  // Whether the revenue came from this account alone (other accounts' runs pay it too).
  bool soleAccount = true;
};

// The expectation's start, read from the file as it is now, before the runs.
void ReadStart(const std::string& path, LedgerExpectation& expected);

// Empty: every promise held. Opens the file as pt-host does (so a log a killed run left is
// recovered first), and closes it again.
std::vector<std::string> LedgerFaults(const std::string& path, const LedgerExpectation& expected);
