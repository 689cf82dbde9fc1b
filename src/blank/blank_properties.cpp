// The blank's property block: one value of the blank read or written by id, the value
// travelling in an area of the host's block.
#include <cstring>
#include <optional>
#include <variant>

#include "protocol/blank_property_ids.h"
#include "blank/rmt_blank.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/result_codes.h"

namespace {
// The property id, and the area of its value: its size (the room, answered as the value's
// size) and its offset.
using PropertyBlock = tPTValueAndAreaBlock;
constexpr uint32_t kPropertyBlockSize = sizeof(PropertyBlock);
constexpr size_t kIdField = offsetof(PropertyBlock, value);
constexpr size_t kSizeField = offsetof(PropertyBlock, area.length);
constexpr size_t kOffsetField = offsetof(PropertyBlock, area.offset);

using PropertyValue = std::variant<int32_t, double, std::string>;

// The value of a readable property id, or nothing for an id that cannot be read.
std::optional<PropertyValue> ReadProperty(tRMTBlank& blank, int32_t id, char letter) {
  std::string text;
  switch (id) {
    case BP_PROC_TIME:
      return blank.GetProcTime();
    case BP_ATTRIBUTES:
      return blank.GetAttributes();
    case BP_TALK_SECONDS:
      return blank.GetTalkSeconds();
    case BP_TALK_LIMIT:
      return blank.GetTalkLimit();
    case BP_SHOWN:
      return int32_t(blank.IsShownInForm() ? 1 : 0);
    case BP_CALL_LETTERS:
      blank.GetCallLetters(text);
      return text;
    case BP_TAG1:
      return blank.GetTag1();
    case BP_TAG2:
      return blank.GetTag2();
    case BP_TEXT11:
      blank.GetPropText11(text);
      return text;
    case BP_DEST_PHONES:
      blank.GetDestPhonesText(text);
      return text;
    case BP_AMOUNT:
      return double(blank.GetAmount()) / 10000.0;
    case BP_STATUS:
      return blank.GetStatus();
    case BP_ORDERED_DURATION:
      return blank.GetOrderedDuration();
    case BP_EXEC_TIME:
      return blank.GetExecTime();
    case BP_CALL_PARAM:
    case BP_CALL_PARAM2: {
      const int32_t value =
          id == BP_CALL_PARAM ? blank.GetCallParam(letter) : blank.GetCallParam2(letter);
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
  // The call parameters take their party letter from the area's first byte.
  char letter = 0;
  if ((id == BP_CALL_PARAM || id == BP_CALL_PARAM2) && DataAreaInside(block, 1, offset))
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
  const int32_t needed = id == BP_CALL_PARAM ? 5 : 4;
  if (!BlankPropertyWritable(id)) return false;
  // The value is read from the block only where the block holds it.
  if (!DataAreaInside(block, needed, offset)) {
    SetResultCode(code, PTE_BLOCK_TOO_SMALL);
    return false;
  }
  const int32_t value = BlockGet<int32_t>(block, size_t(offset));
  switch (id) {
    case BP_TALK_SECONDS:
      SetTalkSeconds(value);
      break;
    case BP_TAG1:
      SetTag1(value);
      break;
    case BP_TAG2:
      SetTag2(value);
      break;
    case BP_SESSION:
      FSession = tPTHandle(value);
      break;
    case BP_CALL_PARAM:
      SetCallParam(char(BlockGet<uint8_t>(block, size_t(offset) + 4)), value);
      break;
  }
  SetResultCode(code, PTE_OK);
  return true;
}
