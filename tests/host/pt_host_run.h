// pt-host run as a person runs it, from a shell: its exit status and what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct PtHostOutcome {
  int status = -1;
  std::string out;
};

// pt-host with the arguments (a shell's words): stdout, with stderr too unless only the
// document is wanted (Qt may warn on stderr).
inline PtHostOutcome PtHostRun(const std::string& args, bool withErrors = true) {
  const std::string command =
      std::string(PT_HOST_PROGRAM) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  PtHostOutcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}
