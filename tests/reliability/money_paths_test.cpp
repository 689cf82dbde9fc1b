// The money of one order on every path an operator or a host may take to its end, through
// the module's entry points on the host's real tariff engine: the talk (125 s to a number of
// 5.00 a minute) and the ordered service X (30.00) are posted exactly once, 45.00, and only
// to an order that is archived; an order whose charge was not taken stays in service with a
// text that says why; a finish the host refused is sent again until it is taken.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "scenario/order_scenario.h"
#include "exchange/pt_host.h"
#include "service/service_blank.h"
#include "service_order.h"
#include "store/tariff_engine.h"

namespace {
using namespace service_order;
constexpr int64_t kUnit = 10000;
constexpr int64_t kOrderPrice = 45 * kUnit;  // X and three started minutes
const char* const kNoMoneyText = "Недостаточно денег на счете";
const char* const kBusyText = "База тарификации занята";

struct Order {
  PtHost& host;
  tPTHandle blank;
  OrderScenario scenario;
  // The requests of a code the host refuses (its database busy): after skip more, times.
  struct Refusal {
    int skip = 0, times = 0;
  };
  std::map<int32_t, Refusal> refusals;

  TariffEngine& Engine() { return host.Model().tariff.Engine(); }
  tServiceExMTF* Blank() { return ObjectManager->Find<tServiceExMTF>(blank, okBlank); }
  void Refuse(int32_t code, int times, int skip = 0) { refusals[code] = {skip, times}; }
  // Both calls end and leave the order, as a workstation ends a talk.
  void CallsLeave() {
    scenario.Release('B');
    scenario.Release('A');
    scenario.Detach('B');
    scenario.Detach('A');
  }
  bool Archive() { return scenario.Archive().answer.value_or(0) == 1; }
  bool Annul() { return scenario.Annul().answer.value_or(0) == 1; }
  void TopUp() { Engine().SetBalance(1, 500 * kUnit); }
};

struct MoneyPath {
  const char* name;
  int64_t balance;   // the account's money at the start
  bool talk = true;  // both parties answer and talk 125 s before the path's steps
  // The path's steps; the result of its last operation.
  std::function<bool(Order&)> steps;
  bool result;
  int32_t status;
  const char* lastError;  // nullptr: any text but an empty one
  int64_t posted;
  // Requests 60 per service, in the order the services were created (party A's first).
  std::vector<int> finishes;
  // After the host destroyed the order: what was posted (-1: as before), and the services
  // the engine still holds open (a charge the account cannot bear stays reserved until the
  // reservation expires).
  int64_t postedInTheEnd = -1;
  size_t openInTheEnd = 0;
};

void PrintTo(const MoneyPath& path, std::ostream* out) { *out << path.name; }

// Requests of code naming the service.
int CountFor(const TariffEndpoint& endpoint, int32_t code, int32_t serviceId) {
  int count = 0;
  for (const TariffEndpoint::Request& r : endpoint.Requests())
    if (r.code == code && r.Int("serviceId") == serviceId) ++count;
  return count;
}

class MoneyPaths : public ::testing::TestWithParam<MoneyPath> {};

TEST_P(MoneyPaths, EachOrderIsPaidOnceAndArchivedOnlyWhenPaid) {
  const MoneyPath& path = GetParam();
  PtHost host(std::make_unique<PtModule>(
      "linked", PtModule::EntryPoints{PT_Initialize, PT_Finalize, PT_ProcessMessage}));
  ASSERT_EQ(host.Initialize().result, 1);
  SetUpExchange(host);
  TariffEngine& engine = host.Model().tariff.Engine();
  engine.AddNumberZone({"8495", 495, "Москва"});
  engine.SetRate(495, 5 * kUnit);
  engine.SetBalance(1, path.balance);
  engine.SetErrorText(-1, TariffEngine::kInsufficientFunds, kNoMoneyText);
  engine.SetErrorText(-1, TariffEndpoint::kHostBusy, kBusyText);

  const tPTHandle blank = Open(host);
  ASSERT_NE(blank, 0u);
  Order order{host, blank, OrderScenario(host, blank, kRecord), {}};
  host.Model().tariff.RefuseWhen([&order](int32_t code) {
    auto it = order.refusals.find(code);
    if (it == order.refusals.end() || it->second.times == 0) return false;
    if (it->second.skip > 0) return --it->second.skip, false;
    return --it->second.times, true;
  });
  if (path.talk) {
    order.scenario.Connect('A', kCallA, "111", 4);
    order.scenario.Connect('B', kCallB, "84951234567", 5);
    order.scenario.StartTalk();
    order.scenario.Event25();
    order.scenario.Tick(125);
  }
  const bool result = path.steps(order);

  tServiceExMTF* b = order.Blank();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(result, path.result);
  EXPECT_EQ(b->GetStatus(), path.status);
  if (path.lastError)
    EXPECT_EQ(b->LastError(), path.lastError);
  else
    EXPECT_NE(b->LastError(), "");
  EXPECT_EQ(engine.Balance(TariffEngine::kRevenueAccount), path.posted);
  std::vector<int> finishes;
  std::string table;
  for (const auto& [id, service] : engine.Services()) {
    const TariffEndpoint& endpoint = host.Model().tariff;
    finishes.push_back(CountFor(endpoint, 60, id));
    table += "service " + std::to_string(id) + " side " + std::to_string(service.side) + ": 50 x" +
             std::to_string(CountFor(endpoint, 50, id)) + ", 60 x" +
             std::to_string(finishes.back()) + "\n";
  }
  EXPECT_EQ(finishes, path.finishes) << table;
  EXPECT_EQ(engine.PostingsSum(), 0);

  // Whatever the path left open is finished when the host destroys the order.
  order.refusals.clear();
  EndHostObjects(host, blank);
  EXPECT_EQ(engine.OpenServices().size(), path.openInTheEnd);
  if (path.openInTheEnd == 0) {
    EXPECT_EQ(engine.Held(1), 0);
  }
  EXPECT_EQ(engine.Balance(TariffEngine::kRevenueAccount),
            path.postedInTheEnd < 0 ? path.posted : path.postedInTheEnd)
      << "the abnormal end of the order posts nothing more";
  EXPECT_TRUE(host.Finalize().result);
}

// Sends op and checks that it reached neither the tariffication nor the host otherwise.
bool Quietly(Order& order, bool (Order::*op)()) {
  const size_t requests = order.host.Model().tariff.Requests().size();
  const size_t traced = order.host.GetTrace().Size() + order.host.GetTrace().Forgotten();
  const bool result = (order.*op)();
  EXPECT_EQ(order.host.Model().tariff.Requests().size(), requests) << "a tariff request";
  EXPECT_EQ(order.host.GetTrace().Size() + order.host.GetTrace().Forgotten(), traced + 1)
      << "a message to the host";
  return result;
}

const MoneyPath kPaths[] = {
    {"archive", 500 * kUnit, true,
     [](Order& o) {
       o.CallsLeave();
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 1}},
    {"archive with both calls on", 500 * kUnit, true, [](Order& o) { return o.Archive(); }, true,
     bsArchived, "", kOrderPrice, {1, 1}},
    {"party B leaves mid-talk and comes back", 500 * kUnit, false,
     [](Order& o) {
       o.scenario.Connect('A', kCallA, "111", 4);
       o.scenario.Connect('B', kCallB, "84951234567", 5);
       o.scenario.StartTalk();
       o.scenario.Event25();
       o.scenario.Tick(60);  // one minute with X: 35.00
       o.scenario.Release('B');
       o.scenario.Detach('B');
       o.scenario.Connect('B', kCallB + 0x10, "84951234567", 5);
       o.scenario.StartTalk();
       o.scenario.Event25();
       o.scenario.Tick(65);  // two more started minutes, X already paid: 10.00
       o.CallsLeave();
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 1, 1}},
    {"archive twice", 500 * kUnit, true,
     [](Order& o) {
       o.CallsLeave();
       EXPECT_TRUE(o.Archive());
       return Quietly(o, &Order::Archive);
     },
     false, bsArchived, "Бланк уже архивирован!", kOrderPrice, {1, 1}},
    {"annul after archive", 500 * kUnit, true,
     [](Order& o) {
       o.CallsLeave();
       EXPECT_TRUE(o.Archive());
       return Quietly(o, &Order::Annul);
     },
     false, bsArchived, "Бланк уже архивирован!", kOrderPrice, {1, 1}},
    {"no money, archive twice with the calls on", 10 * kUnit, true,
     [](Order& o) {
       EXPECT_FALSE(o.Archive());
       return o.Archive();
     },
     false, bsInService, "Недостаточно денег для оплаты услуг!", 0, {1, 0}},
    {"a credit account goes below zero, archive with the calls on", 10 * kUnit, true,
     [](Order& o) {
       o.Engine().Db().Exec("UPDATE accounts SET type = 1 WHERE id = 1");
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 1}},
    {"no money, the calls left, archive", 10 * kUnit, true,
     [](Order& o) {
       o.CallsLeave();
       return o.Archive();
     },
     false, bsInService, kNoMoneyText, 0, {1, 2}, -1, 1},
    {"no money, top-up, archive", 10 * kUnit, true,
     [](Order& o) {
       o.CallsLeave();
       EXPECT_FALSE(o.Archive());
       o.TopUp();
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 3}},
    {"finish refused, archive again", 500 * kUnit, true,
     [](Order& o) {
       o.Refuse(60, 1);
       o.CallsLeave();  // party B's finish is refused
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 2}},
    {"party A's finish refused twice at archive", 500 * kUnit, true,
     [](Order& o) {
       o.Refuse(60, 2);
       EXPECT_FALSE(o.Archive());
       EXPECT_EQ(o.Blank()->LastError(), kBusyText);
       EXPECT_FALSE(o.Archive());
       EXPECT_EQ(o.Blank()->GetStatus(), bsInService);
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {3, 1}},
    {"party B's finish refused at archive", 500 * kUnit, true,
     [](Order& o) {
       o.Refuse(60, 1, 1);
       EXPECT_FALSE(o.Archive());
       EXPECT_EQ(o.Blank()->LastError(), kBusyText);
       EXPECT_EQ(o.Blank()->GetStatus(), bsInService);
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 2}},
    {"finish refused, timer sends it again", 500 * kUnit, true,
     [](Order& o) {
       o.Refuse(60, 1);
       o.CallsLeave();
       o.scenario.Tick(10);
       return o.Archive();
     },
     true, bsArchived, "", kOrderPrice, {1, 2}},
    {"destroy with a finish pending", 500 * kUnit, true,
     [](Order& o) {
       o.Refuse(60, 1);
       o.CallsLeave();
       return true;  // the destroy's last try finishes it
     },
     true, bsInService, "", 0, {1, 1}, kOrderPrice},
    {"annul with request 31 refused", 500 * kUnit, false,
     [](Order& o) {
       o.Refuse(31, 1);
       return o.Annul();
     },
     false, bsInService, kBusyText, 0, {}},
    {"annul", 500 * kUnit, false, [](Order& o) { return o.Annul(); }, true, bsAnnulled, "", 0, {}},
    {"annul an order whose service was paid", 500 * kUnit, false,
     [](Order& o) {
       o.scenario.Connect('A', kCallA, "111", 4);
       o.scenario.Connect('B', kCallB, "84951234567", 5);
       o.Refuse(60, 1, 1);  // party B's finish, which charged X
       EXPECT_FALSE(o.Archive());
       const bool annulled = o.Annul();
       EXPECT_EQ(o.host.Model().tariff.Count(31), 0u) << "a paid order registers no refusal";
       return annulled;
     },
     true, bsAnnulled, "", 30 * kUnit, {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Order, MoneyPaths, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<MoneyPath>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             if (isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });
}  // namespace
