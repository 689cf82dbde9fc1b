// The program log: a few lines a day about start-up failures, objects the host left
// behind and forced auto-dial events. Each line goes to the log server when its client
// library is configured and takes the line, otherwise to an hourly file
// Logs/YYYY_MM_DD/HH_<module file name>.log beside the host executable (with '\' between
// the folders on Windows).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "protocol/pt_api.h"
#include "support/date_time.h"
#include "support/module_files.h"

// File name of the log-server client library (Sarvik.dll, Sarvik.so on Linux), looked up
// beside the host executable when the system's search does not find it.
extern const std::string kLogServerLibrary;

// Serialises whole file writes, so lines from several threads never interleave.
class tCustomLog {
 public:
  virtual ~tCustomLog() = default;
  virtual bool WriteLine(const std::string& text) = 0;

 protected:
  std::recursive_mutex FLock;
};

// Appends lines to one file, opening and closing it for every line.
class tFileLog : public tCustomLog {
 public:
  explicit tFileLog(std::string fileName = {}) : FFileName(std::move(fileName)) {}
  bool WriteLine(const std::string& text) override;
  virtual std::string GetFileName();
  virtual bool WriteLineTagged(const std::string& text, const std::string& tag);
  virtual bool WriteRaw(const std::string& text);
  virtual bool WriteRawTagged(const std::string& text, const std::string& tag);

  // Longest line written; a longer one loses its end, line break included.
  static constexpr size_t kMaxLineBytes = 8191;

 protected:
  bool WriteToFile(const std::string& text, const std::string& tag, bool stamped);
  std::string FFileName;
};

// A file log whose file name is a date-time pattern, so it changes with the hour.
class tTimeSeparatedFileLog : public tFileLog {
 public:
  explicit tTimeSeparatedFileLog(std::string pattern) : FFileNamePattern(std::move(pattern)) {}
  // Formats the current time with the pattern and creates the file's folder.
  std::string GetFileName() override;

 protected:
  std::string FFileNamePattern;
};

// The program log: the log server first, when its library is configured, else the file.
class tUniLog : public tTimeSeparatedFileLog {
 public:
  // settings: the Debug setting; with it, the library is looked up by libraryName.
  tUniLog(std::string pattern, const std::string& settings,
          const std::string& libraryName = kLogServerLibrary);
  ~tUniLog() override;
  bool WriteLine(const std::string& text) override;
  bool WriteLineTagged(const std::string& text, const std::string& tag) override;
  bool WriteRaw(const std::string& text) override;
  bool WriteRawTagged(const std::string& text, const std::string& tag) override;

  bool ServerMode() const { return FServerSend != nullptr; }
  uint8_t ServerResult() const { return FServerResult; }

  // The library's entries, standard-call as the module's own are.
  using tServerInit = uint8_t(PT_API*)(const char* settings, int32_t number);
  using tServerDone = void(PT_API*)();
  using tServerSend = uint8_t(PT_API*)(TDateTime time, const char* host, const char* module,
                                       const char* tag, const char* text);

 private:
  bool SendToServer(TDateTime time, const std::string& tag, const std::string& text);

  void* FLibrary = nullptr;
  tServerInit FServerInit = nullptr;
  tServerDone FServerDone = nullptr;
  tServerSend FServerSend = nullptr;
  std::atomic<uint8_t> FServerResult{0};
};

// The host executable's and this module's file names, without folder.
extern std::string HostExeName;
extern std::string ModuleName;
extern tUniLog* ProgramLog;

// Writes a line to the program log; false when there is none. Never raises.
bool WriteLog(const std::string& text);
void OpenProgramLog();
void CloseProgramLog();

// Loads a library by name through the system's search, then, for a bare name, from
// the host executable's folder. nullptr when neither works.
void* LoadModuleNear(const std::string& fileName);

// The date-time pattern of the hourly file below folder for module moduleName.
std::string LogFileNamePattern(const std::string& folder, const std::string& moduleName);
