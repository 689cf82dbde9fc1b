// Parameter blocks: the packed records that carry every message's arguments and
// answers in both directions, their header, the size check and safe field access.
//
// A block is untrusted: every field is read and written through memcpy (no alignment
// is assumed), fields beyond the header are touched only after CheckBlock has seen a
// blockSize that covers them, and a variable data area is used only when it lies
// wholly inside blockSize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma pack(push, 1)
struct tPTParamHeader {
  uint32_t blockSize;  // total size of the block, header included; set by the sender
  int32_t errorCode;   // result code; set by the receiver
  uint8_t resultFlag;  // 1 success, 0 failure; set by the receiver
};
// A variable-length area inside a block: its length and its offset from the block's start.
struct tPTDataArea {
  int32_t length;
  int32_t offset;
};
#pragma pack(pop)
static_assert(sizeof(tPTParamHeader) == 9);
static_assert(offsetof(tPTParamHeader, errorCode) == 4);
static_assert(offsetof(tPTParamHeader, resultFlag) == 8);
static_assert(sizeof(tPTDataArea) == 8);

constexpr uint32_t kBlockHeaderSize = sizeof(tPTParamHeader);

// Stores code in *errOut when errOut is given.
void SetResultCode(int32_t* errOut, int32_t code);
// Stores size in the block's blockSize when block is given.
void SetBlockSize(void* block, uint32_t size);
// True (code PTE_OK) when the block is given and its blockSize, read unsigned, is at
// least minimum; otherwise PTE_ERROR for no block, PTE_BLOCK_TOO_SMALL for a short one.
bool CheckBlock(const void* block, uint32_t minimum, int32_t* errOut);
// Writes the receiver's answer into the header: errorCode and resultFlag.
void SetBlockResult(void* block, int32_t code, bool result);

// Field access at a byte offset from the block's first byte. The caller has checked
// that the offset lies inside the block (CheckBlock with the message's minimum).
template <typename T>
T BlockGet(const void* block, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof(T));
  return value;
}
template <typename T>
void BlockPut(void* block, size_t offset, T value) {
  std::memcpy(static_cast<uint8_t*>(block) + offset, &value, sizeof(T));
}
inline uint32_t BlockSizeOf(const void* block) { return BlockGet<uint32_t>(block, 0); }

// True when the area of length bytes at offset lies wholly inside the block's
// blockSize and both are above 0 (a length or offset of 0 or less means no area).
bool DataAreaInside(const void* block, int32_t length, int32_t offset);
// Reads the tPTDataArea at areaField and returns a pointer to its bytes when the area
// lies inside the block; nullptr when there is no area or it does not fit.
const uint8_t* DataAreaBytes(const void* block, size_t areaField, int32_t* lengthOut);
// An area that a message may leave out (length or offset 0 or less): false when the area
// is given but does not lie inside the block; otherwise true, with *data at its bytes, or
// nullptr and *lengthOut 0 when there is none.
bool OptionalDataArea(const void* block, size_t areaField, const uint8_t** data,
                      int32_t* lengthOut);

// The text at offset up to its first zero byte, reading at most maxChars bytes.
std::string ReadZText(const void* block, size_t offset, size_t maxChars);
// Writes at most room characters of text at offset followed by a zero byte
// (room + 1 bytes at most). Returns the number of characters written.
size_t WriteZText(void* block, size_t offset, std::string_view text, size_t room);

// Short text[n]: a length byte and room for n characters. Reading clamps the
// length byte to n; writing cuts the text to n.
std::string ReadShortText(const void* block, size_t offset, size_t room);
void WriteShortText(void* block, size_t offset, std::string_view text, size_t room);
