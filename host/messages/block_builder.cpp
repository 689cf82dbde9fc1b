// Blocks that the host builds, sized from the catalogue.
#include "messages/block_builder.h"

#include <algorithm>
#include <limits>

#include "protocol/param_block.h"

namespace {
const MessageLayout& LayoutOf(MessageDirection direction, uint32_t code) {
  const MessageLayout* layout = FindMessage(direction, code);
  if (!layout) throw BlockError("no message " + MessageName(direction, code));
  return *layout;
}
}  // namespace

BlockBuilder::BlockBuilder(const MessageLayout* layout, size_t size)
    : BlockView(layout, nullptr, 0), FBytes(size, 0) {
  Rebind(FBytes.data(), FBytes.size());
  if (size >= 4) SetBlockSize(FBytes.data(), uint32_t(size));
}

BlockBuilder::BlockBuilder(MessageDirection direction, uint32_t code, size_t tail)
    : BlockBuilder(&LayoutOf(direction, code),
                   std::max<size_t>(LayoutOf(direction, code).size, kBlockHeaderSize) + tail) {}

BlockBuilder BlockBuilder::Raw(MessageDirection direction, uint32_t code, size_t size) {
  return BlockBuilder(FindMessage(direction, code), size);
}

BlockBuilder::BlockBuilder(BlockBuilder&& other) noexcept
    : BlockView(other), FBytes(std::move(other.FBytes)) {
  Rebind(FBytes.data(), FBytes.size());
}

BlockBuilder& BlockBuilder::operator=(BlockBuilder&& other) noexcept {
  static_cast<BlockView&>(*this) = other;
  FBytes = std::move(other.FBytes);
  Rebind(FBytes.data(), FBytes.size());
  return *this;
}

void BlockBuilder::PutArea(std::string_view area, std::string_view bytes) {
  const FieldLayout* field = Layout() ? Layout()->Field(area) : nullptr;
  if (!field || field->lengthField.empty()) throw BlockError("no data area " + std::string(area));
  const size_t at = FBytes.size();
  if (at + bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
    throw BlockError("data area too large");
  FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
  Rebind(FBytes.data(), FBytes.size());
  SetBlockSize(FBytes.data(), uint32_t(FBytes.size()));
  SetInt(field->lengthField, int64_t(bytes.size()));
  SetInt(field->offsetField, int64_t(at));
}
