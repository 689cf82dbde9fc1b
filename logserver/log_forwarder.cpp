// The log-server client's forwarding of lines to the system log.
#include "log_forwarder.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "support/text.h"

namespace {
// The longest message handed on, as the program log's own file lines are cut.
constexpr size_t kMaxMessageBytes = 8191;

// An unknown name returns false and leaves facility untouched, so the caller's default stays in
// force.
bool FacilityByName(std::string_view name, int& facility) {
  static const struct {
    const char* name;
    int code;
  } kFacilities[] = {{"user", LOG_USER},     {"daemon", LOG_DAEMON}, {"local0", LOG_LOCAL0},
                     {"local1", LOG_LOCAL1}, {"local2", LOG_LOCAL2}, {"local3", LOG_LOCAL3},
                     {"local4", LOG_LOCAL4}, {"local5", LOG_LOCAL5}, {"local6", LOG_LOCAL6},
                     {"local7", LOG_LOCAL7}};
  for (const auto& f : kFacilities)
    if (SameText(name, f.name)) {
      facility = f.code;
      return true;
    }
  return false;
}

// The line is flattened while it still has one byte per character. A Cyrillic letter then grows to
// two bytes, so length can be judged only after this step.
std::string Utf8Line(std::string_view text) { return Cp1251ToUtf8(OneLine(text)); }
}  // namespace

// Given "ident=Disp;facility=local3 on", the ident becomes "Disp", the facility LOG_LOCAL3, and
// "on" is passed over because it has no '='. A repeated ident replaces the earlier one.
LogServerSettings ParseLogServerSettings(std::string_view debugSetting) {
  LogServerSettings settings;
  settings.facility = LOG_USER;
  size_t start = 0;
  while (start < debugSetting.size()) {
    size_t end = debugSetting.find_first_of(" \t;", start);
    if (end == std::string_view::npos) end = debugSetting.size();
    const std::string_view word = debugSetting.substr(start, end - start);
    // After the last word this steps past the end and stops the loop. Two separators in a row give
    // an empty word, which is skipped for want of '='.
    start = end + 1;
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos) continue;
    // The split is at the first '=', so a value may hold further ones, but never a blank, tab or
    // ';'.
    const std::string_view name = word.substr(0, eq), value = word.substr(eq + 1);
    if (SameText(name, "ident"))
      settings.ident = Utf8Line(value);
    else if (SameText(name, "facility"))
      FacilityByName(value, settings.facility);
  }
  return settings;
}

std::string FormatLogMessage(std::string_view host, std::string_view module, std::string_view tag,
                             std::string_view text) {
  std::string message = Utf8Line(module) + " (" + Utf8Line(host) + ")";
  if (!tag.empty()) message += " [" + Utf8Line(tag) + "]";
  message += ": " + Utf8Line(text);
  // The limit counts UTF-8 bytes and includes the module, host and tag; the socket form's priority
  // and ident come on top.
  if (message.size() > kMaxMessageBytes) message.resize(kMaxMessageBytes);
  return message;
}

bool LogForwarder::Open(const char* debugSetting) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FOpenCount++ > 0) return true;
  FSettings = ParseLogServerSettings(debugSetting ? debugSetting : "");
  const char* socketPath = std::getenv("PT_SYSLOG_SOCKET");
  FSocketPath = socketPath ? socketPath : "";
  if (!FSocketPath.empty()) {
    // The socket is never connected: each Send names the address itself.
    FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return FSocket >= 0;
  }
  // openlog keeps the pointer: the ident lives in FSettings until closelog.
  openlog(FSettings.ident.empty() ? nullptr : FSettings.ident.c_str(), LOG_PID, FSettings.facility);
  return true;
}

void LogForwarder::Close() {
  std::lock_guard<std::mutex> guard(FLock);
  // A Close without an Open is ignored, which keeps the count from going negative.
  if (FOpenCount == 0 || --FOpenCount > 0) return;
  if (FSocket >= 0) {
    ::close(FSocket);
    FSocket = -1;
  } else if (FSocketPath.empty()) {
    closelog();
  }
  FSocketPath.clear();
}

bool LogForwarder::Send(const char* host, const char* module, const char* tag, const char* text) {
  const std::string message =
      FormatLogMessage(host ? host : "", module ? module : "", tag ? tag : "", text ? text : "");
  std::lock_guard<std::mutex> guard(FLock);
  if (FOpenCount == 0) return false;
  if (FSocketPath.empty()) {
    // The message is an argument, not the format, so a '%' in a logged line stays plain text.
    syslog(LOG_INFO, "%s", message.c_str());
    return true;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the field, so that a zero byte from the cleared address still
  // ends it.
  if (FSocket < 0 || FSocketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, FSocketPath.data(), FSocketPath.size());
  // The facility sits above the three severity bits, so OR joins them: local0 (128) with info (6)
  // gives "<134>".
  const std::string datagram = "<" + std::to_string(FSettings.facility | LOG_INFO) + ">" +
                               (FSettings.ident.empty() ? "" : FSettings.ident + ": ") + message;
  return ::sendto(FSocket, datagram.data(), datagram.size(), 0,
                  reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
         ssize_t(datagram.size());
}
