// Host messages are untrusted: a live blank (of the test kind or a service order) gets any
// code of the blank range with any block bytes (blockSize always the block's real size)
// through the module's entry point, and nothing may crash, leak or touch memory outside the
// block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "blank/blank_registration.h"
#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "boundary/pt_api.h"
#include "pt_host.h"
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
    uint8_t block[37] = {};
    SetBlockSize(block, sizeof block);
    BlockPut<uint32_t>(block, 9, 1);
    BlockPut<uint32_t>(block, 13, 2);
    BlockPut<int64_t>(block, 17, 5);
    PT_ProcessMessage(0, PTM_OBJECT_CREATE, block, nullptr);
    return BlockGet<uint32_t>(block, 33);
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
  // The first byte picks the code, the second whether the blank or another handle.
  const uint32_t code = 0x30000 + data[0] % 0x48;
  const tPTHandle handle = data[1] & 1 ? blank : tPTHandle(data[1]);
  // A host block always holds at least its own blockSize field; shorter input: no block.
  std::vector<uint8_t> block(data + 2, data + size);
  void* params = nullptr;
  if (block.size() >= 4) {
    SetBlockSize(block.data(), uint32_t(block.size()));
    params = block.data();
  }
  int32_t errOut = 0;
  PT_ProcessMessage(handle, code, params, &errOut);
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
