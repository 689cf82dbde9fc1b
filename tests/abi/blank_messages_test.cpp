// Every blank message through the test module's entry points: at its minimum size, one
// byte short, what it writes back and the blank's operation it reaches with the values it
// carries; and the messages' special cases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "exchange/pt_host.h"
#include "spy_blank.h"
#include "support/text.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001, kCall = 0x7001;

class BlankMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Initialize().result, 1);
    host.Model().AddSession(kSession);
    host.Model().AddCall(kCall).channel = 4;
    record = &host.Model().AddBlank(kRecord);
    blank = Create("");
  }
  tPTHandle Create(const std::string& data) {
    BlockBuilder block = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
    block.SetInt("hostHandle", kRecord);
    block.SetInt("sessionHandle", kSession);
    block.SetInt("blankId", 5);
    if (!data.empty()) block.PutArea("data", data);
    host.Send(0, PTM_OBJECT_CREATE, block);
    return tPTHandle(block.Int("blankHandle"));
  }
  // The operations the blank's messages reached since the last look, as the test module's
  // blank tells them (spy_blank.h).
  std::string Seen() {
    BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_GET_PROPERTY);
    block.SetInt("propertyId", kSeenOperations);
    block.PutArea("value", std::string(1000, '\0'));
    EXPECT_TRUE(host.Send(blank, PTM_BLANK_GET_PROPERTY, block).result);
    // valueSize tells the text's length; no text is no area.
    return block.Int("valueSize") > 0 ? block.Text("value") : std::string();
  }
  // A row's check: the message reached these operations with these values, and no other.
  std::function<void(const BlockView&)> Saw(std::string operations) {
    return [this, operations](const BlockView&) { EXPECT_EQ(Seen(), operations); };
  }

  PtHost host{PT_TEST_MODULE};
  ExchangeModel::BlankRecord* record = nullptr;
  tPTHandle blank = 0;
};

// A message, what the host puts in its block and what it checks in the answer. The block's
// minimum, or that it has none, is the catalogue's.
struct Row {
  uint32_t code;
  std::function<void(BlockView&)> fill;
  std::function<void(const BlockView&)> check;
};

void Nothing(BlockView&) {}
std::function<void(const BlockView&)> Field(const char* name, int64_t value) {
  return [=](const BlockView& b) { EXPECT_EQ(b.Int(name), value) << name; };
}
std::function<void(BlockView&)> Put(const char* name, int64_t value) {
  return [=](BlockView& b) { b.SetInt(name, value); };
}
std::function<void(BlockView&)> Put(const char* name, int64_t value, const char* name2,
                                    int64_t value2) {
  return [=](BlockView& b) {
    b.SetInt(name, value);
    b.SetInt(name2, value2);
  };
}
template <typename... Checks>
std::function<void(const BlockView&)> Both(Checks... checks) {
  return [=](const BlockView& b) { (checks(b), ...); };
}
}  // namespace

