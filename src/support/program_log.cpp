// Program log: hourly files under a lock, and the optional log-server library.
#include "support/program_log.h"

#include "support/clock.h"
#include "support/dynamic_library.h"
#include "support/file_system.h"
#include "support/ini_file.h"

const std::string kLogServerLibrary = std::string("Sarvik") + kDynamicLibraryExtension;

std::string HostExeName;
std::string ModuleName;
tUniLog* ProgramLog = nullptr;

namespace {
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
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::string name = GetFileName();
  if (!tag.empty() && !name.empty()) name = FolderOf(name) + tag + "_" + NameOf(name);
  if (name.empty()) return false;
  std::string line = stamped ? FormatDateTime("HH:NN:SS.ZZZ ", Now()) + text : text;
  line += "\r\n";
  if (line.size() > kMaxLineBytes) line.resize(kMaxLineBytes);
  return AppendToFile(name, line);
}

std::string tTimeSeparatedFileLog::GetFileName() {
  const std::string path = FormatDateTime(FFileNamePattern, Now());
  const std::string folder = FolderOf(path);
  const bool made = folder.empty() || CreateFolders(folder);
  FFileName = !made || path.empty() ? std::string() : path;
  return FFileName;
}

tUniLog::tUniLog(std::string pattern, const std::string& settings, const std::string& libraryName)
    : tTimeSeparatedFileLog(std::move(pattern)) {
  if (settings.empty()) return;
  FLibrary = LoadModuleNear(libraryName);
  if (!FLibrary) return;
  auto init = reinterpret_cast<tServerInit>(DynamicLibraryEntry(FLibrary, "DLL_Initialize"));
  auto done = reinterpret_cast<tServerDone>(DynamicLibraryEntry(FLibrary, "DLL_Finalize"));
  auto send =
      reinterpret_cast<tServerSend>(DynamicLibraryEntry(FLibrary, "DLL_MessageToLogServer"));
  if (!init || !done || !send) {
    FreeDynamicLibrary(FLibrary);
    return;
  }
  FServerInit = init;
  FServerDone = done;
  FServerSend = send;
  FServerResult = FServerInit(settings.c_str(), 500);
}

tUniLog::~tUniLog() {
  if (FServerDone) {
    FServerDone();
    FreeDynamicLibrary(FLibrary);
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

std::string LogFileNamePattern(const std::string& folder, const std::string& moduleName) {
  const std::string separator(1, kFolderSeparator);
  return QuoteLiteral(folder + "Logs" + separator) + "YYYY" + QuoteLiteral("_") + "MM" +
         QuoteLiteral("_") + "DD" + QuoteLiteral(separator) + "HH" +
         QuoteLiteral("_" + moduleName + ".log");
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
    if (auto ini = IniFile::Load(ChangeFileExt(hostPath, ".ini")))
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
  if (void* handle = LoadDynamicLibrary(fileName)) return handle;
  if (!FolderOf(fileName).empty()) return nullptr;
  const std::string folder = FolderOf(HostExePath());
  if (folder.empty()) return nullptr;
  return LoadDynamicLibrary(folder + fileName);
}
