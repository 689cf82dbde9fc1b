// Field access and decoding of blocks by name.
#include "messages/block_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "protocol/param_block.h"
#include "protocol/call_info_record.h"
#include "support/text.h"
#include "protocol/tariff_records.h"

namespace {
// Blocks are never near this large; a field that says otherwise is not trusted.
constexpr size_t kLargestExtent = size_t(1) << 26;
constexpr size_t kShownChars = 64;
constexpr size_t kShownValues = 16;

std::string Quoted(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kShownChars; ++i) {
    if (text[i] == '\0')
      shown += "\\0";
    else
      shown += text[i];
  }
  std::string out = "\"" + Cp1251ToUtf8(shown) + "\"";
  if (text.size() > kShownChars) out += "...(" + std::to_string(text.size()) + " chars)";
  return out;
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

bool IsInteger(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Int64:
    case FieldKind::UInt16:
    case FieldKind::Byte:
    case FieldKind::Letter:
    case FieldKind::Handle:
      return true;
    default:
      return false;
  }
}
}  // namespace

BlockView::BlockView(const MessageLayout* layout, uint8_t* data, size_t extent)
    : FLayout(layout), FData(data), FExtent(data ? extent : 0) {}

BlockView BlockView::Received(MessageDirection direction, uint32_t code, void* data) {
  const MessageLayout* layout = FindMessage(direction, code);
  auto* bytes = static_cast<uint8_t*>(data);
  if (!bytes) return BlockView(layout, nullptr, 0);
  // Only the 4 bytes of blockSize are trusted to exist before it has been read.
  size_t extent = std::min<size_t>(BlockSizeOf(bytes), kLargestExtent);
  if (layout && !layout->extentField.empty()) {
    const FieldLayout* field = layout->Field(layout->extentField);
    if (field && field->offset + 4 <= extent) {
      const int32_t told = BlockGet<int32_t>(bytes, field->offset);
      if (told > 0)
        extent =
            std::max(extent, std::min<size_t>(layout->extentBase + size_t(told), kLargestExtent));
    }
  }
  return BlockView(layout, bytes, extent);
}

uint32_t BlockView::BlockSize() const { return FExtent >= 4 ? BlockSizeOf(FData) : 0; }
int32_t BlockView::ErrorCode() const {
  return FExtent >= 8 ? BlockGet<int32_t>(FData, offsetof(tPTParamHeader, errorCode)) : 0;
}
bool BlockView::ResultFlag() const { return FExtent >= kBlockHeaderSize && FData[8] != 0; }
void BlockView::SetResult(int32_t code, bool result) {
  if (FExtent >= kBlockHeaderSize) SetBlockResult(FData, code, result);
}

const FieldLayout& BlockView::FieldOf(std::string_view name) const {
  const FieldLayout* field = FLayout ? FLayout->Field(name) : nullptr;
  if (!field)
    throw BlockError(std::string(FLayout ? FLayout->name : "a block without layout") +
                     " has no field " + std::string(name));
  return *field;
}

std::pair<size_t, size_t> BlockView::Locate(const FieldLayout& field) const {
  size_t offset = field.offset, width = field.width;
  bool inside;
  if (field.kind == FieldKind::AreaText || field.kind == FieldKind::AreaBytes) {
    const int64_t length = Int(field.lengthField), at = Int(field.offsetField);
    inside = length > 0 && at > 0 && uint64_t(at) + uint64_t(length) <= FExtent;
    offset = size_t(std::max<int64_t>(at, 0));
    width = size_t(std::max<int64_t>(length, 0));
  } else if (width == 0) {
    inside = offset <= FExtent;
    width = inside ? FExtent - offset : 0;
  } else {
    inside = offset + width <= FExtent;
  }
  if (!inside || !FData)
    throw BlockError(std::string(FLayout->name) + "." + std::string(field.name) +
                     " lies outside the block of " + std::to_string(FExtent) + " bytes");
  return {offset, width};
}

bool BlockView::Has(std::string_view name) const {
  const FieldLayout* field = FLayout ? FLayout->Field(name) : nullptr;
  if (!field || !FData) return false;
  try {
    Locate(*field);
    return true;
  } catch (const BlockError&) {
    return false;
  }
}

