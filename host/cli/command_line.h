// The pt-host command line: a command, its files, and the options of the run.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/host_session.h"

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  enum class Command { Help, Demo, Run, Record, Replay, Check };
  Command command = Command::Help;
  std::string scenarioPath;   // run; record of a scenario (empty: record the demo)
  std::string recordingPath;  // record, replay
  HostOptions options;        // modulePath empty: the caller's default
};

// UsageError saying what is wrong.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
// The commands' forms alone, for a command line that was wrong.
std::string ShortUsageText();
