// BlockBuilder: a parameter block that the host builds for a message, sized and laid out from
// the message catalogue, so that callers name fields instead of counting offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "messages/block_view.h"

class BlockBuilder : public BlockView {
 public:
  // A zeroed block of the code's catalogue size plus tail bytes, its blockSize set.
  // BlockError for a code the catalogue does not have.
  BlockBuilder(MessageDirection direction, uint32_t code, size_t tail = 0);
  static BlockBuilder ToModule(uint32_t code, size_t tail = 0) {
    return BlockBuilder(MessageDirection::ToModule, code, tail);
  }
  static BlockBuilder ToHost(uint32_t code, size_t tail = 0) {
    return BlockBuilder(MessageDirection::ToHost, code, tail);
  }
  // Exactly size bytes, blockSize = size, for any code: what a careless sender passes.
  static BlockBuilder Raw(MessageDirection direction, uint32_t code, size_t size);

  BlockBuilder(BlockBuilder&& other) noexcept;
  BlockBuilder& operator=(BlockBuilder&& other) noexcept;
  BlockBuilder(const BlockBuilder&) = delete;
  BlockBuilder& operator=(const BlockBuilder&) = delete;

  // Appends bytes after the block, grows blockSize, and points the data area field at
  // them (its length and offset fields).
  void PutArea(std::string_view area, std::string_view bytes);

 private:
  BlockBuilder(const MessageLayout* layout, size_t size);

  std::vector<uint8_t> FBytes;
};
