// Typed value records of template field requests.
#include "boundary/field_value.h"

#include <algorithm>
#include <cstring>

uint16_t tPTFieldValue::Size() const {
  uint16_t size;
  std::memcpy(&size, FArea + 1, sizeof size);
  return size;
}

void tPTFieldValue::Put(uint8_t type, const void* source, size_t size) {
  FArea[0] = type;
  size_t n = source ? size : 0;
  // A 10-byte source, a claimed room of 8 and FLength 9 give the limits 10, 8 and 6, so 6 bytes
  // are copied.
  n = std::min({n, size_t(Size()), FLength - kHeaderSize});
  if (n > 0) std::memcpy(FArea + kHeaderSize, source, n);
  // The count replaces the room in the same two bytes, so a second Put can write no more than the
  // first.
  const uint16_t written = uint16_t(n);
  std::memcpy(FArea + 1, &written, sizeof written);
}

void PutFieldValue(tPTFieldValue* area, uint8_t type, const void* source, size_t size) {
  if (area) area->Put(type, source, size);
}
