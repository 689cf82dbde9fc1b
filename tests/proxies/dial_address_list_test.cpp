// The dial address list: at most 10 records in 11 slots, its bounds and its wire image.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/param_block.h"
#include "proxies/rmt_dial_address_list.h"

namespace {
// The channel is the record's first field, so in the image test it is found at the very start of
// each record.
tCallInfoRecord RecordOfChannel(int32_t channel) {
  tCallInfoRecord r = MakeEmptyCallInfoRecord();
  r.channel = channel;
  return r;
}

// Add drops the record silently once ten are held. Item gives null for -1 and for any index at or
// past the count, so after Clear even index 0 is null.
TEST(DialAddressList, TheEleventhRecordIsIgnored) {
  tRMTDialAddressList list;
  for (int32_t i = 0; i < 11; ++i) list.Add(RecordOfChannel(i));
  EXPECT_EQ(list.Count(), 10);
  ASSERT_NE(list.Item(9), nullptr);
  EXPECT_EQ(int32_t(list.Item(9)->channel), 9);
  EXPECT_EQ(list.Item(10), nullptr);
  EXPECT_EQ(list.Item(-1), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Item(0), nullptr);
}

// An int32 count comes first, then records of 401 bytes: the second starts at 4 + 401 = 405 and
// its routeA lies at 409. These offsets are not aligned for an int32, hence BlockGet.
TEST(DialAddressList, TheImageIsTheCountFollowedByTheRecordsInOrder) {
  tRMTDialAddressList list;
  list.Add(RecordOfChannel(5));
  list.Add(RecordOfChannel(6));
  const auto* image = static_cast<const uint8_t*>(list.Image());
  EXPECT_EQ(BlockGet<int32_t>(image, 0), 2);
  EXPECT_EQ(BlockGet<int32_t>(image, 4), 5);
  EXPECT_EQ(BlockGet<int32_t>(image, 4 + 401), 6);
  EXPECT_EQ(BlockGet<int32_t>(image, 4 + 401 + 4), -2) << "routeA of the empty record";
  // The unused tenth slot is zero bytes, as the list started.
  EXPECT_EQ(BlockGet<int32_t>(image, 4 + 10 * 401), 0);
}

TEST(CallInfoRecord, TheEmptyRecordHasNoChannelAndNoRoutes) {
  const tCallInfoRecord r = MakeEmptyCallInfoRecord();
  EXPECT_EQ(int32_t(r.channel), -1);
  EXPECT_EQ(int32_t(r.routeA), -2);
  EXPECT_EQ(int32_t(r.routeB), -2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  // The first 12 bytes are the three int32 fields checked above.
  for (size_t i = 12; i < sizeof r; ++i) ASSERT_EQ(bytes[i], 0) << i;
}
}  // namespace
