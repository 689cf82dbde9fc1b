// The host's catalogue of the protocol: for every message code of both directions its
// name and the layout of its block, field by field, so that blocks are built, read and
// traced by field name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class MessageDirection { ToModule, ToHost };

enum class FieldKind {
  Int32,
  UInt32,
  Int64,
  UInt16,
  Byte,
  Letter,  // a party letter byte
  Double,
  Handle,        // 32-bit handle
  ShortText,     // length byte and room for width - 1 characters
  ZText,         // zero-terminated text in width bytes
  Bytes,         // raw bytes
  Int32Array,    // int32 values
  CallInfo,      // a 401-byte call information record
  DialList,      // a dial address list's image: count and 11 records
  TariffRecord,  // a tariff request record, its header decoded
  AreaText,      // text in a data area located by two other fields
  AreaBytes,     // raw bytes in a data area located by two other fields
};

// Whether the sender fills the field, the receiver answers it, or both.
enum class FieldDir { In, Out, InOut };

// The width of a field of a fixed-size kind; 0 for texts, areas and arrays, whose width
// their layout gives.
uint32_t FixedWidthOf(FieldKind kind);

struct FieldLayout {
  std::string_view name;
  uint32_t offset;
  uint32_t width;  // 0: the field runs to the end of the block
  FieldKind kind;
  FieldDir dir;
  // Areas: the fields holding their length and offset. Arrays: the field holding their
  // count, divided by countDivisor (an array of bytes counted in bytes).
  std::string_view lengthField = {};
  std::string_view offsetField = {};
  std::string_view countField = {};
  uint32_t countDivisor = 1;
};

struct MessageLayout {
  MessageDirection direction;
  uint32_t code;
  const char* name;
  bool hasBlock;
  // The block's size for a message to the host (for a variable block, its size with an
  // empty tail); the minimum the module accepts for a message to the module.
  uint32_t size;
  std::vector<FieldLayout> fields;
  // A block whose real extent is told by a field instead of blockSize:
  // extentBase + the field's value.
  std::string_view extentField = {};
  uint32_t extentBase = 0;

  const FieldLayout* Field(std::string_view fieldName) const;
};

// The layout of a code, or nullptr for a code the protocol does not have.
const MessageLayout* FindMessage(MessageDirection direction, uint32_t code);
const std::vector<MessageLayout>& AllMessages();
// The code's name, or its number in hex for an unknown code.
std::string MessageName(MessageDirection direction, uint32_t code);
const char* DirectionName(MessageDirection direction);
