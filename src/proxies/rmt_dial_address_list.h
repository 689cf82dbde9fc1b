// tRMTDialAddressList: the dial addresses a blank keeps for one party, up to 10 records,
// laid out as its wire image (count, then 11 record slots).
#pragma once

#include <cstdint>

#include "protocol/call_info_record.h"

class tRMTDialAddressList {
 public:
  static constexpr int32_t kMaxCount = 10;
  // One slot more than the list ever fills: the wire image carries 11.
  static constexpr int32_t kSlots = 11;

  tRMTDialAddressList() = default;

  void Clear() { FCount = 0; }
  int32_t Count() const { return FCount; }
  // The record at index, or nullptr outside 0..Count()-1.
  const tCallInfoRecord* Item(int32_t index) const;
  // Appends a copy; a list of 10 ignores the append.
  void Add(const tCallInfoRecord& record);

  // The wire image: FCount followed by every slot, 4415 bytes.
  const void* Image() const;
  static constexpr size_t kImageSize = sizeof(int32_t) + kSlots * sizeof(tCallInfoRecord);

 private:
  int32_t FCount = 0;
  tCallInfoRecord FItems[kSlots] = {};
};

static_assert(tRMTDialAddressList::kImageSize == 4415);
