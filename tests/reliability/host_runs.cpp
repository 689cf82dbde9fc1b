// Child processes of pt-host for the process-level tests.
#include "host_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>

#include "store/tariff_engine.h"

// Runs pt-host processes and turns what they print back into values a test can compare. StartHost
// returns a HostRun with the pid and output path; WaitHost takes it, reaps the process and only
// then reads the file. StoredOrderOf picks the stored order out of that text. The remaining
// functions prepare a run's arguments and scenario, or expire the reservations left behind.
extern char** environ;

namespace {
constexpr char kPlatform[] = "QT_QPA_PLATFORM=offscreen";

// The test's environment with the offscreen platform in place of any other.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> variables;
  // 16 is the length of "QT_QPA_PLATFORM=" with its equals sign, so a variable whose name merely
  // begins alike is kept.
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) variables.emplace_back(*entry);
  variables.emplace_back(kPlatform);
  return variables;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged while they are
// used; the closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}
}  // namespace

std::string HostExit::Describe() const {
  std::string text = exited ? "exit " + std::to_string(status) : "signal " + std::to_string(signal);
  // The last lines tell what went wrong; the whole output of a demo is long.
  constexpr size_t kTail = 600;
  text += output.size() > kTail ? ", output ending: ..." + output.substr(output.size() - kTail)
                                : ", output: " + output;
  return text;
}

HostRun StartHost(const std::vector<std::string>& arguments, const std::string& outputPath) {
  HostRun run;
  run.outputPath = outputPath;
  std::vector<std::string> argv{PT_HOST_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment();
  std::vector<char*> argvPointers = Pointers(argv), envpPointers = Pointers(envp);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Duplicated after stdout is opened, so that both share one file offset and neither overwrites
  // the other's text.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns its error number; on failure run.pid stays -1, which WaitHost checks.
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                  envpPointers.data()) == 0)
    run.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

HostExit WaitHost(const HostRun& run) {
  HostExit result;
  if (run.pid < 0) {
    result.output = "(pt-host could not be started)";
    return result;
  }
  int status = 0;
  // A signal handled by the test can interrupt the wait before the child has ended, so it is
  // repeated.
  while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  if (result.exited) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  std::ifstream in(run.outputPath, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(in), {});
  return result;
}

HostExit RunHost(const std::vector<std::string>& arguments, const std::string& outputPath) {
  return WaitHost(StartHost(arguments, outputPath));
}

std::vector<std::string> DemoArguments(const std::string& database) {
  return {"demo", PT_SERVICE_MODULE, "--db", database};
}

std::optional<StoredOrder> StoredOrderOf(const std::string& output) {
  static const std::regex line(
      "stored blank: record 0x([0-9A-Fa-f]+), blank id 0x([0-9A-Fa-f]+), [^\n]*?order (-?[0-9]+),");
  std::smatch match;
  if (!std::regex_search(output, match, line)) return std::nullopt;
  // The handles are parsed as unsigned, so one with its top bit set becomes a negative int64_t
  // where stoll would throw; 0x5100 gives 20736.
  return StoredOrder{int64_t(std::stoull(match[1], nullptr, 16)),
                     int64_t(std::stoull(match[2], nullptr, 16)), int32_t(std::stol(match[3]))};
}

std::string ScenarioFor(int32_t account, const std::string& phone) {
  std::ifstream in(std::string(PT_SCENARIO_DIR) + "/talk_125s.pts", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  const auto replaceAll = [&text](const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text: for phone 111, "=111" is replaced by itself and
    // would otherwise be found again for ever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replaceAll("account 1 phones=111", "account " + std::to_string(account) + " phones=" + phone);
  replaceAll("=111", "=" + phone);
  return text;
}

void ExpireAsMuchLater(const std::string& database) {
  constexpr int64_t kLongestTimeout = 31 * 86400;
  TariffEngine engine(Database::Open(database));
  // The clock runs 2678401 seconds ahead, for this engine object only, and must be set before the
  // expiry.
  engine.SetClock([] { return int64_t(std::time(nullptr)) + kLongestTimeout + 1; });
  engine.ExpireReservations();
}
