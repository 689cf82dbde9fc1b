// Host messages are untrusted: a live blank (of the test kind or a service order) gets any
// code of the blank range, or an object, class or window message, with any block bytes
// (blockSize always the block's real size) through the module's entry point, and nothing may
// crash, leak or touch memory outside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "blank/blank_registration.h"
#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/pt_api.h"
#include "exchange/pt_host.h"
#include "service/service_blank.h"
#include "test_blank.h"

namespace {
struct Module {
  Module() {
    RegisterBlankPaymentType(&blankClass, nullptr);
    int32_t typeId = 0;
    const char* typeName = nullptr;
    PT_Initialize(0, &typeId, &typeName, PtHost::Callback(), nullptr);
    host.Model().AddSession(2);
    host.Model().AddCall(3).infoText = "info";
    host.Model().AddBlank(1);
  }
  // A fresh blank for every input, so that one input's history does not slow the next.
  tPTHandle CreateBlank() {
    using B = tPTObjectCreateBlock;
    uint8_t block[sizeof(B)] = {};
    SetBlockSize(block, sizeof block);
    BlockPut<uint32_t>(block, offsetof(B, hostHandle), 1);
    BlockPut<uint32_t>(block, offsetof(B, sessionHandle), 2);
    BlockPut<int64_t>(block, offsetof(B, blankId), 5);
    PT_ProcessMessage(0, PTM_OBJECT_CREATE, block, nullptr);
    return BlockGet<uint32_t>(block, offsetof(B, blankHandle));
  }
  TestBlankClass blankClass;
  PtHost host;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Module module;
  if (size < 2) return 0;
  // The second byte also picks the kind of blank: the base's test kind or a service order.
  RegisterBlankPaymentType(data[1] & 2 ? static_cast<const tRMTBlankClass*>(&ServiceExClass())
                                       : &module.blankClass,
                           nullptr);
  const tPTHandle blank = module.CreateBlank();
  // The first byte picks the code (mostly a blank message, now and then an object, class
  // or window message), the second whether the blank or another handle.
  static constexpr uint32_t kOtherCodes[] = {
      PTM_OBJECT_CREATE,    PTM_OBJECT_EVAL_FIELD, PTM_CLASS_TEMPLATE_IDS, PTM_CLASS_FIELDS_HELP,
      PTM_CLASS_PARAM,      PTM_FORM_SHOW,         PTM_FORM_HIDE,          PTM_FORM_GET_ORIGIN,
      PTM_CLASS_DESCRIBE_DATA, PTM_OBJECT_DESTROY};
  constexpr size_t kOtherCount = sizeof kOtherCodes / sizeof kOtherCodes[0];
  const uint32_t code =
      data[0] < 0x100 - kOtherCount ? 0x30000 + data[0] % 0x48 : kOtherCodes[0xFF - data[0]];
  const tPTHandle handle = data[1] & 1 ? blank : tPTHandle(data[1]);
  // A host block always holds at least its own blockSize field; shorter input: no block.
  std::vector<uint8_t> block(data + 2, data + size);
  void* params = nullptr;
  if (block.size() >= 4) {
    SetBlockSize(block.data(), uint32_t(block.size()));
    params = block.data();
  }
  int32_t errOut = 0;
  const bool done = PT_ProcessMessage(handle, code, params, &errOut) != 0;
  // A blank that the input created goes as well.
  if (done && code == PTM_OBJECT_CREATE && block.size() >= sizeof(tPTObjectCreateBlock))
    PT_ProcessMessage(BlockGet<uint32_t>(block.data(), offsetof(tPTObjectCreateBlock, blankHandle)),
                      PTM_OBJECT_DESTROY, nullptr, nullptr);
  PT_ProcessMessage(blank, PTM_OBJECT_DESTROY, nullptr, nullptr);
  // What the host kept of this input goes, so that every input leaves memory as it found it.
  module.host.GetTrace().Clear();
  module.host.Model().tariff.Clear();
  module.host.Model().tariffRequests.clear();
  for (auto& [h, record] : module.host.Model().blanks) {
    record.operations.clear();
    record.shownMessages.clear();
  }
  return 0;
}
