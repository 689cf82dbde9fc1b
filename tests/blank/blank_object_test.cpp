// The blank's own answers that need no host: header texts, dial address lists and the
// property block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blank/blank_window.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "proxies/rmt_dial_address_list.h"
#include "module_state.h"
#include "support/clock.h"
#include "test_blank.h"

namespace {
// FClass is declared before FBlank because the blank is built from it, with host handle 0, session
// 33 and blank id 5.
class BlankObjectTest : public ::testing::Test {
 protected:
  TestBlankClass FClass;
  TestBlank FBlank{FClass, 0, 33, 5};
  ModuleState FModule;
};

// A property block with its value area right after the fixed fields.
struct PropertyBlock {
  // The fixed fields end at 21, where the area starts: the id is at 9, the room at 13, the value's
  // offset at 17. The 0xCC fill shows which bytes a call wrote. A nonzero blockSize makes the
  // header claim a size other than the 64 bytes really there.
  PropertyBlock(int32_t id, int32_t room, int32_t offset = 21, uint32_t blockSize = 0)
      : bytes(64, 0xCC) {
    SetBlockSize(bytes.data(), blockSize ? blockSize : uint32_t(bytes.size()));
    BlockPut<int32_t>(bytes.data(), 9, id);
    BlockPut<int32_t>(bytes.data(), 13, room);
    BlockPut<int32_t>(bytes.data(), 17, offset);
  }
  // The same field carries the room on the way in and the value's size on the way out.
  int32_t Size() const { return BlockGet<int32_t>(bytes.data(), 13); }
  uint8_t* Area() { return bytes.data() + 21; }
  std::vector<uint8_t> bytes;
};
}  // namespace

TEST_F(BlankObjectTest, HeaderTextsAndDialLists) {
  std::string text;
  FBlank.GetHeaderText(0, text);
  EXPECT_EQ(text, "Тестовый");
  FBlank.GetHeaderText(1, text);
  EXPECT_EQ(text, "");
  FBlank.GetHeaderText(2, text);
  EXPECT_EQ(text, std::string(3, '\0'));
  // These compare pointers: one list object per letter, the same one at each request.
  EXPECT_EQ(FBlank.GetDialAddressList('A'), FBlank.GetDialAddressList('A'));
  EXPECT_NE(FBlank.GetDialAddressList('A'), FBlank.GetDialAddressList('B'));
  FBlank.GetCallLetters(text);
  EXPECT_EQ(text, "AB");
}

TEST_F(BlankObjectTest, ReadsPropertiesIntoTheArea) {
  FBlank.SetTag1(41);
  FBlank.SetStatus(5);
  // size is what the call leaves in the room field. For a known property it is the value's size
  // even on failure, so property 8 with room 3 answers 4. Text leaves its closing zero out of that
  // size: "AB" answers 2 but needs room for 3. For an unknown field the room of 4 stays as it was.
  struct Case {
    int32_t id, room;
    bool ok;
    int32_t code, size;
    std::vector<uint8_t> value;
  } cases[] = {
      {8, 4, true, PTE_OK, 4, {41, 0, 0, 0}},
      {14, 4, true, PTE_OK, 4, {5, 0, 0, 0}},
      {8, 3, false, PTE_BLOCK_TOO_SMALL, 4, {}},
      {13, 8, true, PTE_OK, 8, {0, 0, 0, 0, 0, 0, 0, 0}},  // the base amount is 0.0
      {7, 3, true, PTE_OK, 2, {'A', 'B', 0}},
      {7, 2, false, PTE_BLOCK_TOO_SMALL, 2, {}},  // no room for the zero
      {6, 4, true, PTE_OK, 4, {0, 0, 0, 0}},
      {10, 4, false, PTE_UNKNOWN_FIELD, 4, {}},  // written only
      {19, 4, false, PTE_UNKNOWN_FIELD, 4, {}},
      {0, 4, false, PTE_UNKNOWN_FIELD, 4, {}},
  };
  for (const Case& c : cases) {
    PropertyBlock block(c.id, c.room);
    int32_t code = -1;
    EXPECT_EQ(FBlank.GetProperty(block.bytes.data(), &code), c.ok) << c.id;
    EXPECT_EQ(code, c.code) << c.id;
    EXPECT_EQ(block.Size(), c.size) << c.id;
    if (c.ok) {
      EXPECT_EQ(std::vector<uint8_t>(block.Area(), block.Area() + c.value.size()), c.value) << c.id;
    }
  }
}

