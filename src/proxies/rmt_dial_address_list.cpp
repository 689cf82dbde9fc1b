// The bounded list of a party's dial addresses.
#include "proxies/rmt_dial_address_list.h"

#include <cstddef>

const tCallInfoRecord* tRMTDialAddressList::Item(int32_t index) const {
  if (index < 0 || index >= FCount) return nullptr;
  return &FItems[index];
}

void tRMTDialAddressList::Add(const tCallInfoRecord& record) {
  if (FCount >= kMaxCount) return;
  FItems[FCount] = record;
  ++FCount;
}

const void* tRMTDialAddressList::Image() const {
  // The image is read as one run of bytes from FCount on.
  static_assert(offsetof(tRMTDialAddressList, FItems) == sizeof(int32_t));
  return &FCount;
}
