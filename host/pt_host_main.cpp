// pt-host: loads a payment-type module as the workstation does, sends it a few messages
// and prints the trace of everything that passed.
#include <cstdio>
#include <string_view>

#include "block_builder.h"
#include "boundary/message_codes.h"
#include "order_scenario.h"
#include "pt_host.h"
#include "support/format.h"
#include "support/text.h"
#include "tariff_model.h"

namespace {

constexpr char kUsage[] =
    "usage: pt-host <module file> [--trace]\n"
    "       pt-host --help\n"
    "\n"
    "Loads the payment-type module file (e.g. build/src/pt_ServiceEx.so), initializes it,\n"
    "has it describe, open, analyse a number of and save a stored service order, leads a\n"
    "second order through its calls, its talk and its archiving with the host's\n"
    "tariffication charging it, sends a few messages a careless host would send, finalizes\n"
    "it and prints what happened; --trace also prints every message and call-out.\n";

constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;
constexpr int64_t kUnit = 10000;  // money is counted in ten-thousandths
constexpr int64_t kBlankId = 0x200000457;  // order 1111 in database 2

// A stored order as the host keeps it: the calling and the called side's phones, the
// channels of both parties, the ordered services and the talk's duration.
constexpr char kStoredOrder[] =
    "1=1111\r\nServNotes=X\r\nnumLKA=4\r\nnumLKB=5\r\ndestPhones=84951234567\r\n"
    "localPhones=111,222\r\nActualDur=125\r\n";

// The exchange and its tariffication: one operator session, the order's record, and a
// number analysis that turns Moscow's long-distance prefix into the local form.
void SetUpExchange(PtHost& host) {
  host.Model().AddSession(kSession);
  ExchangeModel::BlankRecord& record = host.Model().AddBlank(kRecord);
  record.orderNo = 1111;
  record.blankId = kBlankId;
  TariffModel& tariff = host.Model().tariff.Model();
  tariff.analysis.push_back({-1, "8495", "495", "8495", "7495"});
  TariffModel::Account account;
  account.phones = {"111"};
  account.balance = 500 * kUnit;
  account.currencyId = 810;
  account.fullAccess = true;
  tariff.accounts[1] = account;
  tariff.currencies = {{810, "РУБ"}};
  tariff.orderable.push_back({"X", 1500, ""});
  tariff.prices["X"] = 30 * kUnit;
  host.Model().tariff.UseModel();
}

std::string Money(int64_t tenThousandths) {
  return Format("%.2f", {double(tenThousandths) / kUnit});
}

// A second order, led through its calls: party A dials the local phone, party B the
// destination, both answer, the talk runs 125 seconds, both calls end and the operator
// archives the order, which charges the ordered service X.
void RunTalk(PtHost& host) {
  constexpr tPTHandle kTalkRecord = 0x5002, kCallA = 0x7001, kCallB = 0x7002;
  constexpr int64_t kTalkBlankId = 0x200000458;
  TariffModel& tariff = host.Model().tariff.Model();
  tariff.sessionPhones[kTalkBlankId] = "111";
  host.Model().AddBlank(kTalkRecord).blankId = kTalkBlankId;
  const int64_t before = tariff.accounts[1].balance;
  const tPTHandle blank = OrderScenario::OpenBlank(
      host, kTalkRecord, kSession, kTalkBlankId,
      "localPhones=111\r\ndestPhones=84951234567\r\nServNotes=X\r\nnumLKA=4\r\nnumLKB=5\r\n");
  OrderScenario order(host, blank, kTalkRecord);
  order.Connect('A', kCallA, "111", 4);
  order.Connect('B', kCallB, "84951234567", 5);
  order.StartTalk();
  order.Event25();
  order.Tick(125);
  order.Release('B');
  order.Release('A');
  order.Detach('B');
  order.Detach('A');
  const OrderScenario::Outcome archived = order.Archive();
  std::printf("talk of 125 s archived: %s\n", archived.answer.value_or(0) ? "yes" : "no");
  for (const auto& [id, service] : tariff.services)
    std::printf("tariff service %d (%s side): %d s, notes \"%s\", finished %d time(s)\n", id,
                service.side == 2 ? "calling" : "called", service.lastDuration,
                service.notes.c_str(), service.finishes);
  std::printf("account: %s before, %s after\n", Money(before).c_str(),
              Money(tariff.accounts[1].balance).c_str());
  order.Destroy();
}

// The order's life as the host leads it, with what the module answered.
void RunOrder(PtHost& host) {
  BlockBuilder describe = BlockBuilder::ToModule(PTM_CLASS_DESCRIBE_DATA, sizeof kStoredOrder);
  describe.PutArea("data", kStoredOrder);
  host.Send(0, PTM_CLASS_DESCRIBE_DATA, describe);
  std::printf("stored order: %s\n", Cp1251ToUtf8(describe.Text("text")).c_str());

  BlockBuilder create = BlockBuilder::ToModule(PTM_OBJECT_CREATE, sizeof kStoredOrder);
  create.SetInt("hostHandle", kRecord);
  create.SetInt("sessionHandle", kSession);
  create.SetInt("blankId", kBlankId);
  create.PutArea("data", kStoredOrder);
  host.Send(0, PTM_OBJECT_CREATE, create);
  const tPTHandle blank = tPTHandle(create.Int("blankHandle"));

  BlockBuilder parse = BlockBuilder::ToModule(PTM_BLANK_PARSE_NUMBER);
  parse.SetText("number", "84951234567");
  host.Send(blank, PTM_BLANK_PARSE_NUMBER, parse);
  std::printf("84951234567 analysed: first form %s, second form %s\n", parse.Text("part1").c_str(),
              parse.Text("part2").c_str());

  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4096);
  save.SetInt("dataSize", 4096);
  host.Send(blank, PTM_BLANK_SAVE_DATA, save);
  std::printf("saved order:\n%s\n", Cp1251ToUtf8(save.Text("data")).c_str());
  host.Send(blank, PTM_OBJECT_DESTROY, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc < 2 ? std::string_view() : argv[1];
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // No module, or an option this program does not know (never taken for a file name).
  if (first.empty() || first.front() == '-') {
    if (!first.empty()) std::fprintf(stderr, "pt-host: unknown option %s\n", argv[1]);
    std::fputs(kUsage, stdout);
    return 2;
  }
  try {
    PtHost host(argv[1]);
    std::printf("loaded %s\n", host.Module()->Path().c_str());
    const PtModule::InitResult init = host.Initialize(0);
    std::printf("payment type %d \"%s\"\n", init.typeId, Cp1251ToUtf8(init.typeName).c_str());
    SetUpExchange(host);
    if (init.result) {
      RunOrder(host);
      RunTalk(host);
    }
    // What a careless host sends: a destroy without block, a block shorter than the
    // message needs, and a code of no group.
    host.Send(0, PTM_OBJECT_DESTROY, nullptr);
    BlockBuilder shortBlock = BlockBuilder::Raw(MessageDirection::ToModule, PTM_BLANK_SAVE_DATA, 9);
    host.Send(0, PTM_BLANK_SAVE_DATA, shortBlock);
    BlockBuilder unknown = BlockBuilder::Raw(MessageDirection::ToModule, 0x60001, 9);
    host.Send(0, 0x60001, unknown);
    host.Finalize();
    if (argc > 2 && std::string_view(argv[2]) == "--trace")
      std::fputs(host.GetTrace().ToText().c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
    return 1;
  }
}
