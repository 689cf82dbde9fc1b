// The workstation's command line and its application.
#include "run_workstation.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "exchange/pt_host.h"
#include "workstation_exchange.h"
#include "workstation_window.h"

namespace {
// Turns the command line into a running workstation: the arguments pick the module, the database
// and the station name, then the host, its exchange and the window are built in that order and
// Qt's event loop runs. Help, bad arguments and a missing display return before the module is
// loaded. An exception thrown while these are built becomes a line on stderr and exit code 1.
constexpr char kUsage[] =
    "usage: pt-workstation [<module file>] [--db FILE|URI] [--name NAME]\n"
    "       pt-workstation --help\n"
    "\n"
    "The operator's workstation: loads the payment-type module (by default the one built in\n"
    "this tree) and opens a window with the queue of orders, the exchange's actions,\n"
    "the module's blank window, the account's balance, the order's charges and the trace.\n"
    "--db FILE keeps the orders, the tariff engine and its ledger in that SQLite database,\n"
    "--db URI (postgresql://...) in that PostgreSQL database, which several workstations\n"
    "share (created and seeded with the demo's exchange when new); without --db, the\n"
    "database PT_DB names; without either they are kept in memory for the session.\n"
    "--name NAME is the workstation's name, which the other workstations sharing the\n"
    "database show on the orders it works (by default this machine's name and the process\n"
    "id). An order opened here is claimed for 60 seconds, renewed while its blank is open,\n"
    "and given up when the blank ends or the workstation closes.\n";

constexpr char kNoDisplay[] =
    "pt-workstation: no display to open the window on: run it in a desktop session, under\n"
    "xvfb-run, or with QT_QPA_PLATFORM=offscreen\n";

// Whether Qt has a screen: a platform named by QT_QPA_PLATFORM, or an X or Wayland display.
bool HasDisplay() {
  // A variable set to an empty string counts as unset. No connection is tried, so a DISPLAY naming
  // a server that is not running still passes.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}
}  // namespace

int RunWorkstation(int argc, char** argv) {
  std::string module = PT_DEFAULT_MODULE;
  std::string db;
  std::string name;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A final --db without a value fails this test and ends as an unknown option with code 2. An
    // empty value is accepted and leaves the choice to PT_DB, whereas --name refuses one.
    if (arg == "--db" && i + 1 < argc) {
      db = argv[++i];
    } else if (arg == "--name" && i + 1 < argc && *argv[i + 1] != '\0') {
      name = argv[++i];
    } else if (!arg.empty() && arg.front() != '-') {
      // The last module argument wins.
      module = arg;
    } else {
      std::fprintf(stderr, "pt-workstation: unknown option %s\n", argv[i]);
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (db.empty())
    if (const char* named = std::getenv("PT_DB")) db = named;
  // Declared outside the try block so that it outlives the window and the host. It stays null when
  // the caller already has an application.
  std::unique_ptr<QApplication> app;
  if (!QApplication::instance()) {
    // Qt would abort without a display to draw on: say what to do instead.
    if (!HasDisplay()) {
      std::fputs(kNoDisplay, stderr);
      return 2;
    }
    app = std::make_unique<QApplication>(argc, argv);
  }
  try {
    // A null database keeps the orders in memory. The window refers to the host, so the host is
    // built first and destroyed last.
    PtHost host(module, db.empty() ? nullptr : Database::Open(db));
    SetUpWorkstationExchange(host.Model());
    WorkstationWindow::Options options;
    options.station.name = name;
    WorkstationWindow window(host, std::move(options));
    window.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-workstation: %s\n", e.what());
    return 1;
  }
}
