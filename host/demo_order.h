// The demo: the typical service order end to end on the module, with the host's blank store
// and tariff engine in a database (a fresh one is seeded with the demo's exchange).
#pragma once

#include <string>

struct DemoOptions {
  std::string modulePath;             // e.g. build/src/pt_ServiceEx.so
  std::string database = ":memory:";  // the database file; in memory when not given
  bool trace = false;                 // also print every message and call-out
};

// Runs the order and prints what happened: the order's steps, the charges and the account's
// balance before and after, and the blank as the store keeps it. The exit code: 0 when the
// order ran, 1 when the module or the database failed.
int RunDemo(const DemoOptions& options);
