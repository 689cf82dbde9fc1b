// Object and class messages of the host.
#include "blank/object_messages.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "blank/rmt_blank.h"
#include "blank/rmt_blank_class.h"
#include "boundary/field_value.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/result_codes.h"
#include "proxies/send_to_host.h"

tRMTBlank* CreateBlank(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId,
                       const uint8_t* data, int32_t dataLength) {
  const tRMTBlankClass* blankClass = RegisteredBlankClass();
  if (!blankClass || !ObjectManager) return nullptr;
  std::unique_ptr<tRMTBlank> blank(blankClass->Create(hostHandle, sessionHandle, blankId));
  if (!blank || blankId == -1) return nullptr;
  if (!blank->LoadFromData(data, dataLength, nullptr)) return nullptr;
  const tPTHandle token = ObjectManager->IssueBlankHandle();
  tRMTBlank* created = blank.get();
  ObjectManager->AddEntry(okBlank, token, blank.release());
  created->SetModuleHandle(token);
  try {
    const tActingScope acting(created);
    created->Opened(data != nullptr);
  } catch (...) {
    // The host never learns the handle of a blank that failed to open: free it.
    ObjectManager->ReleaseHandle(token);
    throw;
  }
  created->SetBlankId(-1);
  return created;
}

namespace {
// Each message: minimum size, then its operation; the caller has set rc by CheckBlock.
struct ObjectCreate {
  using B = tPTObjectCreateBlock;
  static constexpr uint32_t kMinimum = sizeof(B);
  static bool Run(void* block, int32_t* rc) {
    const auto hostHandle = BlockGet<uint32_t>(block, offsetof(B, hostHandle));
    const auto sessionHandle = BlockGet<uint32_t>(block, offsetof(B, sessionHandle));
    const auto blankId = BlockGet<int64_t>(block, offsetof(B, blankId));
    // The blank is told the length as the host gave it, area or not.
    const auto length = BlockGet<int32_t>(block, offsetof(B, data.length));
    const uint8_t* data = nullptr;
    if (!OptionalDataArea(block, offsetof(B, data), &data, nullptr)) {
      // The handle field is zeroed, so the host does not read back an old value as a new blank.
      BlockPut<uint32_t>(block, offsetof(B, blankHandle), 0);
      *rc = PTE_BLOCK_TOO_SMALL;
      return false;
    }
    try {
      tRMTBlank* blank = CreateBlank(hostHandle, sessionHandle, blankId, data, length);
      BlockPut<uint32_t>(block, offsetof(B, blankHandle), blank ? blank->ModuleHandle() : 0);
      if (!blank) {
        *rc = PTE_CREATE_FAILED;
        return false;
      }
      return true;
    } catch (...) {
      *rc = PTE_CREATE_FAILED;
      return false;
    }
  }
};

struct EvalField {
  using B = tPTEvalFieldBlock;
  static constexpr uint32_t kMinimum = sizeof(B);
  static bool Run(void* block, int32_t* rc) {
    const auto handle = BlockGet<uint32_t>(block, offsetof(B, blankHandle));
    tRMTBlank* blank = ObjectManager ? ObjectManager->Find<tRMTBlank>(handle, okBlank) : nullptr;
    if (!blank) {
      *rc = PTE_NO_OBJECT;
      return false;
    }
    const auto length = BlockGet<int32_t>(block, offsetof(B, value.length));
    const auto offset = BlockGet<int32_t>(block, offsetof(B, value.offset));
    if (length < int32_t(tPTFieldValue::kHeaderSize) || !DataAreaInside(block, length, offset)) {
      *rc = PTE_BLOCK_TOO_SMALL;
      return false;
    }
    try {
      const tActingScope acting(blank);
      tPTFieldValue record(static_cast<uint8_t*>(block) + offset, size_t(length));
      std::string text;
      blank->EvaluateField(BlockGet<int32_t>(block, offsetof(B, templateId)),
                           ReadZText(block, offsetof(B, fieldName), sizeof B::fieldName), text,
                           &record, {});
      return true;
    } catch (...) {
      *rc = PTE_NO_OBJECT;
      return false;
    }
  }
};

// The id array: its size in bytes, then the ids.
struct TemplateIds {
  using B = tPTLengthAndBytesBlock;
  static constexpr uint32_t kMinimum = sizeof(B);
  static bool Run(const tRMTBlankClass& blankClass, void* block, int32_t* rc) {
    constexpr size_t kIds = offsetof(B, bytes);
    // The id array holds only what lies inside the block, whatever room is claimed.
    const int64_t inBlock = (int64_t(BlockSizeOf(block)) - int64_t(kIds)) / 4;
    int32_t count =
        int32_t(std::min<int64_t>(BlockGet<int32_t>(block, offsetof(B, length)) / 4, inBlock));
    // A negative length gives an empty vector, though count itself is passed on as it is.
    std::vector<int32_t> ids(size_t(std::max(count, 0)));
    const bool ok = blankClass.GetTemplateIds(ids.data(), count);
    // Bounded by the vector as well as by count, so no id is read past the vector whatever count
    // is after the call.
    for (size_t i = 0; i < ids.size() && i < size_t(std::max(count, 0)); ++i)
      BlockPut<int32_t>(block, kIds + 4 * i, ids[i]);
    // The length goes back in bytes, 5 ids as 20, and is written even when the class reports
    // failure.
    BlockPut<int32_t>(block, offsetof(B, length), count * 4);
    if (!ok) *rc = PTE_ERROR;
    return ok;
  }
};

// The help index, and the area for its text: the room, and the length answered there.
struct FieldsHelp {
  using B = tPTValueAndAreaBlock;
  static constexpr uint32_t kMinimum = sizeof(B);
  static bool Run(const tRMTBlankClass& blankClass, void* block, int32_t* rc) {
    const std::string text = blankClass.GetFieldsHelp(BlockGet<int32_t>(block, offsetof(B, value)));
    const int32_t room = std::max(BlockGet<int32_t>(block, offsetof(B, area.length)), 0);
    const int32_t offset = BlockGet<int32_t>(block, offsetof(B, area.offset));
    const size_t n = std::min(text.size(), size_t(room));
    // One byte more than the text is needed for its zero: 10 characters with a room of 20 need 11
    // bytes inside the block.
    if (!DataAreaInside(block, int32_t(n + 1), offset)) {
      *rc = PTE_BLOCK_TOO_SMALL;
      return false;
    }
    WriteZText(block, size_t(offset), text, n);
    // With a room of 20, a text of 10 answers 10. A text of 20 or more leaves the 20 in place, so
    // that answer can also mean the text was cut.
    if (text.size() < size_t(room))
      BlockPut<int32_t>(block, offsetof(B, area.length), int32_t(text.size()));
    return true;
  }
};

struct ClassParam {
  static constexpr uint32_t kMinimum = sizeof(tPTOneValueBlock);
  static bool Run(const tRMTBlankClass& blankClass, void* block, int32_t*) {
    BlockPut<int32_t>(block, offsetof(tPTOneValueBlock, value), blankClass.GetClassParam());
    return true;
  }
};

// A class message: no class gives PTE_NO_OBJECT, an error its failure code.
template <typename Message>
bool RunClassMessage(void* block, int32_t* rc, int32_t failure) {
  // Looked up before the block is checked, so a missing class gives PTE_NO_OBJECT even when the
  // block is bad too.
  const tRMTBlankClass* blankClass = RegisteredBlankClass();
  if (!blankClass) {
    *rc = PTE_NO_OBJECT;
    return false;
  }
  if (!CheckBlock(block, Message::kMinimum, rc)) return false;
  try {
    return Message::Run(*blankClass, block, rc);
  } catch (...) {
    *rc = failure;
    return false;
  }
}
}  // namespace

