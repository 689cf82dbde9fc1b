// PtHost answering call-outs as a module makes them: from the model within the room it
// was given, from a script, or not at all, each traced in order with readable names.
#include "exchange/pt_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/block_builder.h"
#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "support/text.h"

namespace {
struct CallOut {
  int32_t result;
  int32_t errOut;
};

// What a module does: the host's callback with a block it owns.
CallOut CallHost(tPTHandle handle, uint32_t code, void* block) {
  CallOut out{0, -1};
  out.result = PtHost::Callback()(13, handle, code, block, &out.errOut);
  return out;
}

TEST(PtHost, AnswersFromTheModelAndTracesWithNames) {
  PtHost host;
  host.Model().AddCall(0x2001).state = 11;
  BlockBuilder block = BlockBuilder::ToHost(HCM_CALL_GET_STATE);
  const CallOut out = CallHost(0x2001, HCM_CALL_GET_STATE, block.Data());
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.errOut, PTE_OK);
  EXPECT_EQ(block.Int("value"), 11);
  EXPECT_TRUE(block.ResultFlag());
  const std::string text = host.GetTrace().ToText();
  EXPECT_NE(text.find("module->host HCM_CALL_GET_STATE (0x20003) handle 0x2001 block 13 {} -> "
                      "true, err 0 {value=11}"),
            std::string::npos)
      << text;
}

TEST(PtHost, ReportsWhyTheModelGaveNoAnswer) {
  PtHost host;
  host.Model().AddCall(0x2001);
  struct {
    tPTHandle handle;
    uint32_t code;
    int32_t errOut;
  } cases[] = {
      {0x2999, HCM_CALL_GET_TIME, PTE_NO_OBJECT},         // a call the host does not have
      {0, HCM_GLOBAL_GET_VALUE, PTE_NOT_HANDLED},         // a value id it does not know
      {0x3001, HCM_BLANK_GET_ORDER_NO, PTE_NO_OBJECT},    // a blank it has no record of
      {0, 0x0009, PTE_NOT_HANDLED},                       // no such message
  };
  for (const auto& c : cases) {
    BlockBuilder block = FindMessage(MessageDirection::ToHost, c.code)
                             ? BlockBuilder::ToHost(c.code)
                             : BlockBuilder::Raw(MessageDirection::ToHost, c.code, 13);
    const CallOut out = CallHost(c.handle, c.code, block.Data());
    EXPECT_EQ(out.result, 0) << c.code;
    EXPECT_EQ(out.errOut, c.errOut) << c.code;
    EXPECT_EQ(block.ErrorCode(), c.errOut) << c.code;
  }
  // The trace names each failure's code.
  const std::string text = host.GetTrace().ToText();
  EXPECT_NE(text.find("false, err PTE_NO_OBJECT"), std::string::npos) << text;
  EXPECT_NE(text.find("false, err PTE_NOT_HANDLED"), std::string::npos) << text;
}

