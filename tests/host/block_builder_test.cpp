// Blocks by field name: sizes from the catalogue, texts cut to their room, and no access
// outside the block whatever its blockSize says.
#include "messages/block_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"

namespace {
TEST(BlockBuilder, IsBuiltWithTheCatalogueSizeAndReadByName) {
  BlockBuilder b = BlockBuilder::ToHost(HCM_SESSION_FIND_CHANNELS, 4 * 3);
  EXPECT_EQ(b.BlockSize(), 155u + 12u);
  EXPECT_EQ(b.Elements("channels"), 3u);
  b.SetText("phone", std::string(80, '5'));
  EXPECT_EQ(b.Text("phone"), std::string(64, '5')) << "a short text[64] holds 64";
  b.SetInt("channelCount", -2);
  EXPECT_EQ(b.Int("channelCount"), -2);
  b.SetAt("channels", 2, 77);
  EXPECT_EQ(b.At("channels", 2), 77);
  EXPECT_THROW(b.At("channels", 3), BlockError);
  EXPECT_THROW(b.Int("nonsense"), BlockError);
  EXPECT_THROW(b.Double("phone"), BlockError);
}

TEST(BlockBuilder, ZeroTerminatedTextsKeepTheirTerminatorInsideTheField) {
  BlockBuilder b = BlockBuilder::ToHost(HCM_CALL_GET_DIAL_TEXT);
  b.SetInt("reserved", -1);
  b.SetText("text", std::string(500, 'x'));
  EXPECT_EQ(b.Text("text"), std::string(128, 'x'));
  EXPECT_EQ(b.Int("reserved"), -1) << "the text stopped at its field";
}

TEST(BlockBuilder, AReceivedBlockIsBoundedByItsBlockSize) {
  // A module that sends 13 bytes for a message of 17: the double is not there.
  std::vector<uint8_t> bytes(13, 0);
  SetBlockSize(bytes.data(), 13);
  BlockView view = BlockView::Received(MessageDirection::ToHost, HCM_CALL_GET_TIME, bytes.data());
  EXPECT_EQ(view.Extent(), 13u);
  EXPECT_FALSE(view.Has("time"));
  EXPECT_THROW(view.SetDouble("time", 1.0), BlockError);
  ASSERT_EQ(view.Decode(true).size(), 1u);
  EXPECT_EQ(view.Decode(true)[0].value, "<outside block>");
}

TEST(BlockBuilder, TheLongInformationTextReachesAsFarAsItsRoom) {
  // Its blockSize says 14; the room at offset 9 tells the real extent.
  std::vector<uint8_t> bytes(13 + 100, 0);
  SetBlockSize(bytes.data(), 14);
  BlockPut<int32_t>(bytes.data(), 9, 100);
  BlockView view =
      BlockView::Received(MessageDirection::ToHost, HCM_CALL_GET_INFO_TEXT, bytes.data());
  EXPECT_EQ(view.Bytes("text").size(), 100u);
}

TEST(BlockBuilder, PutAreaAppendsTheDataAndPointsTheFieldsAtIt) {
  BlockBuilder b = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
  b.PutArea("data", "A=1\r\n");
  EXPECT_EQ(b.BlockSize(), 37u + 5u);
  EXPECT_EQ(b.Int("dataLength"), 5);
  EXPECT_EQ(b.Int("dataOffset"), 37);
  EXPECT_EQ(b.Text("data"), "A=1\r\n");
  BlockBuilder moved = std::move(b);
  EXPECT_EQ(moved.Text("data"), "A=1\r\n");
}
}  // namespace