int64_t BlockView::Int(std::string_view name) const {
  const FieldLayout& field = FieldOf(name);
  const auto [offset, width] = Locate(field);
  switch (field.kind) {
    case FieldKind::Int32:
      return BlockGet<int32_t>(FData, offset);
    case FieldKind::UInt32:
    case FieldKind::Handle:
      return BlockGet<uint32_t>(FData, offset);
    case FieldKind::Int64:
      return BlockGet<int64_t>(FData, offset);
    case FieldKind::UInt16:
      return BlockGet<uint16_t>(FData, offset);
    case FieldKind::Byte:
    case FieldKind::Letter:
      return FData[offset];
    default:
      throw BlockError(std::string(field.name) + " is not an integer field");
  }
}

void BlockView::SetInt(std::string_view name, int64_t value) {
  const FieldLayout& field = FieldOf(name);
  const auto [offset, width] = Locate(field);
  switch (field.kind) {
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Handle:
      BlockPut<uint32_t>(FData, offset, uint32_t(value));
      return;
    case FieldKind::Int64:
      BlockPut<int64_t>(FData, offset, value);
      return;
    case FieldKind::UInt16:
      BlockPut<uint16_t>(FData, offset, uint16_t(value));
      return;
    case FieldKind::Byte:
    case FieldKind::Letter:
      FData[offset] = uint8_t(value);
      return;
    default:
      throw BlockError(std::string(field.name) + " is not an integer field");
  }
}

double BlockView::Double(std::string_view name) const {
  const FieldLayout& field = FieldOf(name);
  if (field.kind != FieldKind::Double) throw BlockError(std::string(name) + " is not a double");
  return BlockGet<double>(FData, Locate(field).first);
}

void BlockView::SetDouble(std::string_view name, double value) {
  const FieldLayout& field = FieldOf(name);
  if (field.kind != FieldKind::Double) throw BlockError(std::string(name) + " is not a double");
  BlockPut<double>(FData, Locate(field).first, value);
}

std::string BlockView::Text(std::string_view name) const {
  const FieldLayout& field = FieldOf(name);
  const auto [offset, width] = Locate(field);
  switch (field.kind) {
    case FieldKind::ShortText:
      return ReadShortText(FData, offset, width - 1);
    case FieldKind::ZText:
    case FieldKind::AreaText:
      return ReadZText(FData, offset, width);
    case FieldKind::Bytes:
    case FieldKind::AreaBytes:
      return std::string(reinterpret_cast<const char*>(FData + offset), width);
    default:
      throw BlockError(std::string(name) + " is not a text field");
  }
}

void BlockView::SetText(std::string_view name, std::string_view text) {
  const FieldLayout& field = FieldOf(name);
  const auto [offset, width] = Locate(field);
  switch (field.kind) {
    case FieldKind::ShortText:
      WriteShortText(FData, offset, text, width - 1);
      return;
    case FieldKind::ZText:
    case FieldKind::AreaText:
      if (width > 0) WriteZText(FData, offset, text, width - 1);
      return;
    case FieldKind::Bytes:
    case FieldKind::AreaBytes:
      std::memcpy(FData + offset, text.data(), std::min(text.size(), width));
      return;
    default:
      throw BlockError(std::string(name) + " is not a text field");
  }
}

std::span<uint8_t> BlockView::Bytes(std::string_view name) const {
  const auto [offset, width] = Locate(FieldOf(name));
  return {FData + offset, width};
}

size_t BlockView::Elements(std::string_view name) const {
  const FieldLayout& field = FieldOf(name);
  if (field.kind != FieldKind::Int32Array) throw BlockError(std::string(name) + " is no array");
  return Locate(field).second / 4;
}

int32_t BlockView::At(std::string_view name, size_t index) const {
  if (index >= Elements(name))
    throw BlockError(std::string(name) + "[" + std::to_string(index) + "] outside the block");
  return BlockGet<int32_t>(FData, Locate(FieldOf(name)).first + 4 * index);
}

void BlockView::SetAt(std::string_view name, size_t index, int32_t value) {
  if (index >= Elements(name))
    throw BlockError(std::string(name) + "[" + std::to_string(index) + "] outside the block");
  BlockPut<int32_t>(FData, Locate(FieldOf(name)).first + 4 * index, value);
}

namespace {
using Info = tCallInfoRecord;
// The number to dial of the call information record at p.
std::string DialStringOf(const uint8_t* p) {
  return ReadShortText(p, offsetof(Info, dialString), sizeof Info::dialString - 1);
}
}  // namespace

