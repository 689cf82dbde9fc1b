// The blank identifier: signed 64 bits, the number in the low 32 bits and the host
// database index in bits 32 to 35 (15 = none, read as -1); -1 = no identifier.
#pragma once

#include <cstdint>

constexpr int64_t kNoBlankId = -1;

// The blank's number and its database index (-1 for 15).
inline void SplitBlankId(int64_t blankId, int32_t& number, int32_t& baseIndex) {
  number = int32_t(uint32_t(uint64_t(blankId) & 0xFFFFFFFFu));
  const int32_t index = int32_t((uint64_t(blankId) >> 32) & 15);
  baseIndex = index == 15 ? -1 : index;
}

inline int64_t JoinBlankId(int32_t number, int32_t baseIndex) {
  return int64_t(uint64_t(uint32_t(number)) | (uint64_t(uint32_t(baseIndex) & 15) << 32));
}
