// The demo order: a stored service order is described, created, has its called number
// analysed, is led through its calls, its talk and its archiving with the tariff engine
// charging it, is saved into the store and destroyed.
#include "demo_order.h"

#include <cstdio>
#include <exception>

#include "block_builder.h"
#include "boundary/message_codes.h"
#include "order_scenario.h"
#include "pt_host.h"
#include "support/format.h"
#include "support/text.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001, kCallA = 0x7001, kCallB = 0x7002;
constexpr int32_t kFirstOrderNo = 1111, kDatabaseIndex = 2;
constexpr int32_t kAccount = 1;   // the demo seed's account of the local phone 111
constexpr int64_t kUnit = 10000;  // money is counted in ten-thousandths
constexpr int kTalkSeconds = 125;

std::string Money(int64_t tenThousandths) {
  return Format("%.2f", {double(tenThousandths) / kUnit});
}

// A fresh database gets the demo's exchange; one that has accounts keeps its own.
void SeedWhenFresh(TariffEngine& engine) {
  if (engine.Db().QueryInt("SELECT count(*) FROM accounts WHERE role = 'customer'") != 0) return;
  engine.Seed("error_texts");
  engine.Seed("demo");
}

// The next order number the store has not used, so that a database run again keeps every
// order apart.
int32_t NextOrderNo(Database& db) {
  return int32_t(db.QueryInt("SELECT max(order_no) + 1 FROM blanks", kFirstOrderNo));
}

// The stored order as the host keeps it: the calling and the called side's phones, the
// channels of both parties and the ordered service.
std::string StoredOrder(int32_t orderNo) {
  return "1=" + std::to_string(orderNo) +
         "\r\nServNotes=X\r\nnumLKA=4\r\nnumLKB=5\r\nlocalPhones=111\r\n"
         "destPhones=84951234567\r\n";
}

void Step(const char* what, const OrderScenario::Outcome& outcome) {
  std::printf("  %-34s %s\n", what, outcome.reply.result ? "done" : "refused");
}

// The order's services with what each charged (a database run again holds earlier orders').
void PrintCharges(TariffEngine& engine, int64_t blankId, int64_t before) {
  std::printf("charges:\n");
  for (const auto& [id, service] : engine.Services())
    if (service.blankId == blankId)
      std::printf("  service %d (%s side, %s): %d s, notes \"%s\", charged %s\n", id,
                  service.side == 2 ? "calling" : "called", Cp1251ToUtf8(service.phone).c_str(),
                  service.lastDuration, Cp1251ToUtf8(service.notes).c_str(),
                  Money(service.charged).c_str());
  std::printf("account %d: %s before, %s after\n", kAccount, Money(before).c_str(),
              Money(engine.Balance(kAccount)).c_str());
  std::printf("services still open: %zu, money held: %s, postings sum to %s\n",
              engine.OpenServices().size(), Money(engine.Held(kAccount)).c_str(),
              Money(engine.PostingsSum()).c_str());
}

void PrintStored(BlankStore& store) {
  const std::optional<BlankStore::Blank> blank = store.Find(kRecord);
  if (!blank) {
    std::printf("the store has no record of the blank\n");
    return;
  }
  std::printf(
      "stored blank: record 0x%llx, blank id 0x%llx, payment type %d, order %d, "
      "status %d, saved %d time(s)\n%s",
      static_cast<unsigned long long>(blank->recordHandle),
      static_cast<unsigned long long>(blank->blankId), blank->paymentType, blank->orderNo,
      blank->status, blank->saves, Cp1251ToUtf8(blank->storedText).c_str());
}

void RunOrder(PtHost& host) {
  ExchangeModel& exchange = host.Model();
  TariffEngine& engine = exchange.tariff.Engine();
  const int32_t orderNo = NextOrderNo(*exchange.database);
  const int64_t blankId = (int64_t(kDatabaseIndex) << 32) | uint32_t(orderNo);
  const std::string stored = StoredOrder(orderNo);
  const int64_t before = engine.Balance(kAccount);

  BlockBuilder describe = BlockBuilder::ToModule(PTM_CLASS_DESCRIBE_DATA, stored.size() + 1);
  describe.PutArea("data", stored);
  host.Send(0, PTM_CLASS_DESCRIBE_DATA, describe);
  std::printf("order %d: %s\n", orderNo, Cp1251ToUtf8(describe.Text("text")).c_str());

  ExchangeModel::BlankRecord& record = exchange.AddBlank(kRecord);
  record.orderNo = orderNo;
  record.blankId = blankId;
  const tPTHandle blank = OrderScenario::OpenBlank(host, kRecord, kSession, blankId, stored);
  if (blank == 0) {
    std::printf("the module made no blank of the order\n");
    return;
  }
  BlockBuilder parse = BlockBuilder::ToModule(PTM_BLANK_PARSE_NUMBER);
  parse.SetText("number", "84951234567");
  host.Send(blank, PTM_BLANK_PARSE_NUMBER, parse);
  std::printf("called number 84951234567: first form %s, second form %s\n",
              parse.Text("part1").c_str(), parse.Text("part2").c_str());

  OrderScenario order(host, blank, kRecord);
  std::printf("steps:\n");
  Step("party A calls 111 on channel 4", order.Connect('A', kCallA, "111", 4));
  Step("party B calls 84951234567 on 5", order.Connect('B', kCallB, "84951234567", 5));
  Step("talk starts", order.StartTalk());
  Step("services start", order.Event25());
  Step(Format("talk of %d s", {kTalkSeconds}).c_str(), order.Tick(kTalkSeconds));
  Step("party B hangs up", order.Release('B'));
  Step("party A hangs up", order.Release('A'));
  Step("calls leave the order", order.Detach('B'));
  order.Detach('A');
  const OrderScenario::Outcome archived = order.Archive();
  Step("archive", archived);

  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4096);
  save.SetInt("dataSize", 4096);
  Step("save", {host.Send(blank, PTM_BLANK_SAVE_DATA, save), std::nullopt});
  Step("destroy", order.Destroy());

  PrintCharges(engine, blankId, before);
  PrintStored(exchange.store);
}
}  // namespace

int RunDemo(const DemoOptions& options) {
  try {
    PtHost host(options.modulePath);
    host.Model().UseDatabase(Database::Open(options.database));
    TariffEngine& engine = host.Model().tariff.Engine();
    SeedWhenFresh(engine);
    // Reservations an earlier run left unfinished for too long are let go first.
    for (int32_t id : engine.ExpireReservations())
      std::printf("service %d expired: its reservation was voided\n", id);
    host.Model().tariff.UseEngine();
    host.Model().AddSession(kSession);
    std::printf("loaded %s, database %s\n", host.Module()->Path().c_str(),
                options.database.c_str());
    const PtModule::InitResult init = host.Initialize(0);
    std::printf("payment type %d \"%s\"\n", init.typeId, Cp1251ToUtf8(init.typeName).c_str());
    if (init.result) RunOrder(host);
    host.Finalize();
    if (options.trace) std::fputs(host.GetTrace().ToText().c_str(), stdout);
    return init.result ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
    return 1;
  }
}
