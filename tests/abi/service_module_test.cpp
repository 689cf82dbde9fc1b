// The product module through its entry points: payment type 13 describes stored orders,
// creates a blank from one and saves it back as it came, gives each blank a handle no host
// object can have, and shows one in its window.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/result_codes.h"
#include "scenario/order_scenario.h"
#include "exchange/pt_host.h"
#include "support/address_space.h"
#include "support/text.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;

class ServiceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Initialize().result, 1);
    host.Model().AddSession(kSession);
    host.Model().AddBlank(kRecord);
  }
  PtHost host{PT_SERVICE_MODULE};
};
}  // namespace

TEST_F(ServiceModuleTest, DescribesAStoredOrderByItsFirstPhones) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_CLASS_DESCRIBE_DATA, 64);
  block.PutArea("data", "localPhones=111,222\r\ndestPhones=333\r\n");
  ASSERT_TRUE(host.Send(0, PTM_CLASS_DESCRIBE_DATA, block).result);
  EXPECT_EQ(block.Text("text"), "111      -> 333");
}

TEST_F(ServiceModuleTest, AStoredOrderIsCreatedAndSavedBackAsItCame) {
  // What the blank saves of itself: the base keys, the history and the service keys.
  BlockBuilder create = BlockBuilder::ToModule(PTM_OBJECT_CREATE, 1024);
  create.SetInt("hostHandle", kRecord);
  create.SetInt("sessionHandle", kSession);
  create.SetInt("blankId", 0x200000457);
  host.Model().FindBlank(kRecord)->blankId = 0x200000457;
  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
  save.SetInt("dataSize", 4000);

  // First a blank made new saves its text; that text is the stored order.
  host.Send(0, PTM_OBJECT_CREATE, create);
  tPTHandle blank = tPTHandle(create.Int("blankHandle"));
  ASSERT_NE(blank, 0u);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, save).result);
  std::string stored = save.Text("data");
  const size_t channel = stored.find("numLKA=-1\r\n");
  ASSERT_NE(channel, std::string::npos) << stored;
  stored.replace(channel, 9, "numLKA=4");
  stored += "destPhones=333\r\nlocalPhones=111\r\n";
  host.Send(blank, PTM_OBJECT_DESTROY, nullptr);

  BlockBuilder again = BlockBuilder::ToModule(PTM_OBJECT_CREATE, 4000);
  again.SetInt("hostHandle", kRecord);
  again.SetInt("sessionHandle", kSession);
  again.SetInt("blankId", 0x200000457);
  again.PutArea("data", stored);
  ASSERT_TRUE(host.Send(0, PTM_OBJECT_CREATE, again).result);
  blank = tPTHandle(again.Int("blankHandle"));
  BlockBuilder saved = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
  saved.SetInt("dataSize", 4000);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, saved).result);
  BlockBuilder savedAgain = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
  savedAgain.SetInt("dataSize", 4000);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, savedAgain).result);
  const std::string text = saved.Text("data");
  EXPECT_NE(text.find("destPhones=333\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("numLKA=4\r\n"), std::string::npos) << text;
  EXPECT_EQ(savedAgain.Text("data"), text);
}

// The host's handles are the addresses of its objects in the same process: the handle of each
// order the module opens lies in address space that the module holds reserved, where no
// object of the host can be, and is not handed out again while the host may still hold it.
TEST_F(ServiceModuleTest, OrderHandlesLieInTheModulesReservedAddressSpaceAndComeOnce) {
  std::set<tPTHandle> issued;
  for (int round = 0; round < 3; ++round) {
    std::vector<tPTHandle> open;
    for (int i = 0; i < 20; ++i) {
      const tPTHandle blank = OrderScenario::OpenBlank(
          host, kRecord, kSession, 0x200000457, "destPhones=84951234567\r\nlocalPhones=111\r\n");
      ASSERT_NE(blank, 0u);
      EXPECT_TRUE(IsReservedAddressSpace(blank, 1)) << std::hex << blank;
      EXPECT_TRUE(issued.insert(blank).second) << "handed out again: " << std::hex << blank;
      open.push_back(blank);
    }
    for (const tPTHandle blank : open)
      EXPECT_TRUE(host.Send(blank, PTM_OBJECT_DESTROY, nullptr).result);
  }
}

TEST_F(ServiceModuleTest, WindowMessagesReachTheOrderWindow) {
  // A stored order shown read-only: the window answers its handle and its working area.
  BlockBuilder show = BlockBuilder::ToModule(PTM_FORM_SHOW, 64);
  show.PutArea("data", "localPhones=111\r\ndestPhones=333\r\n");
  ASSERT_TRUE(host.Send(0, PTM_FORM_SHOW, show).result);
  EXPECT_NE(show.Int("window"), 0);
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  ASSERT_TRUE(host.Send(0, PTM_FORM_GET_ORIGIN, origin).result);
  EXPECT_GT(origin.Int("x"), 0);
  EXPECT_TRUE(host.Send(0, PTM_FORM_HIDE, nullptr).result);
  BlockBuilder shortOrigin = BlockBuilder::Raw(MessageDirection::ToModule, PTM_FORM_GET_ORIGIN, 16);
  EXPECT_EQ(host.Send(0, PTM_FORM_GET_ORIGIN, shortOrigin).errOut, PTE_BLOCK_TOO_SMALL);
}

TEST_F(ServiceModuleTest, AnEmptyWindowMessageLeavesTheShownOrderAsItWas) {
  // An order with phones, a memo and an ordered time, shown in the window.
  const tPTHandle blank = OrderScenario::OpenBlank(
      host, kRecord, kSession, 0x200000457,
      "3=20240316090500\r\n17.Count=2\r\n17.0=first\r\n17.1=second\r\n"
      "destPhones=84951234567\r\nlocalPhones=111\r\n");
  ASSERT_NE(blank, 0u);
  BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
  show.SetInt("mode", 0);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_SHOW, show).result);
  const auto saved = [&] {
    BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
    save.SetInt("dataSize", 4000);
    EXPECT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, save).result);
    return save.Text("data");
  };
  const char* const kept[] = {"3=20240316090500\r\n", "17.0=first\r\n", "17.1=second\r\n",
                              "destPhones=84951234567\r\n", "localPhones=111\r\n"};
  const std::string before = saved();
  for (const char* line : kept) ASSERT_NE(before.find(line), std::string::npos) << line << " in " << before;

  // The host shows the window with no stored data, then hides it: the hide commits the
  // window's fields into the order.
  BlockBuilder empty = BlockBuilder::ToModule(PTM_FORM_SHOW);
  ASSERT_TRUE(host.Send(0, PTM_FORM_SHOW, empty).result);
  EXPECT_NE(empty.Int("window"), 0);
  ASSERT_TRUE(host.Send(0, PTM_FORM_HIDE, nullptr).result);
  const std::string after = saved();
  for (const char* line : kept) EXPECT_NE(after.find(line), std::string::npos) << line << " in " << after;
}
