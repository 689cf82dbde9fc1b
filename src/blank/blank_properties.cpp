// The blank's property block: one value of the blank read or written by id, the value
// travelling in an area of the host's block.
#include <cstring>
#include <optional>
#include <variant>

#include "blank/rmt_blank.h"
#include "boundary/param_block.h"
#include "boundary/result_codes.h"

namespace {
constexpr uint32_t kPropertyBlockSize = 21;
constexpr size_t kIdField = 9, kSizeField = 13, kOffsetField = 17;

using PropertyValue = std::variant<int32_t, double, std::string>;

// The value of a readable property id, or nothing for an id that cannot be read.
std::optional<PropertyValue> ReadProperty(tRMTBlank& blank, int32_t id, char letter) {
  std::string text;
  switch (id) {
    case 2:
      return blank.GetProcTime();
    case 3:
      return blank.GetAttributes();
    case 4:
      return blank.GetTalkSeconds();
    case 5:
      return blank.GetTalkLimit();
    case 6:
      return int32_t(blank.IsShownInForm() ? 1 : 0);
    case 7:
      blank.GetCallLetters(text);
      return text;
    case 8:
      return blank.GetTag1();
    case 9:
      return blank.GetTag2();
    case 11:
      blank.GetPropText11(text);
      return text;
    case 12:
      blank.GetDestPhonesText(text);
      return text;
    case 13:
      return double(blank.GetAmount()) / 10000.0;
    case 14:
      return blank.GetStatus();
    case 15:
      return blank.GetOrderedDuration();
    case 16:
      return blank.GetExecTime();
    case 17:
    case 18: {
      const int32_t value = id == 17 ? blank.GetCallParam(letter) : blank.GetCallParam2(letter);
      text.resize(5);
      std::memcpy(text.data(), &value, 4);
      text[4] = letter;
      return text;
    }
    default:
      return std::nullopt;
  }
}

// The bytes of a value as they go into the area; a text with its terminating zero.
std::string ValueBytes(const PropertyValue& value, uint32_t& reportedSize) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    reportedSize = 4;
    return std::string(reinterpret_cast<const char*>(i), 4);
  }
  if (const auto* d = std::get_if<double>(&value)) {
    reportedSize = 8;
    return std::string(reinterpret_cast<const char*>(d), 8);
  }
  const std::string& text = std::get<std::string>(value);
  reportedSize = uint32_t(text.size());
  return text + '\0';
}
}  // namespace

bool tRMTBlank::GetProperty(void* block, int32_t* code) {
  if (!CheckBlock(block, kPropertyBlockSize, code)) return false;
  SetResultCode(code, PTE_UNKNOWN_FIELD);
  const int32_t id = BlockGet<int32_t>(block, kIdField);
  const int32_t room = BlockGet<int32_t>(block, kSizeField);
  const int32_t offset = BlockGet<int32_t>(block, kOffsetField);
  // Properties 17 and 18 take their party letter from the area's first byte.
  char letter = 0;
  if ((id == 17 || id == 18) && DataAreaInside(block, 1, offset))
    letter = char(BlockGet<uint8_t>(block, size_t(offset)));
  const std::optional<PropertyValue> value = ReadProperty(*this, id, letter);
  if (!value) return false;

  uint32_t reportedSize = 0;
  const std::string bytes = ValueBytes(*value, reportedSize);
  const bool isText = std::holds_alternative<std::string>(*value);
  // A text needs room for its zero too; a number exactly its size.
  const bool fits = isText ? int64_t(reportedSize) < room : int64_t(reportedSize) <= room;
  BlockPut<int32_t>(block, kSizeField, int32_t(reportedSize));
  if (!fits) {
    SetResultCode(code, PTE_BLOCK_TOO_SMALL);
    return false;
  }
  if (offset > 0) {
    // The value goes only where the block really has room for it.
    if (!DataAreaInside(block, int32_t(bytes.size()), offset)) {
      SetResultCode(code, PTE_BLOCK_TOO_SMALL);
      return false;
    }
    std::memcpy(static_cast<uint8_t*>(block) + offset, bytes.data(), bytes.size());
  }
  SetResultCode(code, PTE_OK);
  return true;
}

bool tRMTBlank::SetProperty(void* block, int32_t* code) {
  if (!CheckBlock(block, kPropertyBlockSize, code)) return false;
  const int32_t id = BlockGet<int32_t>(block, kIdField);
  const int32_t offset = BlockGet<int32_t>(block, kOffsetField);
  if (offset <= 0) {
    SetResultCode(code, PTE_ERROR);
    return false;
  }
  SetResultCode(code, PTE_UNKNOWN_FIELD);
  const int32_t needed = id == 17 ? 5 : 4;
  const bool writable = id == 4 || id == 8 || id == 9 || id == 10 || id == 17;
  if (!writable) return false;
  // The value is read from the block only where the block holds it.
  if (!DataAreaInside(block, needed, offset)) {
    SetResultCode(code, PTE_BLOCK_TOO_SMALL);
    return false;
  }
  const int32_t value = BlockGet<int32_t>(block, size_t(offset));
  switch (id) {
    case 4:
      SetTalkSeconds(value);
      break;
    case 8:
      SetTag1(value);
      break;
    case 9:
      SetTag2(value);
      break;
    case 10:
      FSession = tPTHandle(value);
      break;
    case 17:
      SetCallParam(char(BlockGet<uint8_t>(block, size_t(offset) + 4)), value);
      break;
  }
  SetResultCode(code, PTE_OK);
  return true;
}