TEST(PtHost, NeverWritesOutsideABlockShorterThanItsMessage) {
  PtHost host;
  host.Model().AddCall(0x2001).time = 2.5;
  // 13 bytes where 17 are needed: the double does not fit and is not written.
  std::vector<uint8_t> bytes(13, 0);
  SetBlockSize(bytes.data(), 13);
  const CallOut out = CallHost(0x2001, HCM_CALL_GET_TIME, bytes.data());
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.errOut, PTE_BLOCK_TOO_SMALL);
  const std::string text = host.GetTrace().ToText();
  EXPECT_NE(text.find("outside the block of 13 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("err PTE_BLOCK_TOO_SMALL"), std::string::npos) << text;
}

TEST(PtHost, TheModelAnswersWithinTheRoomTheModuleGave) {
  PtHost host;
  host.Model().AddSession(0x1001);
  host.Model().routes["111"] = {{1, 2, 3, 4, 5}, "111"};
  BlockBuilder find = BlockBuilder::ToHost(HCM_SESSION_FIND_CHANNELS, 4 * 2);
  find.SetText("phone", "111");
  find.SetInt("channelCount", 2);
  find.SetInt("channelOffset", 155);
  EXPECT_EQ(CallHost(0x1001, HCM_SESSION_FIND_CHANNELS, find.Data()).result, 1);
  EXPECT_EQ(find.Int("channelCount"), 2);
  EXPECT_EQ(find.At("channels", 1), 2);

  host.Model().AddChannel(5, "4951234567", "МГЛ", "исход");
  BlockBuilder text = BlockBuilder::ToHost(HCM_GLOBAL_GET_CHANNEL_TEXT);
  text.SetInt("channel", 5);
  text.SetInt("kind", 1);
  text.SetInt("room", 3);
  EXPECT_EQ(CallHost(0, HCM_GLOBAL_GET_CHANNEL_TEXT, text.Data()).result, 1);
  EXPECT_EQ(text.Text("text"), "495");
}

TEST(PtHost, ScriptedAnswersReplaceTheModelAndNestedMessagesKeepTheirOrder) {
  PtHost host;
  host.Model().AddSession(0x1001);
  host.Script(HCM_SESSION_ENTER, [](tPTHandle handle, BlockView& block) {
    EXPECT_TRUE(block.IsNull());
    CallHost(handle, HCM_SESSION_LEAVE, nullptr);  // the host talks back meanwhile
    return false;
  });
  EXPECT_EQ(CallHost(0x1001, HCM_SESSION_ENTER, nullptr).result, 0);
  const auto& entries = host.GetTrace().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name(), "HCM_SESSION_ENTER");
  EXPECT_EQ(entries[0].note, "scripted");
  EXPECT_EQ(entries[1].Name(), "HCM_SESSION_LEAVE");
  EXPECT_EQ(host.Model().sessions[0x1001].enterCount, 0);
  EXPECT_EQ(host.Model().sessions[0x1001].leaveCount, 1);

  host.Unscript(HCM_SESSION_ENTER);
  EXPECT_EQ(CallHost(0x1001, HCM_SESSION_ENTER, nullptr).result, 1);
  EXPECT_EQ(host.Model().sessions[0x1001].enterCount, 1);
}

TEST(PtHost, TextsAreTracedAsUtf8) {
  PtHost host;
  host.Model().AddCall(0x2001).dialText = "Москва";
  BlockBuilder block = BlockBuilder::ToHost(HCM_CALL_GET_DIAL_TEXT);
  block.SetInt("room", 128);
  CallHost(0x2001, HCM_CALL_GET_DIAL_TEXT, block.Data());
  EXPECT_EQ(host.GetTrace().Entries().at(0).Answered("text"), "\"" + Cp1251ToUtf8("Москва") + "\"");
}

TEST(PtHost, AHostWithoutModuleCannotSendMessages) {
  PtHost host;
  EXPECT_THROW(host.Send(0, PTM_OBJECT_DESTROY, nullptr), PtModuleError);
}
}  // namespace

namespace {
// A tariff request the host cannot carry out because its own database fails: no answer, and
// the trace says why; the module is never handed the host's exception.
TEST(PtHost, AFailingDatabaseLeavesATariffRequestUnanswered) {
  PtHost host;
  TariffEngine::Account account;
  account.phones = {"1"};
  host.Model().tariff.Engine().AddAccount(1, account);
  host.Model().tariff.UseEngine();
  host.Model().database->Exec("DROP TABLE session_phones");
  constexpr int32_t kSize = 263;  // request 5
  BlockBuilder block = BlockBuilder::ToHost(HCM_TARIFF_REQUEST, kSize + 1);
  block.SetInt("recSize", kSize);
  uint8_t* record = block.Bytes("record").data();
  BlockPut<int32_t>(record, 0, kSize);
  BlockPut<int32_t>(record, 4, 5);
  BlockPut<char>(record, 64, '1');  // the calling number: the account's phone
  const CallOut out = CallHost(0, HCM_TARIFF_REQUEST, block.Data());
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.errOut, PTE_ERROR);
  EXPECT_NE(host.GetTrace().ToText().find("no such table"), std::string::npos)
      << host.GetTrace().ToText();
}
}  // namespace
