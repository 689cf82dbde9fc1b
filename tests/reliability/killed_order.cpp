// A host killed after a step of its order: the steps run in a child process, which then
// kills itself.
#include "killed_order.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "cli/host_clock.h"
#include "cli/report.h"
#include "cli/scenario_runner.h"
#include "exchange/pt_host.h"

namespace {
[[noreturn]] void StepsThenDie(const std::string& module, const std::string& database,
                               const std::string& scenario, size_t steps) {
  try {
    PtHost host(module);
    host.Model().UseDatabase(Database::Open(database));
    host.Model().tariff.UseEngine();
    HostClock::Set(HostClock::RealSeconds(), &host.GetTrace());
    if (!host.Initialize(0).result) _exit(3);
    std::FILE* out = std::fopen("/dev/null", "w");
    Report report(false, out);
    ScenarioRunner runner(host, report);
    const std::vector<ScenarioStep> all = ReadScenario(scenario, "killed order");
    for (size_t i = 0; i < steps && i < all.size(); ++i) runner.Run(all[i]);
    // Here, with the host and the module as the steps left them: nothing is finalized.
    raise(SIGKILL);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "killed order: %s\n", e.what());
  }
  _exit(3);
}
}  // namespace

bool RunStepsThenKill(const std::string& module, const std::string& database,
                      const std::string& scenario, size_t steps) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) StepsThenDie(module, database, scenario, steps);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string Quoted(const std::string& utf8) {
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '\r')
      quoted += "\\r";
    else if (c == '\n')
      quoted += "\\n";
    else if (c == '"' || c == '\\')
      quoted += std::string("\\") + c;
    else
      quoted += c;
  }
  return quoted + "\"";
}
