// pt-host: loads a payment-type module as the workstation does and leads it through the demo
// order or a scenario file, records the exchange or replays a recording, and prints what
// the module answered, as plain lines or one JSON document.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/command_line.h"
#include "cli/exchange_recording.h"
#include "cli/report.h"
#include "cli/scenario_runner.h"
#include "cli/demo_order.h"
#include "exchange/pt_module.h"
#include "module_keyboard.h"
#include "run_workstation.h"
#include "support/dynamic_library.h"
#include "support/program_log.h"

namespace fs = std::filesystem;

namespace {
// The module beside pt-host (installed together), else where the build tree puts it.
std::string DefaultModulePath() {
  const std::string kModuleFile = std::string("pt_ServiceEx") + kDynamicLibraryExtension;
  const fs::path folder = fs::path(HostExePath()).parent_path();
  const fs::path beside = folder / kModuleFile;
  std::error_code error;
  if (fs::exists(beside, error)) return beside.string();
  return (folder.parent_path() / "src" / kModuleFile).string();
}

// A fault before anything ran: a message, as a JSON document when JSON was asked for.
int Refuse(bool json, const std::string& message, int status) {
  if (json) {
    Report report(true, stdout);
    report.Set("error", message);
    report.Finish();
  } else {
    std::fprintf(stderr, "pt-host: %s\n", message.c_str());
  }
  return status;
}

int RunScenario(const CommandLine& line) {
  const std::string text = ScenarioText(line.scenarioPath);
  CheckScenarioText(text, line.scenarioPath);
  const bool ownExchange = SetsUpAnExchange(text);
  return RunScenarioText(line.options, text, line.scenarioPath, [&](PtHost& host, Report& report) {
    report.Set("scenario", line.scenarioPath);
    // A scenario that sets up no accounts of its own runs on the demo's exchange, as the demo
    // does, when the database has none yet.
    if (!ownExchange && host.Model().tariff.Engine().SeedWhenFresh({"error_texts", "demo"}))
      report.Set("exchange", "the demo's, in a new database");
  });
}

// A recording is written after the run: a file that cannot be written stops the run first,
// before it charges anything.
void CheckWritable(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) throw RecordingError(path + ": cannot be written");
}

int ReplayRecording(const CommandLine& line) {
  const std::vector<RecordedMessage> recording = ReadRecording(line.recordingPath);
  Report report(line.options.json, stdout);
  report.Set("module", line.options.modulePath);
  report.Set("recording", line.recordingPath);
  const std::vector<ReplayDifference> differences =
      Replay(line.options.modulePath, recording, line.options.keyboard);
  for (const ReplayDifference& d : differences)
    report.Append("differences",
                  Json::Object()
                      .Add("index", int64_t(d.index))
                      .Add("message", d.message)
                      .Add("field", d.field)
                      .Add("recorded", d.recorded)
                      .Add("replayed", d.replayed),
                  "message " + std::to_string(d.index) + " " + d.message + ": " + d.field +
                      " recorded " + d.recorded + ", replayed " + d.replayed);
  report.Set("replayed", Json::Object()
                             .Add("messages", int64_t(recording.size()))
                             .Add("differences", int64_t(differences.size())));
  report.Finish();
  return differences.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The workstation window takes its own command line:
  // pt-host window [MODULE] [--db FILE] [--name NAME].
  if (!args.empty() && args.front() == "window") {
    std::vector<char*> windowArgs{argv[0]};
    windowArgs.insert(windowArgs.end(), argv + 2, argv + argc);
    return RunWorkstation(int(windowArgs.size()), windowArgs.data());
  }
  CommandLine line;
  try {
    line = ParseCommandLine(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
    std::fputs(ShortUsageText().c_str(), stderr);
    return 2;
  }
  if (line.command == CommandLine::Command::Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (line.options.modulePath.empty()) line.options.modulePath = DefaultModulePath();
  // The operator's keys reach the module's windows, which pt-host draws off screen.
  line.options.keyboard = OffScreenModuleWindows();
  try {
    switch (line.command) {
      case CommandLine::Command::Demo: return RunDemo(line.options);
      case CommandLine::Command::Run: return RunScenario(line);
      case CommandLine::Command::Record:
        CheckWritable(line.recordingPath);
        return line.scenarioPath.empty() ? RunDemo(line.options) : RunScenario(line);
      case CommandLine::Command::Replay: return ReplayRecording(line);
      case CommandLine::Command::Check: return RunCheck(line.options);
      case CommandLine::Command::Help: break;
    }
  } catch (const ScenarioError& e) {
    return Refuse(line.options.json, e.what(), 2);
  } catch (const RecordingError& e) {
    return Refuse(line.options.json, e.what(), 2);
  } catch (const std::exception& e) {
    return Refuse(line.options.json, e.what(), 1);
  }
  return 0;
}
