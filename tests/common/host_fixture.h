// The host fixture of the proxies', tariff and service tests: a handle table, and pthost
// answering the call-outs in-process through its callback, with its exchange model and
// trace at hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/param_block.h"
#include "boundary/registration.h"
#include "exchange/pt_host.h"
#include "module_state.h"
#include "messages/block_builder.h"
#include "messages/message_catalogue.h"
#include "support/text.h"

class HostFixture : public ::testing::Test {
 protected:
  // The table and the callback live from SetUp to TearDown, so that the derived fixtures'
  // members are made before them and end after them.
  void SetUp() override { moduleState.emplace(PtHost::Callback()); }
  void TearDown() override { moduleState.reset(); }

  void NoHost() { Registration.HostCallback = nullptr; }
  Trace& trace() { return host.GetTrace(); }
  ExchangeModel& model() { return host.Model(); }
  // The latest call-out of that message; fails the test when there is none.
  const TraceEntry& Sent(uint32_t code) {
    const TraceEntry* entry = trace().Last(MessageName(MessageDirection::ToHost, code));
    if (!entry) {
      ADD_FAILURE() << "nothing sent with " << MessageName(MessageDirection::ToHost, code) << "\n"
                    << trace().ToText();
      static const TraceEntry none;
      return none;
    }
    return *entry;
  }

  // One operation of a proxy: the message it sends, what it gives with no answer, and
  // what it gives from the model the fixture set up.
  struct Case {
    const char* label;
    uint32_t code;
    std::function<std::string()> run;
    std::string fallback;
    std::string answered;
    uint32_t blockSize = 0;  // 0: the catalogue's size
  };

  // Each case with no host callback (nothing is sent), with a host that declines
  // everything (the message goes out with its handle and block size, the fallback comes
  // back), and with the model answering.
  void ExpectFallbacksAndAnswers(const std::vector<Case>& cases, tPTHandle handle) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      NoHost();
      trace().Clear();
      EXPECT_EQ(Cp1251ToUtf8(c.run()), Cp1251ToUtf8(c.fallback)) << "no host";
      EXPECT_EQ(trace().Size(), 0u);

      Registration.HostCallback = PtHost::Callback();
      host.RefuseAll(true);
      EXPECT_EQ(Cp1251ToUtf8(c.run()), Cp1251ToUtf8(c.fallback)) << "host answering false";
      const TraceEntry& entry = Sent(c.code);
      EXPECT_EQ(entry.handle, handle);
      const MessageLayout* layout = FindMessage(MessageDirection::ToHost, c.code);
      ASSERT_NE(layout, nullptr);
      EXPECT_EQ(entry.hasBlock, layout->hasBlock);
      if (layout->hasBlock) {
        EXPECT_EQ(entry.blockSize, c.blockSize ? c.blockSize : layout->size);
      }

      host.RefuseAll(false);
      EXPECT_EQ(Cp1251ToUtf8(c.run()), Cp1251ToUtf8(c.answered)) << "model answering\n"
                                                                 << trace().ToText();
    }
  }

  PtHost host;
  std::optional<ModuleState> moduleState;
};