bool DispatchObjectMessage(tPTHandle handle, uint32_t code, void* block, int32_t* rc) {
  *rc = PTE_NOT_HANDLED;
  switch (code) {
    case PTM_OBJECT_DESTROY: {
      // rc is PTE_OK whether or not the handle was known; only the return value tells the two
      // apart.
      const bool found = ObjectManager && ObjectManager->ReleaseHandle(handle);
      *rc = PTE_OK;
      return found;
    }
    case PTM_OBJECT_CREATE:
      // Run is reached only when the size check passes, and it changes rc only on failure.
      return CheckBlock(block, ObjectCreate::kMinimum, rc) && ObjectCreate::Run(block, rc);
    case PTM_OBJECT_EVAL_FIELD:
      return CheckBlock(block, EvalField::kMinimum, rc) && EvalField::Run(block, rc);
    case PTM_CLASS_TEMPLATE_IDS:
      return RunClassMessage<TemplateIds>(block, rc, PTE_ERROR);
    case PTM_CLASS_FIELDS_HELP:
      return RunClassMessage<FieldsHelp>(block, rc, PTE_ERROR);
    case PTM_CLASS_PARAM:
      return RunClassMessage<ClassParam>(block, rc, PTE_ERROR);
    default:
      return false;
  }
}

bool DispatchDescribeData(tPTHandle, uint32_t code, void* block, int32_t* rc) {
  *rc = PTE_NOT_HANDLED;
  if (code != PTM_CLASS_DESCRIBE_DATA) return false;
  using B = tPTDescribeDataBlock;
  if (!CheckBlock(block, sizeof(B), rc)) return false;
  const tRMTBlankClass* blankClass = RegisteredBlankClass();
  try {
    // Thrown rather than returned, so that a missing class ends as PTE_EXCEPTION here and not as
    // the PTE_NO_OBJECT of RunClassMessage.
    if (!blankClass) throw std::logic_error("no blank class");
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (!OptionalDataArea(block, offsetof(B, data), &data, &length)) {
      *rc = PTE_BLOCK_TOO_SMALL;
      return false;
    }
    // The text is cut to 1024 characters, its zero inside the field.
    WriteZText(block, offsetof(B, text), blankClass->DescribeData(data, length), 1024);
    return true;
  } catch (...) {
    *rc = PTE_EXCEPTION;
    return false;
  }
}
