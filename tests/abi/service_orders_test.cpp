// Random lives of service orders through the product module: whatever order the host's
// events come in, and whichever finishes a busy host refuses meanwhile, every tariff service
// the order created is finished exactly once, and none stays open when the module is
// finalised.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "exchange/pt_host.h"
#include "paying_account.h"
#include "scenario/random_order.h"
#include "store/tariff_engine.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;
constexpr int64_t kBlankId = 0x200000457;

// The host's tariffication: the order's account pays, and the ordered service X has a price.
void SetUpTariff(PtHost& host) {
  TariffEngine& tariff = host.Model().tariff.Engine();
  AddPayingAccount(tariff, 1, "111", 1000000 * 10000LL);
  AddPricedService(tariff, "X", 30 * 10000);
  tariff.SetSessionPhone(kBlankId, "111");
  host.Model().tariff.UseEngine();
  host.Model().AddBlank(kRecord).blankId = kBlankId;
}
}  // namespace

TEST(ServiceOrders, EveryServiceOfARandomOrderIsFinishedExactlyOnce) {
  size_t servicesSeen = 0, refusalsSeen = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const std::vector<OrderStep> steps = RandomOrder(seed, 60);
    SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + OrderText(steps));
    PtHost host(PT_SERVICE_MODULE);
    ASSERT_EQ(host.Initialize().result, 1);
    SetUpTariff(host);
    const tPTHandle blank = OrderScenario::OpenBlank(
        host, kRecord, kSession, kBlankId, "localPhones=111\r\ndestPhones=84951234567\r\nServNotes=X\r\n");
    ASSERT_NE(blank, 0u);
    OrderScenario order(host, blank, kRecord);
    // The host refuses one finish in three while a call leaves, the timer ticks or the order
    // is archived or annulled; it has recovered by the time the order is destroyed, so the
    // module's last try goes through. (Not while a call is answered or changed: the engine
    // takes a creation with the fields of an open service in the same second for that
    // service delivered again, and a service whose finish it never saw is open to it.)
    std::mt19937 draw(seed);
    bool busy = false;
    size_t refused = 0;
    host.Model().tariff.RefuseWhen([&](int32_t code) {
      const bool refuse = busy && code == 60 && draw() % 3 == 0;
      refused += refuse;
      return refuse;
    });
    for (const OrderStep& step : steps) {
      using Kind = OrderStep::Kind;
      busy = step.kind == Kind::Detach || step.kind == Kind::Tick || step.kind == Kind::Archive ||
             step.kind == Kind::Annul;
      RunStep(order, step);
    }
    busy = false;
    host.Finalize();
    refusalsSeen += refused;
    TariffEngine& tariff = host.Model().tariff.Engine();
    servicesSeen += tariff.Services().size();
    std::string services;
    for (const auto& [id, service] : tariff.Services())
      services += "service " + std::to_string(id) + " side " + std::to_string(service.side) +
                  ": finishes " + std::to_string(service.finishes) + "\n";
    EXPECT_EQ(tariff.NotFinishedOnce(), std::vector<int32_t>{}) << services;
    EXPECT_EQ(tariff.OpenServices(), std::vector<int32_t>{});
    EXPECT_EQ(tariff.StrayServiceRequests(), 0);
    EXPECT_EQ(tariff.PostingsSum(), 0);
    EXPECT_EQ(tariff.Held(1), 0);
  }
  EXPECT_GT(servicesSeen, 100u) << "the orders should open services";
  EXPECT_GT(refusalsSeen, 50u) << "the host should refuse finishes";
}
