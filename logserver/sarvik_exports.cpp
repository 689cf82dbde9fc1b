// The log-server client library's three entries, as the program log's server mode calls
// them: the Debug setting and a number at start, each line with its time, host, module and
// tag, and the end. The time is not passed on: the system log stamps every message itself.
#include <cstdint>

#include "protocol/pt_api.h"
#include "log_forwarder.h"

namespace {
LogForwarder forwarder;
}

extern "C" {
PT_EXPORT uint8_t PT_API DLL_Initialize(const char* settings, int32_t) {
  return forwarder.Open(settings) ? 1 : 0;
}

PT_EXPORT void PT_API DLL_Finalize() { forwarder.Close(); }

PT_EXPORT uint8_t PT_API DLL_MessageToLogServer(double, const char* host, const char* module,
                                                const char* tag, const char* text) {
  try {
    return forwarder.Send(host, module, tag, text) ? 1 : 0;
  } catch (...) {
    return 0;  // the program log then writes the line to its file
  }
}
}
