// Parsing pt-host's command line.
#include "cli/command_line.h"

#include <cstdlib>

#include "cli/scenario_file.h"

namespace {
// Both usage texts begin with this. It ends in a line break, which ShortUsageText needs for its
// sentence to start on a line of its own.
const char kSynopsis[] =
    "usage: pt-host demo [MODULE] [options]\n"
    "       pt-host run SCENARIO [MODULE] [options]\n"
    "       pt-host record RECORDING demo|SCENARIO [MODULE] [options]\n"
    "       pt-host replay RECORDING [MODULE] [--json]\n"
    "       pt-host window [MODULE] [--db FILE|URI] [--name NAME]\n"
    "       pt-host check --db FILE|URI [--json]\n"
    "       pt-host --help\n";
}  // namespace

std::string ShortUsageText() {
  // The std::string makes the + a concatenation; two plain character arrays cannot be added.
  return std::string(kSynopsis) +
         "pt-host --help tells the commands, options and scenario steps.\n";
}

// The full help: the synopsis, then fixed text with the list of scenario steps from
// ScenarioVocabulary set in the middle. That list must end in a line break, or the paragraph on
// numbers would run on from its last step. The rest is written by hand, so a change to an option,
// a default or an exit status has to be made here too.
std::string UsageText() {
  return std::string(kSynopsis) +
         "\n"
         "Loads a payment-type module as the workstation does and leads it through orders:\n"
         "  demo     a service order from its stored text to its archive, charged by the\n"
         "           host's tariff engine: the charges, the account's balance before and\n"
         "           after, what is still open or held, and the blank as the store keeps it\n"
         "  run      the steps of a scenario file, each with what the module answered\n"
         "  record   runs the demo or a scenario and writes every message that passed, both\n"
         "           ways, with its block's bytes, to RECORDING\n"
         "  replay   sends a recording's messages to the module loaded afresh, answers its\n"
         "           call-outs as recorded, and lists every difference (status 1 if any)\n"
         "  window   the operator's workstation: the queue of orders, the module's window,\n"
         "           the exchange's calls, the clock and the trace\n"
         "  check    reads the whole database, changing nothing: every page and index, the\n"
         "           ledger's guards, and every promise of the ledger (each posted transfer\n"
         "           has its postings, balances equal postings, nothing is held by an ended\n"
         "           order, each order's marks and talk are charged once); each fault a line\n"
         "           (status 1 if any). Run it after a crash, a disk fault or a restore,\n"
         "           and from cron\n"
         "\n"
         "MODULE: the module file; by default pt_ServiceEx.so beside pt-host, or in the build\n"
         "tree's src/ folder. Options:\n"
         "  --db FILE|URI  the host's database, kept between runs: an SQLite file, or a\n"
         "                 PostgreSQL database that several hosts share\n"
         "                 (postgresql://[user@]host[:port]/db or postgresql:///db?host=DIR);\n"
         "                 by default the PT_DB environment variable, or one in memory;\n"
         "                 demo, and a scenario that sets up no exchange of its own, seed\n"
         "                 a new one with the demo's exchange\n"
         "  --json         one JSON document instead of plain lines\n"
         "  --trace        also every message and call-out, decoded\n"
         "  --module FILE  the module file, as MODULE\n"
         "\n"
         "Scenario steps, one a line ('#' begins a comment, \"...\" quotes a value):\n" +
         ScenarioVocabulary() +
         "Numbers are decimal or hex (0x...); <party> is A or B; <money> has up to four\n"
         "decimals (30.50); <code> is a message to the module by name (PTM_...) or number.\n"
         "{order} in a scenario is the next order number the database has not used (1111\n"
         "in a new one), {blank-id} the blank id that holds it. A call for party B comes only\n"
         "from execute (PgUp in the module's window); the hostile- steps attach calls unasked.\n"
         "\n"
         "Exit status: 0 done, 1 the run failed, the replay differs or the check found a\n"
         "fault, 2 a wrong command line, scenario or recording file.\n";
}

// Works in two passes: the loop takes out the options, wherever they stand, and gathers the other
// arguments in order; then the first of those picks the command and the rest are its files. A
// wrong line throws UsageError. When an option is repeated, the last value wins.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the argument after the option and moves the loop's own index past it, so that it is
    // not read again as a file or an option. It is taken as it stands, even when it begins with a
    // dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a file name");
      return args[++i];
    };
    // Help drops whatever was parsed so far and returns a default CommandLine. Arguments after it
    // are not looked at, but a wrong one before it has already thrown.
    if (arg == "--help" || arg == "-h") return CommandLine{};
    if (arg == "--json")
      line.options.json = true;
    else if (arg == "--trace")
      line.options.trace = true;
    else if (arg == "--db")
      line.options.dbPath = value();
    else if (arg == "--module")
      line.options.modulePath = value();
    else if (!arg.empty() && arg[0] == '-')
      throw UsageError("unknown option " + arg);
    else
      positional.push_back(arg);
  }
  // The database the environment names when the command line names none.
  if (line.options.dbPath.empty())
    if (const char* db = std::getenv("PT_DB")) line.options.dbPath = db;
  // Reached also with options alone, such as "--json" and nothing else.
  if (positional.empty()) throw UsageError("no command");
  const std::string command = positional[0];
  // With the command's own name, the positional count must lie between 1 + needed and 2 + needed;
  // the one extra place is for the module.
  size_t needed = 0;  // files the command must have after its name
  if (command == "demo") {
    line.command = CommandLine::Command::Demo;
  } else if (command == "run") {
    line.command = CommandLine::Command::Run;
    needed = 1;
  } else if (command == "record") {
    line.command = CommandLine::Command::Record;
    needed = 2;
  } else if (command == "replay") {
    line.command = CommandLine::Command::Replay;
    needed = 1;
  } else if (command == "check") {
    line.command = CommandLine::Command::Check;
    if (positional.size() > 1) throw UsageError("check takes its database as --db FILE|URI");
    // PT_DB has been applied by now, so a database named there is enough. An empty value counts as
    // none.
    if (line.options.dbPath.empty()) throw UsageError("check needs --db FILE|URI");
    // Returns before the counting below, which would allow one more argument as a module.
    return line;
  } else {
    throw UsageError("unknown command " + command);
  }
  // The command itself is there, so this cannot fail for demo, whose needed is 0. Past this check
  // positional[1], and for record positional[2], can be read without a further test.
  if (positional.size() < 1 + needed)
    throw UsageError(command + " needs " + (needed == 2 ? "a recording file and demo or a scenario"
                                                        : "a file"));
  if (positional.size() > 2 + needed) throw UsageError("too many files for " + command);
  // The extra argument is the module, and it comes last: "run a.txt m.so" has 3 = 2 + 1
  // positionals, so m.so is the module, while "run a.txt" has 2 and leaves modulePath as --module
  // set it or empty.
  if (positional.size() == 2 + needed) {
    if (!line.options.modulePath.empty()) throw UsageError("the module is given twice");
    line.options.modulePath = positional.back();
  }
  switch (line.command) {
    case CommandLine::Command::Run: line.scenarioPath = positional[1]; break;
    case CommandLine::Command::Record:
      line.recordingPath = positional[1];
      // The word demo leaves scenarioPath empty. A scenario file of that very name can still be
      // given as ./demo.
      if (positional[2] != "demo") line.scenarioPath = positional[2];
      // Record sets the path in the options as well; replay fills recordingPath alone.
      line.options.recordPath = line.recordingPath;
      break;
    case CommandLine::Command::Replay: line.recordingPath = positional[1]; break;
    default: break;
  }
  return line;
}