std::string BlockView::DecodeField(const FieldLayout& field) const {
  const auto [offset, width] = Locate(field);
  const uint8_t* p = FData + offset;
  switch (field.kind) {
    case FieldKind::Handle:
      return Hex(BlockGet<uint32_t>(p, 0));
    case FieldKind::Letter: {
      const char c = char(p[0]);
      if (p[0] >= 0x20 && p[0] < 0x7F) return std::string("'") + c + "'";
      return std::to_string(p[0]);
    }
    case FieldKind::Double: {
      char text[32];
      std::snprintf(text, sizeof text, "%.10g", BlockGet<double>(p, 0));
      return text;
    }
    case FieldKind::ShortText:
    case FieldKind::ZText:
    case FieldKind::AreaText:
      return Quoted(Text(field.name));
    case FieldKind::AreaBytes:
      return "<" + std::to_string(width) + " bytes>";
    case FieldKind::Bytes: {
      if (field.countField.empty()) return "<" + std::to_string(width) + " bytes>";
      const int64_t told = Has(field.countField) ? Int(field.countField) : 0;
      const size_t n = size_t(std::clamp<int64_t>(told, 0, int64_t(width)));
      return Quoted(std::string_view(reinterpret_cast<const char*>(p), n));
    }
    case FieldKind::Int32Array: {
      size_t n = width / 4;
      if (!field.countField.empty() && Has(field.countField))
        n = std::min<size_t>(
            n, size_t(std::max<int64_t>(Int(field.countField), 0)) / field.countDivisor);
      std::string out = "[";
      for (size_t i = 0; i < n && i < kShownValues; ++i)
        out += (i ? ", " : "") + std::to_string(BlockGet<int32_t>(p, 4 * i));
      if (n > kShownValues) out += ", ...(" + std::to_string(n) + ")";
      return out + "]";
    }
    case FieldKind::CallInfo:
      return "{channel=" + std::to_string(BlockGet<int32_t>(p, offsetof(Info, channel))) +
             " routeA=" + std::to_string(BlockGet<int32_t>(p, offsetof(Info, routeA))) +
             " routeB=" + std::to_string(BlockGet<int32_t>(p, offsetof(Info, routeB))) +
             " dial=" + Quoted(DialStringOf(p)) + "}";
    case FieldKind::DialList: {
      // The list's image: its count, then 11 records.
      const int32_t count = BlockGet<int32_t>(p, 0);
      std::string out = "count=" + std::to_string(count) + " [";
      for (int32_t i = 0; i < std::clamp(count, 0, 11); ++i)
        out +=
            (i ? ", " : "") + Quoted(DialStringOf(p + sizeof(int32_t) + sizeof(Info) * size_t(i)));
      return out + "]";
    }
    case FieldKind::TariffRecord: {
      using H = tTarRequestHeader;
      if (width < offsetof(H, reserved32)) return "<" + std::to_string(width) + " bytes>";
      return "{recSize=" + std::to_string(BlockGet<int32_t>(p, offsetof(H, recSize))) +
             " request=" + std::to_string(BlockGet<int32_t>(p, offsetof(H, requestCode))) +
             " blankId=" + std::to_string(BlockGet<int64_t>(p, offsetof(H, blankId))) +
             " tarError=" + std::to_string(BlockGet<int32_t>(p, offsetof(H, tarError))) +
             " tarStatus=" + std::to_string(BlockGet<int32_t>(p, offsetof(H, tarStatus))) + "}";
    }
    default:
      if (IsInteger(field.kind)) return std::to_string(Int(field.name));
      return "?";
  }
}

std::vector<DecodedField> BlockView::Decode(bool answered) const {
  std::vector<DecodedField> out;
  if (!FLayout || !FData) return out;
  for (const FieldLayout& field : FLayout->fields) {
    const bool wanted = field.dir == FieldDir::InOut ||
                        (answered ? field.dir == FieldDir::Out : field.dir == FieldDir::In);
    if (!wanted) continue;
    // An area the sender did not give is simply absent.
    const bool area = field.kind == FieldKind::AreaText || field.kind == FieldKind::AreaBytes;
    try {
      out.push_back({std::string(field.name), DecodeField(field)});
    } catch (const BlockError&) {
      if (!area) out.push_back({std::string(field.name), "<outside block>"});
    }
  }
  return out;
}
