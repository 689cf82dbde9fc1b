// A service order's calls as the workstation leads them, through the product module: what the
// order keeps of its calls, the dial addresses and party texts it answers, and the periodic
// updates of its tariff services.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "paying_account.h"
#include "scenario/order_scenario.h"
#include "exchange/pt_host.h"
#include "support/name_value_text.h"
#include "store/tariff_engine.h"

namespace {
// Opens orders from stored text, leads calls through them with OrderScenario, and checks either
// the answer blocks or the text the order saves afterwards. The fixture prepares the host's side
// first: an account paying for phone 111, a tariff engine that has authorised the order, and one
// channel. Host and module last for one test, so a test that loops over a setting changes it
// before opening an order and destroys that order before the next round.
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001, kCallA = 0x7001, kCallB = 0x7002;
constexpr int64_t kBlankId = 0x200000457;

class ServiceCallsScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Initialize().result, 1);
    TariffEngine& tariff = host.Model().tariff.Engine();
    AddPayingAccount(tariff, 1, "111", 1000 * 10000);
    // The engine knows the order by its blank id, so this id, the record's blankId below and the
    // one Open passes must be the same.
    tariff.SetSessionPhone(kBlankId, "111");
    tariff.Authorize(kBlankId, false);  // granted in full, as an execution does
    host.Model().tariff.UseEngine();
    host.Model().AddBlank(kRecord).blankId = kBlankId;
    host.Model().AddChannel(5, "7001", "МГЛ", "исход");
  }
  tPTHandle Open(const std::string& stored) {
    return OrderScenario::OpenBlank(host, kRecord, kSession, kBlankId, stored);
  }
  // The order's stored value of a key.
  std::string Stored(tPTHandle blank, const char* key) {
    BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
    save.SetInt("dataSize", 4000);
    host.Send(blank, PTM_BLANK_SAVE_DATA, save);
    const NameValueText values(save.Text("data"));
    const std::string* value = values.Find(key);
    return value ? *value : "<none>";
  }

  PtHost host{PT_SERVICE_MODULE};
};
}  // namespace

TEST_F(ServiceCallsScenarioTest, AnIncomingCallersNumberJoinsTheLocalPhonesUnlessTheHostSaysNot) {
  for (int32_t value105 : {1, 0}) {
    SCOPED_TRACE(value105);
    host.Model().hostValues[HV_KEEP_INCOMING_CALLER] = value105;
    const tPTHandle blank = Open("localPhones=111\r\n");
    OrderScenario order(host, blank, kRecord);
    order.AttachCall('A', kCallA, OrderScenario::CallSetup::Incoming(9, "4957654321"));
    // With the host value 1 the caller is appended after a comma; with 0 the list stays as it was
    // opened.
    EXPECT_EQ(Stored(blank, "localPhones"), value105 == 1 ? "111,4957654321" : "111");
    order.Destroy();
  }
}

TEST_F(ServiceCallsScenarioTest, APartyACallOnPartyBsChannelFreesIt) {
  const tPTHandle blank = Open("numLKB=9\r\n");
  OrderScenario order(host, blank, kRecord);
  order.AttachCall('A', kCallA, OrderScenario::CallSetup::Incoming(9, "111"));
  // -1 stands for no channel: party A's incoming call arrived on channel 9, the one stored for
  // party B.
  EXPECT_EQ(Stored(blank, "numLKB"), "-1");
}

TEST_F(ServiceCallsScenarioTest, DialAddressesAndPartyTexts) {
  const tPTHandle blank = Open("localPhones=111,222\r\nnumLKA=5\r\nnumLKB=5\r\n14=125\r\n");
  BlockBuilder a = BlockBuilder::ToModule(PTM_BLANK_GET_DIAL_ADDRESSES);
  a.SetInt("letter", 'A');
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_GET_DIAL_ADDRESSES, a).result);
  // The answer holds a 32-bit count at byte 10 and the records right after it, from byte 10 + 4 =
  // 14. Party A gets one address for each of the two local phones.
  EXPECT_EQ(BlockGet<int32_t>(a.Data(), 10), 2);
  // No destination phone: channel 5 dials by itself and goes out, so its own number.
  BlockBuilder b = BlockBuilder::ToModule(PTM_BLANK_GET_DIAL_ADDRESSES);
  b.SetInt("letter", 'B');
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_GET_DIAL_ADDRESSES, b).result);
  ASSERT_EQ(BlockGet<int32_t>(b.Data(), 10), 1);
  tCallInfoRecord first;
  std::memcpy(&first, b.Data() + 14, sizeof first);
  // shortText carries its length in byte 0 and its characters from byte 1, with no need of a
  // closing zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.shortText) + 1, first.shortText[0]),
            "7001");

  OrderScenario order(host, blank, kRecord);
  order.AttachCall('A', kCallA, OrderScenario::CallSetup::Outgoing("111", 5));
  BlockBuilder text = BlockBuilder::ToModule(PTM_BLANK_GET_CALL_TEXT);
  text.SetInt("kind", 0);
  text.SetInt("letter", 'A');
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_GET_CALL_TEXT, text).result);
  // The order was opened with 14=125, and 125 seconds are 2 * 60 + 5.
  EXPECT_EQ(text.Text("text"), "2:05/");
}

TEST_F(ServiceCallsScenarioTest, PeriodicUpdatesComeAtTheFirstSecondOfEachPeriod) {
  for (int32_t period : {60, 5}) {
    SCOPED_TRACE(period);
    host.Model().tariff.Engine().SetUpdatePeriod(period);
    host.Model().tariff.Clear();
    const tPTHandle blank = Open("localPhones=111\r\ndestPhones=84951234567\r\n");
    OrderScenario order(host, blank, kRecord);
    order.SetLimitCheckPeriod(0);
    // Both parties are connected before the talk starts, so the ticks below run with two services
    // open.
    order.Connect('A', kCallA, "111", 4);
    order.Connect('B', kCallB, "84951234567", 5);
    order.StartTalk();
    order.Event25();
    std::vector<int> updatedAt;
    for (int second = 1; second <= 130; ++second) {
      // Comparing the count before and after the tick records a second once, however many updates
      // it brought, and leaves out requests made while the order was being set up.
      const size_t before = host.Model().tariff.Count(50);
      order.Tick();
      // Both services of the order get their update in the same tick.
      if (host.Model().tariff.Count(50) > before) updatedAt.push_back(second);
    }
    // With a period of 60 the updates fall at 1, 1 + 60 and 1 + 120, and 130 ticks are enough to
    // see the third. With a period of 5 none is expected at all.
    const std::vector<int> expected = period == 60 ? std::vector<int>{1, 61, 121} : std::vector<int>{};
    EXPECT_EQ(updatedAt, expected);
    order.Destroy();
  }
}
