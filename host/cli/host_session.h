// HostSession: one pt-host run on a module: it loads and initializes the module, lets the
// command lead the exchange, finalizes it, and reports, as the options ask, the trace and a
// recording of everything that passed. Faults end the run with a message and status 1.
#pragma once

#include <functional>
#include <string>

#include "exchange/pt_host.h"

class Report;

struct HostOptions {
  std::string modulePath;
  std::string dbPath;      // the host's database file or URI; empty: one in memory
  bool trace = false;      // print every message and call-out
  bool json = false;       // one JSON document instead of plain lines
  std::string recordPath;  // write the exchange here; empty: no recording
  // The operator's keys in the module's windows; none: the module cannot be asked to execute.
  PtHost::Keyboard keyboard;
};

// What the command does between the module's start and its end. It may throw: the run
// then reports the fault, still finalizes the module and records what passed.
using HostCommand = std::function<void(PtHost& host, Report& report)>;

// The run's exit status: 0, or 1 after a fault (also when the module did not start).
int RunOnModule(const HostOptions& options, const HostCommand& command);