TEST_F(BlankMessagesTest, EveryRowAtItsMinimumAndOneByteShort) {
  const std::vector<Row> rows = {
      {PTM_BLANK_SAVE_DATA, Nothing, Field("dataSize", 0)},
      // With no value offset the property is read but not copied.
      {PTM_BLANK_GET_PROPERTY,
       [](BlockView& b) {
         b.SetInt("propertyId", 14);
         b.SetInt("valueSize", 4);
       },
       Field("valueSize", 4)},
      {PTM_BLANK_SET_PROPERTY, Put("propertyId", 8), Saw("SetProperty 8")},
      {PTM_BLANK_GET_HOST_FLAG, Nothing, Field("answer", 1)},
      {PTM_BLANK_CAN_CHANGE_CALL, Put("letter", 'B'),
       Both(Field("answer", 1), Saw("CanChangeCall B"))},
      {PTM_BLANK_HAS_CALL, Put("letter", 'B'), Both(Field("answer", 0), Saw("HasCall B"))},
      {PTM_BLANK_PARSE_NUMBER, [](BlockView& b) { b.SetText("number", "4951234567"); },
       [](const BlockView& b) {
         EXPECT_EQ(b.Text("part1"), "4951234567");
         EXPECT_EQ(b.Text("part2"), "4951234567");
       }},
      {PTM_BLANK_EVENT_17, Put("value", 70000), Saw("OnHostEvent17 70000")},
      {PTM_BLANK_CALL_ATTACHED, Put("call", kCall), Saw("CallAttached 0x7001")},
      {PTM_BLANK_CALL_DETACHED, Put("call", kCall), Saw("CallDetached 0x7001")},
      {PTM_BLANK_CALL_CHANGED, Put("call", kCall, "value", 70000), Saw("CallChanged 0x7001 70000")},
      {PTM_BLANK_CALL_TAR_CHANGED, Put("call", kCall), Saw("CallTarChanged 0x7001")},
      {PTM_BLANK_CALL_RELEASED, Put("call", kCall), Saw("CallReleased 0x7001")},
      {PTM_BLANK_CALL_STATE_CHANGED, Put("call", kCall), Saw("CallStateChanged 0x7001")},
      {PTM_BLANK_CALL_ANSWERED, Put("call", kCall),
       Both(Field("answer", 1), Saw("CallAnswered 0x7001"))},
      {PTM_BLANK_GET_DIAL_ADDRESSES, Put("letter", 'B'), Saw("GetDialAddressList B")},
      {PTM_BLANK_EVENT_20, Nothing, Both(Field("answer", 1), Saw("OnHostEvent20"))},
      {PTM_BLANK_CHECK_TALK_LIMIT, Nothing, Both(Field("answer", 1), Saw("CheckTalkLimit"))},
      {PTM_BLANK_EVENT_24, Nothing, Both(Field("answer", 1), Saw("OnHostEvent24"))},
      {PTM_BLANK_EVENT_26, Put("value", 200), Saw("OnHostEvent26 200")},
      {PTM_BLANK_EVENT_27, Put("value", 70000, "flag", 3), Saw("OnHostEvent27 70000 3")},
      {PTM_BLANK_SHOW, Put("mode", 1), Field("window", 0)},  // the test form is no blank window
      {PTM_BLANK_GET_HEADER_TEXT, Put("index", 0),
       [](const BlockView& b) {
         EXPECT_EQ(Cp1251ToUtf8(b.Text("text")), Cp1251ToUtf8("Тестовый"));
       }},
      {PTM_BLANK_GET_CALL_TEXT, Put("letter", 'A'),
       [](const BlockView& b) { EXPECT_EQ(b.Text("text"), ""); }},
      {PTM_BLANK_EVENT_2D, Put("call", kCall), Saw("OnHostEvent2D 0x7001")},
      {PTM_BLANK_GET_EXTRA_VALUE, Nothing, Field("value", 0)},
      {PTM_BLANK_CAN_ARCHIVE, Nothing, Both(Field("answer", 1), Saw("CanArchive"))},
      {PTM_BLANK_CAN_ANNUL, Nothing, Both(Field("answer", 1), Saw("CanAnnul"))},
      {PTM_BLANK_CAN_POSTPONE, Nothing, Both(Field("answer", 1), Saw("CanPostpone"))},
      // The host's archive and annulment ask first and never keep party A's call.
      {PTM_BLANK_ARCHIVE, Nothing, Both(Field("answer", 1), Saw("CanArchive; Archive 0"))},
      {PTM_BLANK_ANNUL, Nothing, Both(Field("answer", 1), Saw("CanAnnul; Annul 0"))},
      {PTM_BLANK_POSTPONE, Nothing, Both(Field("answer", 1), Saw("CanPostpone; Postpone"))},
      // At its minimum the block has room for one value.
      {PTM_BLANK_EVENT_40,
       [](BlockView& b) {
         b.SetInt("value", 70000);
         b.SetInt("flag", 3);
         b.SetInt("count", 1);
         b.SetAt("values", 0, 9);
       },
       Saw("OnHostEvent40 70000 [9] 3")},
      {PTM_BLANK_GET_EXTRA_VALUE2, Nothing, Field("value", -2)},
      {PTM_BLANK_EVENT_42, Put("call", kCall),
       Both(Field("answer", 1), Saw("OnHostEvent42 0x7001"))},
      {PTM_BLANK_UPDATE_VIEW, Nothing, Saw("UpdateView")},
      {PTM_BLANK_REFRESH, Nothing, Saw("Refresh")},
      {PTM_BLANK_TIMER, Nothing, Saw("OnTimer")},
      {PTM_BLANK_TALK_STARTED, Nothing, Saw("TalkStarted")},
      {PTM_BLANK_TALK_STOPPED, Nothing, Saw("TalkStopped")},
      {PTM_BLANK_EVENT_25, Nothing, Saw("OnHostEvent25")},
      {PTM_BLANK_EVENT_2C, Nothing, Saw("OnHostEvent2C")},
      {PTM_BLANK_HIDE, Nothing, Saw("Hide")},
  };
  for (const Row& row : rows) {
    const std::string name = MessageName(MessageDirection::ToModule, row.code);
    SCOPED_TRACE(name);
    const MessageLayout* layout = FindMessage(MessageDirection::ToModule, row.code);
    ASSERT_NE(layout, nullptr);
    if (!layout->hasBlock) {
      const PtHost::Reply reply = host.Send(blank, row.code, nullptr);
      EXPECT_TRUE(reply.result);
      EXPECT_EQ(reply.errOut, PTE_OK);
      row.check(BlockView());
      continue;
    }
    BlockBuilder block = BlockBuilder::Raw(MessageDirection::ToModule, row.code, layout->size);
    row.fill(block);
    PtHost::Reply reply = host.Send(blank, row.code, block);
    EXPECT_EQ(reply.errOut, row.code == PTM_BLANK_SET_PROPERTY ? PTE_ERROR : PTE_OK)
        << host.GetTrace().ToText();
    EXPECT_EQ(block.ErrorCode(), reply.errOut);
    row.check(block);

    BlockBuilder shortBlock =
        BlockBuilder::Raw(MessageDirection::ToModule, row.code, layout->size - 1);
    reply = host.Send(blank, row.code, shortBlock);
    EXPECT_FALSE(reply.result);
    EXPECT_EQ(reply.errOut, PTE_BLOCK_TOO_SMALL);
    // A short block reaches no operation; the property operations check their block
    // themselves.
    EXPECT_EQ(Seen(), row.code == PTM_BLANK_SET_PROPERTY ? "SetProperty 0" : "");
  }
}

