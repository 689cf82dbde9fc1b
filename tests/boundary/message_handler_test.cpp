// DefaultMessageHandler: header check, dispatch by code range, result reporting.
#include "boundary/message_handler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "protocol/param_block.h"
#include "protocol/result_codes.h"

namespace {
// One letter for each dispatcher that ran, so a test sees both which one was chosen and that it
// ran once.
std::vector<char> called;

bool ObjectOk(tPTHandle, uint32_t, void*, int32_t* rc) {
  called.push_back('o');
  *rc = PTE_OK;
  return true;
}
bool BlankNoObject(tPTHandle, uint32_t, void*, int32_t* rc) {
  called.push_back('b');
  *rc = PTE_NO_OBJECT;
  return false;
}
// Sets no result code before it throws, so the PTE_ERROR expected for 0x50001 must come from the
// handler's own treatment of the exception.
bool FormThrows(tPTHandle, uint32_t, void*, int32_t*) {
  called.push_back('f');
  throw std::runtime_error("window gone");
}

class MessageHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    called.clear();
    // The order is object, blank, form. The table is global and stays in force until TearDown.
    MessageDispatchers = {ObjectOk, BlankNoObject, FormThrows};
  }
  void TearDown() override {
    // MessageHandlerDefaults runs without this fixture and expects the default dispatchers, so
    // they must be put back.
    MessageDispatchers = {DispatchNotHandled, DispatchNotHandled, DispatchNotHandled};
  }
};

// Keeps the code from errOut apart from the one written into the block, since the handler has to
// report to both.
struct Answer {
  bool result;
  int32_t errOut, errorCode;
  uint8_t flag;
};

Answer Send(uint32_t code) {
  // Nine bytes is the smallest full header: size at 0, result code at 4, success flag at 8.
  uint8_t block[9] = {};
  SetBlockSize(block, 9);
  int32_t errOut = -1;
  Answer a{};
  a.result = DefaultMessageHandler(0, code, block, &errOut);
  a.errOut = errOut;
  a.errorCode = BlockGet<int32_t>(block, 4);
  a.flag = block[8];
  return a;
}
}  // namespace

TEST_F(MessageHandlerTest, DispatchesByCodeRangeAndReportsTwice) {
  // The bits above the low 16 pick the group: 0 object, 3 blank, 5 form. So 0x0FFFF still goes to
  // 'o', while 0x10001 reaches no dispatcher. The pairs for groups 0 and 3 test both ends of the
  // range.
  struct Case {
    uint32_t code;
    char dispatcher;  // 0: none
    bool result;
    int32_t rc;
  } cases[] = {
      {0x00001, 'o', true, PTE_OK},         {0x0FFFF, 'o', true, PTE_OK},
      {0x10001, 0, false, PTE_NOT_HANDLED}, {0x20003, 0, false, PTE_NOT_HANDLED},
      {0x30001, 'b', false, PTE_NO_OBJECT}, {0x3FFFF, 'b', false, PTE_NO_OBJECT},
      {0x40002, 0, false, PTE_NOT_HANDLED}, {0x50001, 'f', false, PTE_ERROR},
      {0x60001, 0, false, PTE_NOT_HANDLED}, {0xFFFFFFFF, 0, false, PTE_NOT_HANDLED},
  };
  for (const Case& c : cases) {
    called.clear();
    const Answer a = Send(c.code);
    EXPECT_EQ(called, c.dispatcher ? std::vector<char>{c.dispatcher} : std::vector<char>{})
        << std::hex << c.code;
    EXPECT_EQ(a.result, c.result) << std::hex << c.code;
    EXPECT_EQ(a.errOut, c.rc) << std::hex << c.code;
    EXPECT_EQ(a.errorCode, c.rc) << std::hex << c.code;
    EXPECT_EQ(a.flag, c.result ? 1 : 0) << std::hex << c.code;
  }
}

TEST_F(MessageHandlerTest, AShortHeaderLeavesTheBlockUntouched) {
  uint8_t block[16];
  std::memset(block, 0xAB, sizeof block);
  // One byte less than the header needs, though the real buffer is larger: the declared size
  // decides.
  SetBlockSize(block, 8);
  int32_t errOut = -1;
  EXPECT_FALSE(DefaultMessageHandler(0, 0x00001, block, &errOut));
  EXPECT_EQ(errOut, PTE_BLOCK_TOO_SMALL);
  EXPECT_TRUE(called.empty());
  // Starts at 4 because SetBlockSize itself wrote bytes 0 to 3.
  for (size_t i = 4; i < sizeof block; ++i) EXPECT_EQ(block[i], 0xAB) << i;
}

TEST_F(MessageHandlerTest, ANilBlockIsDispatchedAndOnlyErrOutCarriesTheCode) {
  int32_t errOut = -1;
  EXPECT_TRUE(DefaultMessageHandler(7, 0x00001, nullptr, &errOut));
  EXPECT_EQ(errOut, PTE_OK);
  // With neither a block nor errOut there is nowhere to put the code, and the return value alone
  // carries the refusal.
  EXPECT_FALSE(DefaultMessageHandler(7, 0x30010, nullptr, nullptr));
}

TEST(MessageHandlerDefaults, EveryGroupAnswersNotHandledUntilInstalled) {
  for (uint32_t code : {0x00001u, 0x30001u, 0x50001u}) {
    uint8_t block[9] = {};
    SetBlockSize(block, 9);
    int32_t errOut = -1;
    EXPECT_FALSE(DefaultMessageHandler(0, code, block, &errOut));
    EXPECT_EQ(errOut, PTE_NOT_HANDLED);
  }
}
