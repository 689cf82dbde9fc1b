// Parameter block header checks, data areas and bounded texts.
#include "protocol/param_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/result_codes.h"

namespace {
// The declared size and the real buffer are independent, so a header can claim more than exists.
// The 0xEE filler makes bytes written later stand out. realSize must hold at least the four-byte
// size field.
std::vector<uint8_t> Block(uint32_t declaredSize, size_t realSize) {
  std::vector<uint8_t> block(realSize, 0xEE);
  SetBlockSize(block.data(), declaredSize);
  return block;
}
}  // namespace

TEST(ParamBlock, CheckBlockComparesBlockSizeUnsigned) {
  struct Case {
    uint32_t size, minimum;
    bool ok;
    int32_t code;
  } cases[] = {
      {37, 37, true, PTE_OK},
      {36, 37, false, PTE_BLOCK_TOO_SMALL},
      {0x80000000u, 4415, true, PTE_OK},  // top bit set passes every minimum
      {0, 9, false, PTE_BLOCK_TOO_SMALL},
  };
  for (const Case& c : cases) {
    // Only 16 bytes exist even where the header claims 0x80000000, so the check may read the
    // header but not the area it describes.
    auto block = Block(c.size, 16);
    int32_t rc = -1;
    EXPECT_EQ(CheckBlock(block.data(), c.minimum, &rc), c.ok) << c.size;
    EXPECT_EQ(rc, c.code) << c.size;
  }
  int32_t rc = -1;
  // A null block is reported as PTE_ERROR, not as a block that is too small.
  EXPECT_FALSE(CheckBlock(nullptr, 9, &rc));
  EXPECT_EQ(rc, PTE_ERROR);
  EXPECT_FALSE(CheckBlock(nullptr, 9, nullptr));  // a nil errOut is fine everywhere
}

TEST(ParamBlock, DataAreaMustLieInsideBlockSize) {
  auto block = Block(100, 100);
  // The area must end at or before byte 100: 90 + 10 = 100 fits, 90 + 11 = 101 does not. Zero or
  // negative lengths and offsets are refused. 0x7FFFFFFF + 50 would overflow a signed 32-bit sum,
  // so such values must not wrap round into an accepted one.
  struct Case {
    int32_t length, offset;
    bool inside;
  } cases[] = {
      {10, 90, true}, {11, 90, false}, {0, 50, false},          {-5, 50, false},
      {10, 0, false}, {10, -1, false}, {0x7FFFFFFF, 50, false}, {1, 0x7FFFFFFF, false},
      {91, 9, true},  {92, 9, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DataAreaInside(block.data(), c.length, c.offset), c.inside)
        << c.length << "@" << c.offset;
}

TEST(ParamBlock, DataAreaBytesReadsTheAreaFieldAndRefusesOutside) {
  auto block = Block(40, 40);
  // The field sits at byte 9, right after the header, and holds length then offset: 32 + 8 = 40
  // just fits.
  BlockPut<tPTDataArea>(block.data(), 9, {8, 32});
  int32_t length = -1;
  EXPECT_EQ(DataAreaBytes(block.data(), 9, &length), block.data() + 32);
  EXPECT_EQ(length, 8);
  BlockPut<tPTDataArea>(block.data(), 9, {9, 32});
  EXPECT_EQ(DataAreaBytes(block.data(), 9, &length), nullptr);
  // A refusal also clears the length, so the 8 from the previous read cannot survive beside a null
  // pointer.
  EXPECT_EQ(length, 0);
}

TEST(ParamBlock, OptionalDataAreaRefusesOnlyAGivenAreaOutsideTheBlock) {
  auto block = Block(40, 40);
  // Unlike DataAreaBytes, an absent area is accepted here, so the caller needs the return value to
  // tell "none given" from "given but outside".
  struct Case {
    int32_t length, offset;
    bool accepted;
    bool hasData;
  } cases[] = {
      {8, 32, true, true},    // inside
      {9, 32, false, false},  // given, one byte beyond blockSize
      {0, 32, true, false},   // no length: no area
      {8, 0, true, false},    // no offset: no area
      {-1, -1, true, false},
  };
  for (const Case& c : cases) {
    BlockPut<tPTDataArea>(block.data(), 9, {c.length, c.offset});
    // Starts non-null so that the null expected for an absent or refused area must have been
    // written by the call.
    const uint8_t* data = block.data();
    int32_t length = -1;
    EXPECT_EQ(OptionalDataArea(block.data(), 9, &data, &length), c.accepted)
        << c.length << "@" << c.offset;
    EXPECT_EQ(data, c.hasData ? block.data() + c.offset : nullptr) << c.length << "@" << c.offset;
    EXPECT_EQ(length, c.hasData ? c.length : 0) << c.length << "@" << c.offset;
  }
}

TEST(ParamBlock, TextsStayInsideTheirRoom) {
  auto block = Block(64, 64);
  // A short text whose length byte claims more than its room reads only the room.
  block[20] = 200;
  std::memcpy(&block[21], "abcdefgh", 8);
  EXPECT_EQ(ReadShortText(block.data(), 20, 5), "abcde");
  // Writes the length 4 at byte 20 and "0123" at 21 to 24. Byte 25 keeps the 'e' of the earlier
  // text.
  WriteShortText(block.data(), 20, "0123456789", 4);
  EXPECT_EQ(block[20], 4);
  EXPECT_EQ(ReadShortText(block.data(), 20, 4), "0123");
  EXPECT_EQ(block[25], uint8_t('e'));  // bytes past the room are not written

  std::memcpy(&block[40], "xyz\0tail", 8);
  EXPECT_EQ(ReadZText(block.data(), 40, 33), "xyz");
  std::memset(&block[40], 'q', 10);
  EXPECT_EQ(ReadZText(block.data(), 40, 6), "qqqqqq");  // no zero: stops at the room
  // The room counts characters without the terminator: "hel" fills 40 to 42 and the zero lands on
  // 43, over a 'q'. The buffer therefore needs one byte more than the room.
  EXPECT_EQ(WriteZText(block.data(), 40, "hello", 3), 3u);
  EXPECT_EQ(ReadZText(block.data(), 40, 10), "hel");
}

TEST(ParamBlock, SetBlockResultWritesCodeAndFlag) {
  auto block = Block(9, 9);
  SetBlockResult(block.data(), PTE_NOT_HANDLED, false);
  EXPECT_EQ(BlockGet<int32_t>(block.data(), 4), PTE_NOT_HANDLED);
  EXPECT_EQ(block[8], 0);
  SetBlockResult(block.data(), PTE_OK, true);
  EXPECT_EQ(block[8], 1);
  // Null blocks are ignored; these two calls pass simply by returning.
  SetBlockResult(nullptr, PTE_OK, true);
  SetBlockSize(nullptr, 5);
}
