// Two workstations on one database file: an order one of them works is claimed there, so the
// other cannot open it and shows it taken in its queue, until the first gives it up (its blank
// ends or it closes) or stops renewing its claim and the lease runs out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTableWidget>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "exchange/pt_host.h"
#include "exchange_desk.h"
#include "store_order_book.h"
#include "support/text.h"
#include "workstation_exchange.h"
#include "workstation_window.h"

namespace {
constexpr int64_t kLease = ExchangeDesk::kLeaseSeconds;

class WorkstationClaimsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    // The first workstation: a desk and its book.
    first.Model().UseDatabase(Database::Open(path));
    const PtModule::InitResult init = first.Initialize();
    ASSERT_EQ(init.result, 1);
    SetUpWorkstationExchange(first.Model());
    firstBook = std::make_unique<StoreOrderBook>(first.Model(), init.typeId, init.typeName);
    firstDesk = std::make_unique<ExchangeDesk>(first, *firstBook, 0x6001, Station("desk-1"));
    // The second: a window. Its module is another file, so that the two hosts in this
    // process do not share one module's state.
    second.Model().UseDatabase(Database::Open(path));
    SetUpWorkstationExchange(second.Model());
    WorkstationWindow::Options options;
    options.clockRunning = false;
    options.station = Station("desk-2");
    window = std::make_unique<WorkstationWindow>(second, options);
    ASSERT_TRUE(window->ModuleReady());
  }
  void TearDown() override {
    window.reset();
    if (firstDesk) firstDesk->Shutdown();
  }

  ExchangeDesk::Station Station(const char* name) {
    return {name, kLease, [this] { return now; }, {}};
  }
  ExchangeDesk& secondDesk() { return *window->Desk(); }
  // The state the second workstation's queue shows for the record.
  QString QueueState(tPTHandle record) {
    window->AdvanceClock(0);
    QTableWidget* queue = window->Queue();
    for (int row = 0; row < queue->rowCount(); ++row)
      if (queue->item(row, 0)->data(Qt::UserRole).toUInt() == record)
        return queue->item(row, 3)->text();
    return QStringLiteral("(not in the queue)");
  }
  // The first workstation takes a new order and works it.
  tPTHandle TakeOrder() {
    EXPECT_TRUE(firstDesk->NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
    return firstDesk->Current();
  }
  void ExpectRefusedBy(tPTHandle record, const char16_t* holder) {
    const ExchangeDesk::Outcome opened = secondDesk().Open(record);
    EXPECT_FALSE(opened.done);
    EXPECT_EQ(opened.message, std::u16string(u"Заказ занят рабочим местом ") + holder);
    EXPECT_EQ(secondDesk().CurrentBlank(), 0u);
    EXPECT_EQ(QueueState(record),
              QStringLiteral(u"занят: %1").arg(QString::fromStdU16String(holder)));
  }

  // Each test its own file: ctest runs the tests of this fixture at once.
  const std::string path =
      ::testing::TempDir() + "workstation_claims_" + std::to_string(getpid()) + ".db";
  int64_t now = 1'700'000'000;  // seconds since 1970, both workstations' clock
  PtHost first{PT_SERVICE_MODULE};
  PtHost second{PT_WINDOWED_MODULE};
  std::unique_ptr<StoreOrderBook> firstBook;
  std::unique_ptr<ExchangeDesk> firstDesk;
  std::unique_ptr<WorkstationWindow> window;
};
}  // namespace

