// What the test log-server library saw, shared with the tests through FakeLogServer().
#pragma once

#include <cstdint>

struct FakeLogServerState {
  int32_t initCalls = 0;
  int32_t finalizeCalls = 0;
  int32_t initNumber = 0;
  char settings[256] = {};
  uint8_t sendResult = 1;  // what DLL_MessageToLogServer answers
  int32_t lines = 0;
  double lastTime = -1;
  char lastHost[256] = {};
  char lastModule[256] = {};
  char lastTag[256] = {};
  char lastText[256] = {};
};

using FakeLogServerFn = FakeLogServerState* (*)();
