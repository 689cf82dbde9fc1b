// LogForwarder: the log-server client's state. It turns each program-log line into one
// system-log message, "<module> (<host>) [<tag>]: <text>" in UTF-8 on one line, and hands it
// to syslog(3), or, when PT_SYSLOG_SOCKET names a Unix datagram socket at start, sends it
// there as "<priority>ident: message", the form syslog(3) itself sends, so a test can read
// the lines back on a machine whatever its syslog daemon.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

// What the Debug setting says: blank- or ';'-separated name=value options, "ident=NAME"
// (the system log's program name; default: the process's) and "facility=user|daemon|
// local0..local7" (default user). Other words, e.g. "on", only switch the log on.
struct LogServerSettings {
  std::string ident;
  int facility = 0;  // a LOG_* facility code; 0 is LOG_USER
};
LogServerSettings ParseLogServerSettings(std::string_view debugSetting);

// The message for one line: texts come in Windows-1251 and leave as UTF-8, control bytes
// become blanks so that a line can never split into two messages, and the tag's brackets
// are left out when it is empty.
std::string FormatLogMessage(std::string_view host, std::string_view module, std::string_view tag,
                             std::string_view text);

class LogForwarder {
 public:
  // Each module's program log opens the shared library once; the first open's settings
  // hold until the last close.
  bool Open(const char* debugSetting);
  void Close();
  // False when no open is in force or the socket refused the message.
  bool Send(const char* host, const char* module, const char* tag, const char* text);

 private:
  std::mutex FLock;
  int FOpenCount = 0;
  LogServerSettings FSettings;
  std::string FSocketPath;  // empty: syslog(3)
  int FSocket = -1;
};
