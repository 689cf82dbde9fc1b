// Program log: hourly files under a lock, and the optional log-server library.
#include "support/program_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/clock.h"
#include "support/ini_file.h"

namespace fs = std::filesystem;

// Writes the module's log lines to a server library or to hourly files. OpenProgramLog works out
// the host and module names, the file pattern and the server settings, and creates the shared
// ProgramLog, which WriteLog uses until CloseProgramLog deletes it. A tUniLog write first tries
// SendToServer; when that gives false, the tFileLog method of the same name goes on to
// WriteToFile, which asks the virtual GetFileName for the current path. FLock covers the file path
// only, not the server call.
const char* const kLogServerLibrary = "Sarvik.so";

std::string HostExeName;
std::string ModuleName;
tUniLog* ProgramLog = nullptr;

namespace {
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Quotes text for a date-time pattern so that it is copied literally: a run without
// double quotes goes in double quotes, a double quote itself in single quotes.
std::string QuoteLiteral(const std::string& text) {
  // For the text a"b the result is "a"'"'"b": the run, the quote, the second run. After the last
  // run, start is one past the end, which stops the loop.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t quote = text.find('"', start);
    if (quote == std::string::npos) quote = text.size();
    if (quote > start) out += '"' + text.substr(start, quote - start) + '"';
    if (quote < text.size()) out += "'\"'";
    start = quote + 1;
  }
  return out;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // write may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}
}  // namespace

std::string tFileLog::GetFileName() { return FFileName; }

bool tFileLog::WriteLine(const std::string& text) { return WriteToFile(text, {}, true); }
bool tFileLog::WriteLineTagged(const std::string& text, const std::string& tag) {
  return WriteToFile(text, tag, true);
}
bool tFileLog::WriteRaw(const std::string& text) { return WriteToFile(text, {}, false); }
bool tFileLog::WriteRawTagged(const std::string& text, const std::string& tag) {
  return WriteToFile(text, tag, false);
}

bool tFileLog::WriteToFile(const std::string& text, const std::string& tag, bool stamped) {
  // Taken before GetFileName, because the hourly override stores its result in FFileName.
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::string name = GetFileName();
  // The tag goes before the file name, not the folder: tag T turns Logs/2024_05_06/13_m.log into
  // Logs/2024_05_06/T_13_m.log.
  if (!tag.empty() && !name.empty()) name = FolderOf(name) + tag + "_" + NameOf(name);
  if (name.empty()) return false;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::lseek(fd, 0, SEEK_END) < 0) {
    ::close(fd);
    return false;
  }
  std::string line = stamped ? FormatDateTime("HH:NN:SS.ZZZ ", Now()) + text : text;
  line += "\r\n";
  if (line.size() > kMaxLineBytes) line.resize(kMaxLineBytes);
  const bool written = WriteAll(fd, line.data(), line.size());
  ::close(fd);
  return written;
}

std::string tTimeSeparatedFileLog::GetFileName() {
  const std::string path = FormatDateTime(FFileNamePattern, Now());
  std::error_code error;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, error);
  // An empty name tells WriteToFile to give up, so a folder that cannot be created makes the write
  // return false. A folder that exists already is no error.
  FFileName = error || path.empty() ? std::string() : path;
  return FFileName;
}

tUniLog::tUniLog(std::string pattern, const std::string& settings, const std::string& libraryName)
    : tTimeSeparatedFileLog(std::move(pattern)) {
  if (settings.empty()) return;
  FLibrary = LoadModuleNear(libraryName);
  if (!FLibrary) return;
  auto init = reinterpret_cast<tServerInit>(dlsym(FLibrary, "DLL_Initialize"));
  auto done = reinterpret_cast<tServerDone>(dlsym(FLibrary, "DLL_Finalize"));
  auto send = reinterpret_cast<tServerSend>(dlsym(FLibrary, "DLL_MessageToLogServer"));
  // All three entry points are needed. Without them the FServer pointers stay null, so each write
  // goes to the file and the destructor does not touch the library closed here.
  if (!init || !done || !send) {
    dlclose(FLibrary);
    return;
  }
  FServerInit = init;
  FServerDone = done;
  FServerSend = send;
  // The result is only kept for ServerResult; server mode is on whatever it is, and each send is
  // judged by its own result.
  FServerResult = FServerInit(settings.c_str(), 500);
}

