// The demo order that `pt-host demo` runs: the service order of the scenario file
// host/scenario/demo_order.pts (built into the program) on the tariff engine's demo seed,
// which a fresh database gets; each step with what the module answered, then the account's
// balance before and after, the charges, what the ledger still holds and the stored blank.
#pragma once

#include "cli/host_session.h"

using DemoOptions = HostOptions;

// The exit status: 0, or 1 when the module could not be loaded or a step failed.
int RunDemo(const DemoOptions& options);
