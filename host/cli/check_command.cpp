/*
 * Runs the whole check of one database and turns the outcome into a report on stdout and an exit
 * status. CheckStore calls back with what it is doing, and those texts pass through a lambda to
 * one progress line on stderr, so redirected results stay free of it. A DatabaseError from opening
 * or checking ends in the same report and status 1.
 */
#include "cli/check_command.h"

#include <unistd.h>

#include <cstdio>

#include "cli/report.h"
#include "store/database.h"
#include "store/store_check.h"

namespace {
// The line of what the check does now, written over itself on a terminal; nothing elsewhere
// (a log from cron gets the result alone).
class ProgressLine {
 public:
  ProgressLine() : FShown(isatty(STDERR_FILENO) != 0) {}
  ~ProgressLine() { Clear(); }
  void Show(const std::string& text) {
    if (!FShown) return;
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    FDirty = true;
  }
  void Clear() {
    // Without a line shown there is nothing to erase, so a second Clear, as from the destructor,
    // writes nothing.
    if (!FDirty) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    FDirty = false;
  }

 private:
  bool FShown;
  bool FDirty = false;
};
}  // namespace

int RunCheck(const HostOptions& options) {
  Report report(options.json, stdout);
  int status = 0;
  const int64_t start = Database::NowMs();
  try {
    const std::shared_ptr<Database> db = Database::OpenToCheck(options.dbPath);
    report.Set("database", db->Name());
    // Declared inside the try, so when CheckStore throws, its destructor erases the line before
    // the handler prints the error.
    ProgressLine line;
    const StoreCheck check =
        CheckStore(*db, [&line](const std::string& doing) { line.Show(doing); });
    line.Clear();
    for (const std::string& fault : check.faults)
      report.Append("faults", Json(fault), "fault: " + fault);
    if (!check.unchecked.empty()) report.Set("unchecked", check.unchecked);
    // Whole seconds, rounded down: 2999 ms gives "2 s".
    const std::string seconds = std::to_string((Database::NowMs() - start) / 1000) + " s";
    report.Set("result", check.faults.empty()
                             ? "whole (" + seconds + ")"
                             : std::to_string(check.faults.size()) + " fault(s) (" + seconds + ")");
    status = check.faults.empty() ? 0 : 1;
  } catch (const DatabaseError& e) {
    if (options.json)
      report.Set("error", std::string(e.what()));
    else
      std::fprintf(stderr, "pt-host: %s\n", e.what());
    status = 1;
  }
  report.Finish();
  return status;
}