// The first workstation's claim stands as long as its blank is open, renewed on its clock's
// ticks well past one lease; once its blank ends there, the second takes the order.
TEST_F(WorkstationClaimsTest, AnOrderHeldElsewhereOpensOnceItsBlankEndsThere) {
  const tPTHandle record = TakeOrder();
  ASSERT_NE(record, 0u);
  ExpectRefusedBy(record, u"desk-1");
  // The first workstation sees its own order as the exchange has it.
  EXPECT_FALSE(firstDesk->TakenElsewhere(*firstBook->Order(record)).has_value());

  for (int tick = 0; tick < 3 * kLease; ++tick) {
    ++now;
    firstDesk->Tick();
  }
  ExpectRefusedBy(record, u"desk-1");

  firstDesk->Shutdown();  // the first workstation closes, its blank kept in the store
  EXPECT_EQ(QueueState(record), QStringLiteral(u"принят"));
  const ExchangeDesk::Outcome opened = secondDesk().Open(record);
  EXPECT_TRUE(opened.done) << QString::fromStdU16String(opened.message).toStdString();
  EXPECT_NE(secondDesk().CurrentBlank(), 0u);
  // The order came after the second workstation started: its exchange has taken it up.
  ASSERT_NE(second.Model().FindBlank(record), nullptr);
  EXPECT_EQ(second.Model().FindBlank(record)->orderNo, firstBook->Order(record)->orderNo);
  EXPECT_EQ(second.Model().FindBlank(record)->blankId, firstBook->Order(record)->blankId);
  // Now the first one is refused.
  const ExchangeDesk::Outcome back = firstDesk->Open(record);
  EXPECT_FALSE(back.done);
  EXPECT_EQ(back.message, u"Заказ занят рабочим местом desk-2");
}

// A workstation that stops renewing (it hangs, or dies without closing) holds the order one
// lease at most; the other then takes it, and the first, ticking again, finds it gone: its
// blank ends there without its text overwriting the order's, and it says so.
TEST_F(WorkstationClaimsTest, AnOrderWhoseLeaseRanOutIsTakenAndLeavesTheStalledWorkstation) {
  const tPTHandle record = TakeOrder();
  ASSERT_NE(record, 0u);
  now += kLease - 1;
  ExpectRefusedBy(record, u"desk-1");
  now += 1;
  EXPECT_EQ(QueueState(record), QStringLiteral(u"принят"));
  ASSERT_TRUE(secondDesk().Open(record).done);
  EXPECT_EQ(QueueState(record), QStringLiteral(u"принят"));  // its own order

  firstDesk->Tick();
  EXPECT_EQ(firstDesk->CurrentBlank(), 0u);
  EXPECT_NE(firstDesk->TakeNotice().find(u"desk-2"), std::u16string::npos);
  EXPECT_EQ(firstDesk->TakenElsewhere(*firstBook->Order(record)), "desk-2");
  firstDesk->Shutdown();
  EXPECT_EQ(firstBook->Order(record)->claimedBy, "desk-2");  // the first gave up nothing
}

// Two programs started with one name are two workstations: while the first holds an order,
// the second is refused it and told who holds it, whatever the name's letters. A name the
// store could not keep is refused at start.
TEST_F(WorkstationClaimsTest, ASecondWorkstationOfTheSameNameIsRefusedWhileTheFirstHoldsTheOrder) {
  firstDesk->Shutdown();
  firstDesk.reset();
  tPTHandle session = 0x6010;
  for (const char* name : {"desk-1", reinterpret_cast<const char*>(u8"Пульт-1")}) {
    SCOPED_TRACE(name);
    ExchangeDesk holder(first, *firstBook, ++session, Station(name));
    ASSERT_TRUE(holder.NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
    const tPTHandle record = holder.Current();
    ExchangeDesk twin(first, *firstBook, ++session, Station(name));
    const ExchangeDesk::Outcome opened = twin.Open(record);
    EXPECT_FALSE(opened.done);
    EXPECT_EQ(opened.message, u"Заказ занят рабочим местом " + QString::fromUtf8(name).toStdU16String());
    EXPECT_EQ(twin.TakenElsewhere(*firstBook->Order(record)), std::string(name));
    EXPECT_FALSE(holder.TakenElsewhere(*firstBook->Order(record)).has_value());
    // The store keeps the name as it keeps every text.
    EXPECT_EQ(first.Model().store.ClaimOf(record)->claimant.name, Utf8ToCp1251(name));
    twin.Shutdown();
    holder.Shutdown();
  }
  EXPECT_THROW(ExchangeDesk(first, *firstBook, ++session,
                            Station(reinterpret_cast<const char*>(u8"desk-\u2713"))),
               std::invalid_argument);
}
