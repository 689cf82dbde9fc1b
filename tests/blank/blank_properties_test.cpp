// The property messages as the host sends them: a blank made by PTM_OBJECT_CREATE, values
// written with PTM_BLANK_SET_PROPERTY and read with PTM_BLANK_GET_PROPERTY, blocks built and
// read by field name.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "blank/blank_registration.h"
#include "messages/block_builder.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"
#include "module_state.h"
#include "test_blank.h"

namespace {
// A blank that keeps the call parameter of each party letter, as a payment type that
// gives property 17 a use does; the base forgets what is written.
class CallParamBlank : public TestBlank {
 public:
  using TestBlank::TestBlank;
  int32_t GetCallParam(char letter) override {
    const auto it = params.find(letter);
    return it == params.end() ? 0 : it->second;
  }
  void SetCallParam(char letter, int32_t value) override { params[letter] = value; }
  std::map<char, int32_t> params;
};

class CallParamBlankClass : public TestBlankClass {
 public:
  tRMTBlank* Create(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId) const override {
    return new CallParamBlank(*this, hostHandle, sessionHandle, blankId);
  }
};

std::string Int32Bytes(int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

class BlankPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBlankPaymentType(&FClass, nullptr);
    BlockBuilder create = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
    create.SetInt("hostHandle", 0);
    create.SetInt("sessionHandle", 33);
    create.SetInt("blankId", 5);
    ASSERT_TRUE(Send(0, PTM_OBJECT_CREATE, create));
    FBlank = tPTHandle(create.Int("blankHandle"));
    FObject = ObjectManager->Find<CallParamBlank>(FBlank, okBlank);
    ASSERT_NE(FObject, nullptr);
  }
  void TearDown() override {
    FModule.FreeTable();
    Registration = tPTRegistration{};
  }
  bool Send(tPTHandle handle, uint32_t code, BlockBuilder& block) {
    int32_t errOut = -1;
    const bool result = Registration.OnMessage(handle, code, block.Data(), &errOut);
    EXPECT_EQ(block.ErrorCode(), errOut);
    return result;
  }
  // A property block whose value area holds `area`.
  static BlockBuilder PropertyBlock(uint32_t code, int32_t id, const std::string& area) {
    BlockBuilder block = BlockBuilder::ToModule(code);
    block.SetInt("propertyId", id);
    block.PutArea("value", area);
    return block;
  }

  CallParamBlankClass FClass;
  tPTHandle FBlank = 0;
  CallParamBlank* FObject = nullptr;
  ModuleState FModule;
};
}  // namespace

TEST_F(BlankPropertiesTest, CallParameterWrittenForALetterReadsBackWithThatLetter) {
  BlockBuilder set = PropertyBlock(PTM_BLANK_SET_PROPERTY, 17, Int32Bytes(-123456789) + "B");
  ASSERT_TRUE(Send(FBlank, PTM_BLANK_SET_PROPERTY, set));
  EXPECT_EQ(set.ErrorCode(), PTE_OK);
  EXPECT_EQ(FObject->params, (std::map<char, int32_t>{{'B', -123456789}}))
      << "the int32 from bytes 0-3, the letter from byte 4";

  struct Case {
    char letter;
    int32_t value;
  };
  for (const Case& c : {Case{'B', -123456789}, Case{'A', 0}}) {
    BlockBuilder get =
        PropertyBlock(PTM_BLANK_GET_PROPERTY, 17, std::string(1, c.letter) + "xxxxx");
    ASSERT_TRUE(Send(FBlank, PTM_BLANK_GET_PROPERTY, get)) << c.letter;
    EXPECT_EQ(get.ErrorCode(), PTE_OK);
    EXPECT_EQ(get.Int("valueSize"), 5);
    const auto bytes = get.Bytes("value");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Int32Bytes(c.value) + c.letter);
  }

  // Five bytes are needed: an area of four holds the value but not the letter.
  BlockBuilder shortSet = PropertyBlock(PTM_BLANK_SET_PROPERTY, 17, Int32Bytes(7));
  EXPECT_FALSE(Send(FBlank, PTM_BLANK_SET_PROPERTY, shortSet));
  EXPECT_EQ(shortSet.ErrorCode(), PTE_BLOCK_TOO_SMALL);
  EXPECT_EQ(FObject->params.size(), 1u);
}

TEST_F(BlankPropertiesTest, DoubleNeedsEightBytesOfRoom) {
  const std::string untouched(8, '\x5A');
  struct Case {
    int32_t id;
    int32_t room;
    bool ok;
    int32_t code;
  };
  const Case cases[] = {
      {2, 4, false, PTE_BLOCK_TOO_SMALL},  {2, 7, false, PTE_BLOCK_TOO_SMALL},
      {13, 4, false, PTE_BLOCK_TOO_SMALL}, {13, 5, false, PTE_BLOCK_TOO_SMALL},
      {13, 6, false, PTE_BLOCK_TOO_SMALL}, {13, 7, false, PTE_BLOCK_TOO_SMALL},
      {16, 7, false, PTE_BLOCK_TOO_SMALL}, {13, 8, true, PTE_OK},
  };
  for (const Case& c : cases) {
    BlockBuilder get = PropertyBlock(PTM_BLANK_GET_PROPERTY, c.id, untouched.substr(0, c.room));
    EXPECT_EQ(Send(FBlank, PTM_BLANK_GET_PROPERTY, get), c.ok) << c.id << "/" << c.room;
    EXPECT_EQ(get.ErrorCode(), c.code) << c.id << "/" << c.room;
    EXPECT_EQ(get.Int("valueSize"), 8) << c.id << "/" << c.room;
    // valueSize now tells the size needed, not the room: the area is read as it was given.
    const std::string area(reinterpret_cast<const char*>(get.Data()) + get.Int("valueOffset"),
                           size_t(c.room));
    if (c.ok) {
      EXPECT_EQ(area, std::string(8, '\0')) << "the base amount is 0.0";
    } else {
      EXPECT_EQ(area, untouched.substr(0, c.room)) << c.id << "/" << c.room << " is not written";
    }
  }
}
