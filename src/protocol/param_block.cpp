// Parameter block header, size check and the bounded text fields of a block.
#include "protocol/param_block.h"

#include <algorithm>

#include "protocol/result_codes.h"

// Reads and writes packed blocks by byte offset, so the same helpers serve every record layout.
// CheckBlock compares the block's own blockSize with a message's minimum, and field access relies
// on that having passed. Variable areas are then measured against the same blockSize. The text
// helpers never look at blockSize: the caller's offset and room alone keep them inside the block.
void SetResultCode(int32_t* errOut, int32_t code) {
  if (errOut) *errOut = code;
}

void SetBlockSize(void* block, uint32_t size) {
  if (block) BlockPut<uint32_t>(block, 0, size);
}

bool CheckBlock(const void* block, uint32_t minimum, int32_t* errOut) {
  if (!block) {
    SetResultCode(errOut, PTE_ERROR);
    return false;
  }
  if (BlockSizeOf(block) >= minimum) {
    SetResultCode(errOut, PTE_OK);
    return true;
  }
  SetResultCode(errOut, PTE_BLOCK_TOO_SMALL);
  return false;
}

void SetBlockResult(void* block, int32_t code, bool result) {
  if (!block) return;
  BlockPut<int32_t>(block, offsetof(tPTParamHeader, errorCode), code);
  BlockPut<uint8_t>(block, offsetof(tPTParamHeader, resultFlag), result ? 1 : 0);
}

bool DataAreaInside(const void* block, int32_t length, int32_t offset) {
  if (!block || length <= 0 || offset <= 0) return false;
  // Both values are positive here, but their int32_t sum could overflow, so it is taken in 64
  // bits. In a 100-byte block, offset 90 with length 10 ends at 100 and fits; length 11 does not.
  const uint64_t end = uint64_t(uint32_t(offset)) + uint64_t(uint32_t(length));
  return end <= BlockSizeOf(block);
}

const uint8_t* DataAreaBytes(const void* block, size_t areaField, int32_t* lengthOut) {
  const auto area = BlockGet<tPTDataArea>(block, areaField);
  // Cleared before the check, so a rejected area never leaves an old length beside the null
  // pointer.
  if (lengthOut) *lengthOut = 0;
  if (!DataAreaInside(block, area.length, area.offset)) return nullptr;
  if (lengthOut) *lengthOut = area.length;
  return static_cast<const uint8_t*>(block) + area.offset;
}

bool OptionalDataArea(const void* block, size_t areaField, const uint8_t** data,
                      int32_t* lengthOut) {
  *data = DataAreaBytes(block, areaField, lengthOut);
  const auto area = BlockGet<tPTDataArea>(block, areaField);
  // A null pointer alone is ambiguous, so the raw area decides: length 5 at offset 0 counts as
  // left out, while length 5 at offset 200 of a 100-byte block fails.
  return *data || area.length <= 0 || area.offset <= 0;
}

std::string ReadZText(const void* block, size_t offset, size_t maxChars) {
  const char* start = static_cast<const char*>(block) + offset;
  const void* zero = std::memchr(start, 0, maxChars);
  const size_t n = zero ? size_t(static_cast<const char*>(zero) - start) : maxChars;
  return std::string(start, n);
}

size_t WriteZText(void* block, size_t offset, std::string_view text, size_t room) {
  const size_t n = std::min(text.size(), room);
  char* dest = static_cast<char*>(block) + offset;
  std::memcpy(dest, text.data(), n);
  // The zero can land at offset + room, so room must be one less than the field's width: 128 for a
  // char[129].
  dest[n] = '\0';
  return n;
}

std::string ReadShortText(const void* block, size_t offset, size_t room) {
  const uint8_t* p = static_cast<const uint8_t*>(block) + offset;
  const size_t n = std::min<size_t>(p[0], room);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void WriteShortText(void* block, size_t offset, std::string_view text, size_t room) {
  // The length must fit its single byte: without the 255 cap, 300 characters would be recorded as
  // 44.
  const size_t n = std::min({text.size(), room, size_t(255)});
  uint8_t* p = static_cast<uint8_t*>(block) + offset;
  p[0] = uint8_t(n);
  std::memcpy(p + 1, text.data(), n);
}
