// The built modules driven through dlopen and their three entry points, as a host does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "exchange/pt_host.h"
#include "exchange/pt_module.h"
#include "support/text.h"

namespace {
// These tests load the service and test modules and check what crosses their entry points:
// results, error codes and the bytes written into message blocks. SilentHost answers 0 to every
// message and writes nothing, so the modules have to initialize without help from the host. Block
// supplies raw blocks for the header checks. The last test goes through PtHost instead and reads
// the trace it keeps.
int32_t PT_API SilentHost(int32_t, tPTHandle, uint32_t, void*, int32_t*) { return 0; }

// The 0xCD fill tells an untouched byte from a zeroed one. With real given, more memory is
// allocated than the block declares: Block(8, 16) declares 8 bytes and owns 16, so a write past
// the declared end shows up in a comparison.
std::vector<uint8_t> Block(uint32_t size, size_t real = 0) {
  std::vector<uint8_t> block(real ? real : size, 0xCD);
  SetBlockSize(block.data(), size);
  return block;
}
}  // namespace

TEST(Abi, ServiceModuleInitializesAsPaymentType13) {
  PtModule module(PT_SERVICE_MODULE);
  const PtModule::InitResult init = module.Initialize(0, SilentHost);
  EXPECT_EQ(init.result, 1);
  EXPECT_EQ(init.errOut, PTE_OK);
  EXPECT_EQ(init.typeId, 13);
  EXPECT_EQ(Cp1251ToUtf8(init.typeName), Cp1251ToUtf8("Служебный2"));
  // Starting from -1 shows that the module itself stored the code.
  int32_t errOut = -1;
  EXPECT_EQ(module.Finalize(&errOut), 1);
  EXPECT_EQ(errOut, PTE_OK);
}

TEST(Abi, TestModuleInitializesWithItsPaymentType) {
  PtModule module(PT_TEST_MODULE);
  const PtModule::InitResult init = module.Initialize(0, SilentHost);
  EXPECT_EQ(init.result, 1);
  EXPECT_EQ(init.errOut, PTE_OK);
  EXPECT_EQ(init.typeId, 99);
  EXPECT_EQ(init.typeName, "Тестовый");
  // The host may pass nil for every errOut.
  EXPECT_EQ(module.finalize(nullptr), 1);
}

TEST(Abi, HeaderChecksAndUnknownCodesThroughTheEntryPoint) {
  for (const char* path : {PT_SERVICE_MODULE, PT_TEST_MODULE}) {
    PtModule module(path);
    module.Initialize(0, SilentHost);

    // A block of 8 bytes: errOut 7, the block untouched.
    auto shortBlock = Block(8, 16);
    const auto before = shortBlock;
    int32_t errOut = -1;
    EXPECT_EQ(module.ProcessMessage(0, 0x00002, shortBlock.data(), &errOut), 0) << path;
    EXPECT_EQ(errOut, PTE_BLOCK_TOO_SMALL);
    EXPECT_EQ(shortBlock, before);

    for (uint32_t code : {0x60001u, 0x10001u, 0x40002u, 0x00007u}) {
      // Nine bytes are just enough for the error code at offset 4 and the one-byte answer at
      // offset 8.
      auto block = Block(9);
      errOut = -1;
      EXPECT_EQ(module.ProcessMessage(1, code, block.data(), &errOut), 0) << std::hex << code;
      EXPECT_EQ(errOut, PTE_NOT_HANDLED);
      EXPECT_EQ(BlockGet<int32_t>(block.data(), 4), PTE_NOT_HANDLED);
      // The byte was 0xCD, so a 0 here proves that the module wrote the answer.
      EXPECT_EQ(block[8], 0);
      EXPECT_EQ(module.ProcessMessage(1, code, block.data(), nullptr), 0);
    }
    // A blank message for a handle that names no blank.
    auto block = Block(13);
    // No blank was created, so handle 1 is unknown, and that is reported ahead of the unhandled
    // code 0x30013.
    errOut = -1;
    EXPECT_EQ(module.ProcessMessage(1, 0x30013, block.data(), &errOut), 0);
    EXPECT_EQ(errOut, PTE_NO_OBJECT);
    module.Finalize(nullptr);
  }
}

TEST(Abi, PtHostDrivesTheTestModuleAndItsTracePrintsReadableNames) {
  std::string text;
  {
    PtHost host(PT_TEST_MODULE);
    EXPECT_EQ(host.Initialize().result, 1);
    EXPECT_FALSE(host.Send(0x7001, PTM_OBJECT_DESTROY, nullptr).result);
    BlockBuilder shortBlock = BlockBuilder::Raw(MessageDirection::ToModule, PTM_BLANK_SAVE_DATA, 9);
    EXPECT_EQ(host.Send(1, PTM_BLANK_SAVE_DATA, shortBlock).errOut, PTE_NO_OBJECT);
    EXPECT_TRUE(host.Finalize().result);
    // Taken after Finalize, so that the trace includes its line, and copied out before the host is
    // destroyed at the end of the scope.
    text = host.GetTrace().ToText();
  }
  for (const std::string& expected :
       {std::string("PT_Initialize -> true, err 0 [payment type 99 \"") + Cp1251ToUtf8("Тестовый") +
            "\"]",
        std::string("host->module PTM_OBJECT_DESTROY (0x00001) handle 0x7001 no block"),
        std::string("host->module PTM_BLANK_SAVE_DATA (0x30001) handle 0x1 block 9"),
        std::string("PT_Finalize -> true")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}
