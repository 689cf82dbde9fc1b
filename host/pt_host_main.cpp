// pt-host: loads a payment-type module as the workstation does and shows what its
// entry points answer.
#include <cstdio>
#include <cstring>

#include "boundary/param_block.h"
#include "pt_module.h"
#include "support/text.h"

namespace {
int32_t PT_API DemoCallback(int32_t, tPTHandle, uint32_t, void*, int32_t* errOut) {
  SetResultCode(errOut, 3);
  return 0;
}

void SendHeaderOnly(PtModule& module, uint32_t code, uint32_t size) {
  uint8_t block[16] = {};
  SetBlockSize(block, size);
  int32_t errOut = -1;
  const int32_t result = module.ProcessMessage(0, code, block, &errOut);
  std::printf("PT_ProcessMessage(code 0x%05X, block of %u bytes) -> %d, errOut %d\n", code, size,
              result, errOut);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <module file>\n", argv[0]);
    return 2;
  }
  try {
    PtModule module(argv[1]);
    std::printf("loaded %s\n", module.Path().c_str());
    const PtModule::InitResult init = module.Initialize(0, DemoCallback);
    std::printf("PT_Initialize -> %d, errOut %d, payment type %d \"%s\"\n", init.result,
                init.errOut, init.typeId, Cp1251ToUtf8(init.typeName).c_str());
    SendHeaderOnly(module, 0x00001, 8);
    SendHeaderOnly(module, 0x30001, 9);
    SendHeaderOnly(module, 0x60001, 9);
    int32_t errOut = -1;
    const int32_t result = module.Finalize(&errOut);
    std::printf("PT_Finalize -> %d, errOut %d\n", result, errOut);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
    return 1;
  }
}
