// The typed value record that answers a template field request: a type byte, the room
// (in) and the size written (out), then the value's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/date_time.h"

enum tPTFieldValueType : uint8_t { fvText = 1, fvInt32 = 2, fvDateTime = 5 };

// A value record lying inside a host block. The room that the record claims is never
// trusted beyond the area that holds it.
class tPTFieldValue {
 public:
  static constexpr size_t kHeaderSize = 3;  // type byte, uint16 size

  // area: the record's first byte; length: the bytes of the area inside the block (at
  // least kHeaderSize).
  tPTFieldValue(uint8_t* area, size_t length) : FArea(area), FLength(length) {}

  uint8_t Type() const { return FArea[0]; }
  uint16_t Size() const;
  const uint8_t* Data() const { return FArea + kHeaderSize; }

  // Writes the type and at most the record's room of the source's bytes, and sets the
  // size to what was written.
  void Put(uint8_t type, const void* source, size_t size);
  void PutText(std::string_view text) { Put(fvText, text.data(), text.size()); }
  void PutInt32(int32_t value) { Put(fvInt32, &value, sizeof value); }
  void PutDateTime(TDateTime value) { Put(fvDateTime, &value, sizeof value); }

 private:
  uint8_t* FArea;
  size_t FLength;
};

// Writes a typed value into the record; nothing when there is none.
void PutFieldValue(tPTFieldValue* area, uint8_t type, const void* source, size_t size);
