// The demo order that `pt-host demo` runs: the service order of the scenario file
// host/scenarios/demo_order.pts (built into the program), each step with what the module
// answered, then the accounts' balances before and after and the tariff services.
#pragma once

#include "cli/host_session.h"

using DemoOptions = HostOptions;

// The exit status: 0, or 1 when the module could not be loaded or a step failed.
int RunDemo(const DemoOptions& options);