tUniLog::~tUniLog() {
  if (FServerDone) {
    // The library's own clean-up must run while its code is still loaded.
    FServerDone();
    dlclose(FLibrary);
  }
}

bool tUniLog::SendToServer(TDateTime time, const std::string& tag, const std::string& text) {
  if (!FServerSend) return false;
  FServerResult =
      FServerSend(time, HostExeName.c_str(), ModuleName.c_str(), tag.c_str(), text.c_str());
  return FServerResult != 0;
}

bool tUniLog::WriteLine(const std::string& text) {
  return SendToServer(Now(), {}, text) || tFileLog::WriteLine(text);
}
bool tUniLog::WriteLineTagged(const std::string& text, const std::string& tag) {
  return SendToServer(Now(), tag, text) || tFileLog::WriteLineTagged(text, tag);
}
bool tUniLog::WriteRaw(const std::string& text) {
  // Raw lines carry time 0.0 where stamped ones carry the current time, just as the file version
  // leaves out the stamp.
  return SendToServer(0.0, {}, text) || tFileLog::WriteRaw(text);
}
bool tUniLog::WriteRawTagged(const std::string& text, const std::string& tag) {
  return SendToServer(0.0, tag, text) || tFileLog::WriteRawTagged(text, tag);
}

bool WriteLog(const std::string& text) {
  // Nothing thrown while logging may reach the caller, who may be handling a failure already.
  try {
    if (!ProgramLog) return false;
    ProgramLog->WriteLine(text);
    return true;
  } catch (...) {
    return false;
  }
}

std::string HostExePath() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

std::string ModulePath() {
  Dl_info info{};
  // Looking up the address of a function in this module gives the file that holds it, which is the
  // shared library and not the host when the module is loaded as one.
  if (!dladdr(reinterpret_cast<void*>(&OpenProgramLog), &info) || !info.dli_fname) return {};
  std::error_code error;
  const fs::path path = fs::canonical(info.dli_fname, error);
  return error ? std::string(info.dli_fname) : path.string();
}

std::string LogFileNamePattern(const std::string& folder, const std::string& moduleName) {
  // Folder and module names are quoted because their letters could otherwise be read as date
  // fields; only YYYY, MM, DD and HH stay open to formatting.
  return QuoteLiteral(folder + "Logs/") + "YYYY" + QuoteLiteral("_") + "MM" + QuoteLiteral("_") +
         "DD" + QuoteLiteral("/") + "HH" + QuoteLiteral("_" + moduleName + ".log");
}

void OpenProgramLog() {
  if (ProgramLog) return;
  try {
    const std::string hostPath = HostExePath();
    HostExeName = NameOf(hostPath);
    ModuleName = NameOf(ModulePath());
    if (ModuleName.empty()) return;
    const std::string pattern = LogFileNamePattern(FolderOf(hostPath), ModuleName);
    std::string settings;
    // The settings file is the host's path with its extension replaced by .ini, and the key in its
    // Debug section is this module's file name. Without the file, settings stay empty and no
    // server library is loaded.
    if (auto ini = IniFile::Load(fs::path(hostPath).replace_extension(".ini").string()))
      settings = ini->ReadString("Debug", ModuleName, "");
    ProgramLog = new tUniLog(pattern, settings);
  } catch (...) {
    ProgramLog = nullptr;
  }
}

void CloseProgramLog() {
  tUniLog* log = ProgramLog;
  // Cleared before the delete, so that a WriteLog call made during the destructor finds no log and
  // returns false.
  ProgramLog = nullptr;
  try {
    delete log;
  } catch (...) {
  }
}

void* LoadModuleNear(const std::string& fileName) {
  if (void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  // A name with a slash is already a path, so the host's folder is not tried. The caller owns a
  // returned handle and closes it with dlclose.
  if (fileName.find('/') != std::string::npos) return nullptr;
  const std::string folder = FolderOf(HostExePath());
  if (folder.empty()) return nullptr;
  return dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}
