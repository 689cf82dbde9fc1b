// A log-server client library for tests: it records what the program log hands it.
// Built twice: complete, and without DLL_Finalize.
#include "fake_log_server.h"

#include <cstring>

#include "protocol/pt_api.h"

namespace {
FakeLogServerState state;
void Copy(char (&to)[256], const char* from) { std::strncpy(to, from ? from : "", sizeof to - 1); }
}  // namespace

#define FAKE_EXPORT extern "C" PT_EXPORT

FAKE_EXPORT FakeLogServerState* FakeLogServer() { return &state; }

FAKE_EXPORT uint8_t PT_API DLL_Initialize(const char* settings, int32_t number) {
  ++state.initCalls;
  state.initNumber = number;
  Copy(state.settings, settings);
  return 1;
}

#ifndef FAKE_WITHOUT_FINALIZE
FAKE_EXPORT void PT_API DLL_Finalize() { ++state.finalizeCalls; }
#endif

FAKE_EXPORT uint8_t PT_API DLL_MessageToLogServer(double time, const char* host, const char* module,
                                           const char* tag, const char* text) {
  ++state.lines;
  state.lastTime = time;
  Copy(state.lastHost, host);
  Copy(state.lastModule, module);
  Copy(state.lastTag, tag);
  Copy(state.lastText, text);
  return state.sendResult;
}