TEST_F(BlankMessagesTest, ArchiveRefusedByTheBlankAnswersZeroAndSendsNothing) {
  const tPTHandle archived = Create("99.-1=5\r\n");
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_ARCHIVE);
  const PtHost::Reply reply = host.Send(archived, PTM_BLANK_ARCHIVE, block);
  EXPECT_TRUE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_OK);
  EXPECT_EQ(block.Int("answer"), 0);
  EXPECT_TRUE(record->operations.empty());
  EXPECT_EQ(host.GetTrace().Last("HCM_BLANK_ARCHIVE"), nullptr);

  // A blank that may be archived tells the host.
  EXPECT_TRUE(host.Send(blank, PTM_BLANK_ARCHIVE, block).result);
  EXPECT_EQ(block.Int("answer"), 1);
  EXPECT_EQ(record->operations, std::vector<std::string>{"archive"});
}

TEST_F(BlankMessagesTest, HandlesThatNameNoBlank) {
  // Handle 0 hides the window and still answers "no object".
  PtHost::Reply reply = host.Send(0, PTM_BLANK_HIDE, nullptr);
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_NO_OBJECT);
  // A call proxy's handle is no blank, whatever the message.
  BlockBuilder attach = BlockBuilder::ToModule(PTM_BLANK_CALL_ANSWERED);
  attach.SetInt("call", kCall);
  EXPECT_EQ(host.Send(blank, PTM_BLANK_CALL_ANSWERED, attach).errOut, PTE_OK);
  EXPECT_EQ(host.Send(kCall, PTM_BLANK_CALL_ANSWERED, attach).errOut, PTE_NO_OBJECT);
  // A code of the group that no row handles.
  BlockBuilder raw = BlockBuilder::Raw(MessageDirection::ToModule, 0x30013, 64);
  reply = host.Send(blank, 0x30013, raw);
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_NOT_HANDLED);
}

TEST_F(BlankMessagesTest, DialAddressesOfALetterWithoutAddressesAnswerAnEmptyList) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_GET_DIAL_ADDRESSES);
  std::memset(block.Data() + 10, 0xAB, 4425 - 10);
  block.SetInt("letter", 'B');
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_GET_DIAL_ADDRESSES, block).result);
  EXPECT_EQ(BlockGet<int32_t>(block.Data(), 10), 0);
  for (size_t i = 14; i < 4425; ++i) ASSERT_EQ(block.Data()[i], 0) << i;
}

TEST_F(BlankMessagesTest, AttachedCallsShowInTheHistoryField) {
  host.Model().FindCall(kCall)->callerNumber = "4951234567";
  BlockBuilder attach = BlockBuilder::ToModule(PTM_BLANK_CALL_ATTACHED);
  attach.SetInt("call", kCall);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_CALL_ATTACHED, attach).result);
  // The host saves the blank: the history travels in its stored text.
  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 2000);
  save.SetInt("dataSize", 2000);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, save).result);
  EXPECT_NE(Cp1251ToUtf8(save.Text("data"))
                .find(Cp1251ToUtf8("Присоединен вызов [Канал=4,АОН=4951234567]")),
            std::string::npos)
      << Cp1251ToUtf8(save.Text("data"));
}

TEST_F(BlankMessagesTest, EventFortyReadsOnlyTheValuesTheBlockHolds) {
  BlockBuilder block = BlockBuilder::Raw(MessageDirection::ToModule, PTM_BLANK_EVENT_40, 26);
  block.SetInt("count", 1000);
  EXPECT_EQ(host.Send(blank, PTM_BLANK_EVENT_40, block).errOut, PTE_BLOCK_TOO_SMALL);
  block.SetInt("count", 3);
  EXPECT_EQ(host.Send(blank, PTM_BLANK_EVENT_40, block).errOut, PTE_BLOCK_TOO_SMALL);
  block.SetInt("count", 2);
  EXPECT_EQ(host.Send(blank, PTM_BLANK_EVENT_40, block).errOut, PTE_OK);
}
