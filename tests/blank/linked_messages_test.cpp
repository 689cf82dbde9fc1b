// Message paths through the entry points that need a payment type of their own: a window
// that binds, a class with more templates than the host's room, operations that raise,
// and a dial address list that the blank builds when asked.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "linked_module.h"
#include "protocol/call_info_record.h"

namespace {
class LinkedMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    moduleEvents.clear();
    blank = module.Create("1=12\r\n");
    ASSERT_NE(blank, 0u);
  }
  PtHost& host() { return module.host; }

  LinkedModule module;
  tPTHandle blank = 0;
};
}  // namespace

TEST_F(LinkedMessagesTest, ShowAnswersTheWindowAndHideWithHandleZeroUnbindsIt) {
  BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
  ASSERT_TRUE(host().Send(blank, PTM_BLANK_SHOW, show).result);
  EXPECT_EQ(show.Int("window"), 0x4242);
  AskingWindow& window = *AskingWindow::current;
  ASSERT_NE(window.blank, nullptr);

  const PtHost::Reply hide = host().Send(0, PTM_BLANK_HIDE, nullptr);
  EXPECT_FALSE(hide.result);
  EXPECT_EQ(hide.errOut, PTE_NO_OBJECT);
  EXPECT_EQ(window.blank, nullptr);
  EXPECT_FALSE(window.visible);
}

TEST_F(LinkedMessagesTest, TemplateIdsWithRoomForFewerThanTheClassHas) {
  BlockBuilder block = BlockBuilder::Raw(MessageDirection::ToModule, PTM_CLASS_TEMPLATE_IDS, 21);
  BlockPut<int32_t>(block.Data(), 9, 8);  // room for two of the three
  const PtHost::Reply reply = host().Send(0, PTM_CLASS_TEMPLATE_IDS, block);
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_ERROR);
  EXPECT_EQ(BlockGet<int32_t>(block.Data(), 9), 12) << "the room the host must offer";
  EXPECT_EQ(BlockGet<int32_t>(block.Data(), 13), 9900);
  EXPECT_EQ(BlockGet<int32_t>(block.Data(), 17), 9901);
}

TEST_F(LinkedMessagesTest, OperationsThatRaise) {
  // A field that cannot be evaluated: no object to answer it.
  BlockBuilder field = BlockBuilder::ToModule(PTM_OBJECT_EVAL_FIELD, 64);
  field.SetInt("blankHandle", blank);
  field.SetText("fieldName", "NORDER");
  field.SetInt("valueLength", 64);
  field.SetInt("valueOffset", 66);
  EXPECT_EQ(host().Send(0, PTM_OBJECT_EVAL_FIELD, field).errOut, PTE_NO_OBJECT);

  // A save that raises after it wrote the data: 2, and what it wrote stays.
  LinkedBlank::failSave = true;
  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 100);
  save.SetInt("dataSize", 100);
  const PtHost::Reply saved = host().Send(blank, PTM_BLANK_SAVE_DATA, save);
  EXPECT_FALSE(saved.result);
  EXPECT_EQ(saved.errOut, PTE_ERROR);
  EXPECT_EQ(std::memcmp(save.Data() + 13, "0=0\r\n1=", 7), 0);

  // A blank whose opening raises is freed, and the host gets no handle.
  const int before = ObjectManager->Count();
  LinkedBlank::failOpened = true;
  moduleEvents.clear();
  int32_t errOut = 0;
  EXPECT_EQ(module.Create("1=13\r\n", &errOut), 0u);
  EXPECT_EQ(errOut, PTE_CREATE_FAILED);
  EXPECT_EQ(moduleEvents, (std::vector<std::string>{"blank freed"}));
  EXPECT_EQ(ObjectManager->Count(), before);
}

TEST_F(LinkedMessagesTest, DialAddressesComeFromTheBlanksOwnOperation) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_GET_DIAL_ADDRESSES);
  block.SetInt("letter", 'A');
  ASSERT_TRUE(host().Send(blank, PTM_BLANK_GET_DIAL_ADDRESSES, block).result);
  EXPECT_EQ(BlockGet<int32_t>(block.Data(), 10), 1);
  tCallInfoRecord first;
  std::memcpy(&first, block.Data() + 14, sizeof first);
  EXPECT_EQ(int32_t(first.channel), 17);
}

TEST_F(LinkedMessagesTest, WindowMessagesShowAStoredBlankHideAndTellTheOrigin) {
  AskingWindow& window = *AskingWindow::current;
  BlockBuilder empty = BlockBuilder::ToModule(PTM_FORM_SHOW);
  ASSERT_TRUE(host().Send(0, PTM_FORM_SHOW, empty).result);
  EXPECT_EQ(empty.Int("window"), 0x4242);
  BlockBuilder stored = BlockBuilder::ToModule(PTM_FORM_SHOW, 16);
  stored.PutArea("data", "1=12\r\n");
  ASSERT_TRUE(host().Send(0, PTM_FORM_SHOW, stored).result);
  EXPECT_EQ(window.calls.back(), "show stored 6");

  EXPECT_TRUE(host().Send(0, PTM_FORM_HIDE, nullptr).result);
  EXPECT_FALSE(window.visible);
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  ASSERT_TRUE(host().Send(0, PTM_FORM_GET_ORIGIN, origin).result);
  EXPECT_EQ(origin.Int("x"), 40);
  EXPECT_EQ(origin.Int("y"), 30);
}
