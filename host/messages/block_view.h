// BlockView: a parameter block that someone else owns, read and written by field name
// through the message catalogue. Every access is checked against the block's extent, so
// host code never touches a byte outside the block however the other side filled it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_catalogue.h"

// An unknown field name, a field that does not lie inside the block, or a field read as
// a kind it is not.
class BlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One field as the trace shows it.
struct DecodedField {
  std::string name;
  std::string value;
};

class BlockView {
 public:
  // No block: every field access fails, Decode gives nothing.
  BlockView() = default;
  BlockView(const MessageLayout* layout, uint8_t* data, size_t extent);
  // A block received through a call: its extent is its blockSize, or the larger extent its
  // layout tells through a field.
  static BlockView Received(MessageDirection direction, uint32_t code, void* data);

  bool IsNull() const { return FData == nullptr; }
  const MessageLayout* Layout() const { return FLayout; }
  uint8_t* Data() const { return FData; }
  size_t Extent() const { return FExtent; }

  uint32_t BlockSize() const;
  int32_t ErrorCode() const;
  bool ResultFlag() const;
  // The receiver's answer in the header; nothing for a block shorter than the header.
  void SetResult(int32_t code, bool result);

  // Whether the layout has the field and it lies inside the block.
  bool Has(std::string_view name) const;
  // Integer fields of every width; a handle reads unsigned.
  int64_t Int(std::string_view name) const;
  void SetInt(std::string_view name, int64_t value);
  double Double(std::string_view name) const;
  void SetDouble(std::string_view name, double value);
  // Texts: short texts by their length byte, zero-terminated texts up to their zero or
  // their room, raw byte fields whole. Writing cuts the text to the field's room.
  std::string Text(std::string_view name) const;
  void SetText(std::string_view name, std::string_view text);
  // The field's bytes inside the block.
  std::span<uint8_t> Bytes(std::string_view name) const;
  // An int32 array field: the elements that fit in the block, and one element.
  size_t Elements(std::string_view name) const;
  int32_t At(std::string_view name, size_t index) const;
  void SetAt(std::string_view name, size_t index, int32_t value);

  // The fields that the sender filled (answered false) or the receiver answered (true),
  // in layout order; a field outside the block shows as such.
  std::vector<DecodedField> Decode(bool answered) const;

 protected:
  void Rebind(uint8_t* data, size_t extent) {
    FData = data;
    FExtent = extent;
  }

 private:
  const FieldLayout& FieldOf(std::string_view name) const;
  // Offset and width of the field inside the block; BlockError when it is outside.
  std::pair<size_t, size_t> Locate(const FieldLayout& field) const;
  std::string DecodeField(const FieldLayout& field) const;

  const MessageLayout* FLayout = nullptr;
  uint8_t* FData = nullptr;
  size_t FExtent = 0;
};