TEST_F(BlankObjectTest, CallParameterPropertyAnswersFiveBytesWithTheLetter) {
  PropertyBlock block(17, 6);
  // The letter goes in at byte 0 and comes back at byte 4, behind the int32, with a zero after it;
  // that is why a size of 5 needs room for 6.
  block.Area()[0] = 'B';
  int32_t code = -1;
  ASSERT_TRUE(FBlank.GetProperty(block.bytes.data(), &code));
  EXPECT_EQ(block.Size(), 5);
  EXPECT_EQ(std::vector<uint8_t>(block.Area(), block.Area() + 6),
            (std::vector<uint8_t>{0, 0, 0, 0, 'B', 0}));
  PropertyBlock small(17, 5);
  small.Area()[0] = 'B';
  EXPECT_FALSE(FBlank.GetProperty(small.bytes.data(), &code));
  EXPECT_EQ(code, PTE_BLOCK_TOO_SMALL);
  EXPECT_EQ(small.Size(), 5);
}

TEST_F(BlankObjectTest, WritesProperties) {
  PropertyBlock session(10, 4);
  BlockPut<int32_t>(session.Area(), 0, 77);
  int32_t code = -1;
  ASSERT_TRUE(FBlank.SetProperty(session.bytes.data(), &code));
  EXPECT_EQ(code, PTE_OK);
  EXPECT_EQ(FBlank.SessionHandle(), 77u);

  PropertyBlock tag(9, 4);
  BlockPut<int32_t>(tag.Area(), 0, -3);
  EXPECT_TRUE(FBlank.SetProperty(tag.bytes.data(), &code));
  EXPECT_EQ(FBlank.GetTag2(), -3);

  PropertyBlock readOnly(14, 4);
  EXPECT_FALSE(FBlank.SetProperty(readOnly.bytes.data(), &code));
  EXPECT_EQ(code, PTE_UNKNOWN_FIELD);
  // An offset of 0 is refused with PTE_ERROR, unlike an offset past the block, which gives
  // PTE_BLOCK_TOO_SMALL.
  PropertyBlock noArea(8, 4, 0);
  EXPECT_FALSE(FBlank.SetProperty(noArea.bytes.data(), &code));
  EXPECT_EQ(code, PTE_ERROR);
}

TEST_F(BlankObjectTest, AnAreaOutsideTheBlockIsNeitherReadNorWritten) {
  // blockSize says 24: the area at 21 holds only 3 bytes of the block.
  PropertyBlock read(8, 4, 21, 24);
  int32_t code = -1;
  EXPECT_FALSE(FBlank.GetProperty(read.bytes.data(), &code));
  EXPECT_EQ(code, PTE_BLOCK_TOO_SMALL);
  EXPECT_EQ(read.Area()[0], 0xCC);
  PropertyBlock write(8, 4, 0x7FFFFFF0);
  EXPECT_FALSE(FBlank.SetProperty(write.bytes.data(), &code));
  EXPECT_EQ(code, PTE_BLOCK_TOO_SMALL);
  // A block of 20 bytes ends inside the offset field, which takes bytes 17 to 20, so not even the
  // fixed fields are whole.
  PropertyBlock shortBlock(8, 4, 21, 20);
  EXPECT_FALSE(FBlank.GetProperty(shortBlock.bytes.data(), &code));
  EXPECT_EQ(code, PTE_BLOCK_TOO_SMALL);
}
