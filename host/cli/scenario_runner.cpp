// Running a scenario's steps and reporting what the module answered each.
#include "cli/scenario_runner.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "protocol/message_codes.h"
#include "protocol/result_codes.h"
#include "cli/host_clock.h"
#include "cli/report.h"
#include "cli/tariff_summary.h"
#include "exchange/pt_host.h"
#include "scenario/order_steps.h"
#include "support/clock.h"

namespace {
// What a step brought back besides the reply (the entry's members [from, to): the blank's
// handle, texts) as a person reads it: ", name value" each, and a text of several lines
// after the step's line, indented.
std::string PlainDetails(const Json& entry, size_t from, size_t to) {
  std::string sameLine, below;
  for (size_t i = from; i < to; ++i) {
    const std::string& name = entry.Members()[i].first;
    const std::string value = entry.Members()[i].second.Plain();
    if (value.find('\n') == std::string::npos) {
      sameLine += ", " + name + " " + value;
      continue;
    }
    sameLine += ", " + name + " below";
    for (size_t at = 0; at < value.size();) {
      const size_t end = std::min(value.find('\n', at), value.size());
      std::string line = value.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      below += "\n        " + line;
      at = end + 1;
    }
  }
  return sameLine + below;
}
}  // namespace

namespace {
constexpr int32_t kFirstOrderNo = 1111;
constexpr int64_t kFirstRecord = 0x5001;

// The text with its order drawn from the store when it takes one.
std::string WithDrawnOrder(PtHost& host, std::string_view text, const std::string& name) {
  if (!TakesDrawnOrder(text)) return std::string(text);
  // The drawn record is the one the order opens: a file that names another would store the
  // drawn order number in a record drawn for nobody.
  if (text.find("{record}") == std::string_view::npos)
    throw ScenarioError(name + ": a file that takes {order} or {blank-id} opens record={record}");
  const BlankStore::DrawnOrder drawn =
      host.Model().store.DrawOrder(kFirstOrderNo, kFirstRecord, kScenarioDatabaseIndex);
  return WithOrderNumber(text, drawn.orderNo, drawn.recordHandle);
}
}  // namespace

void CheckScenarioText(std::string_view text, const std::string& name) {
  ReadScenario(WithOrderNumber(text, kFirstOrderNo, kFirstRecord), name);
}

int RunScenarioText(const HostOptions& options, std::string_view text, const std::string& name,
                    const HostCommand& prepare, bool ordersMustBePaid) {
  return RunOnModule(options, [&](PtHost& host, Report& report) {
    if (prepare) prepare(host, report);
    const std::vector<ScenarioStep> steps = ReadScenario(WithDrawnOrder(host, text, name), name);
    const TariffSummary summary(host);
    ScenarioRunner(host, report).Run(steps);
    summary.Write(steps, report);
    if (!ordersMustBePaid) return;
    if (const std::string unpaid = summary.NotPaid(); !unpaid.empty())
      throw std::runtime_error(unpaid + ": the order is not archived and paid");
  });
}

void ScenarioRunner::Run(const std::vector<ScenarioStep>& steps) {
  for (const ScenarioStep& step : steps) Run(step);
}

OrderScenario& ScenarioRunner::Order() {
  // The file reader lets no order step come before the first "open".
  if (!FOrder) throw ScenarioError("no order is open");
  return *FOrder;
}

void ScenarioRunner::Run(const ScenarioStep& step) {
  Json entry = Json::Object();
  entry.Add("line", step.line).Add("step", step.text);
  std::string answered;
  if (SetUpExchange(step)) {
    entry.Add("setUp", true);
    answered = "set up";
  } else {
    const OrderScenario::Outcome outcome = RunOrderStep(step, entry);
    if (!outcome.said.empty()) entry.Add("said", Json::FromCp1251(outcome.said));
    const size_t details = entry.Members().size();
    entry.Add("result", outcome.reply.result).Add("errOut", outcome.reply.errOut);
    if (outcome.answer) entry.Add("answer", *outcome.answer);
    answered = std::string(outcome.reply.result ? "true" : "false") + ", err " +
               ResultCodeText(outcome.reply.errOut);
    if (outcome.answer) answered += ", answer " + std::to_string(*outcome.answer);
    answered += PlainDetails(entry, 2, details);
  }
  char number[16];
  std::snprintf(number, sizeof number, "%4d  ", step.line);
  FReport.Append("steps", std::move(entry), number + step.text + " -> " + answered);
}

OrderScenario::Outcome ScenarioRunner::RunOrderStep(const ScenarioStep& step, Json& entry) {
  const std::string& verb = step.verb;
  if (verb == "describe") {
    const std::string data = step.Text("data");
    BlockBuilder describe = BlockBuilder::ToModule(PTM_CLASS_DESCRIBE_DATA, data.size());
    describe.PutArea("data", data);
    const PtHost::Reply reply = FHost.Send(0, PTM_CLASS_DESCRIBE_DATA, describe);
    if (reply.result) entry.Add("text", Json::FromCp1251(describe.Text("text")));
    return {reply, std::nullopt, {}};
  }
  if (verb == "send") {
    const uint32_t code = *MessageCodeOf(step.Text("code"));
    const tPTHandle handle = tPTHandle(step.Int("handle"));
    if (!step.Has("size")) return {FHost.Send(handle, code, nullptr), std::nullopt, {}};
    // Every block holds at least its size field, which the module reads first.
    constexpr int64_t kSmallestBlock = 4, kLargestBlock = 1 << 16;
    const int64_t size = step.Int("size");
    if (size < kSmallestBlock || size > kLargestBlock)
      throw ScenarioError("line " + std::to_string(step.line) + ": send: size " +
                          std::to_string(size) + " is outside " + std::to_string(kSmallestBlock) +
                          ".." + std::to_string(kLargestBlock));
    BlockBuilder block = BlockBuilder::Raw(MessageDirection::ToModule, code, size_t(size));
    return {FHost.Send(handle, code, block), std::nullopt, {}};
  }
  if (verb == "open") {
    const tPTHandle record = tPTHandle(step.Int("record"));
    const int64_t blankId = step.Int("blank-id", 1);
    ExchangeModel::BlankRecord& kept = FHost.Model().AddBlank(record);
    kept.blankId = blankId;
    // The order is taken now, by the host's clock.
    if (kept.orderTime == 0) kept.orderTime = kept.dateTime = Now();
    // The order number the host answers for the blank.
    if (step.Has("order")) kept.orderNo = int32_t(step.Int("order"));
    if (step.Has("phone"))
      FHost.Model().tariff.Engine().SetSessionPhone(blankId, step.Text("phone"));
    const tPTHandle blank = OrderScenario::OpenBlank(FHost, record, tPTHandle(step.Int("session")),
                                                     blankId, step.Text("data"));
    FOrder = std::make_unique<OrderScenario>(FHost, blank, record);
    // Ticks go second by second on the host's clock, as the workstation's do.
    FOrder->SetBeforeEachTick([this] { HostClock::Advance(1, &FHost.GetTrace()); });
    const TraceEntry* created = FHost.GetTrace().Last("PTM_OBJECT_CREATE");
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%X", blank);
    entry.Add("blank", std::string(handle));
    return {{created && created->result, created ? created->errOut : -1}, std::nullopt, {}};
  }
  OrderScenario& order = Order();
  if (verb == "parse-number" || verb == "save") {
    const bool parse = verb == "parse-number";
    const uint32_t code = parse ? PTM_BLANK_PARSE_NUMBER : PTM_BLANK_SAVE_DATA;
    constexpr size_t kRoom = 8192;  // room for the stored text
    BlockBuilder block = BlockBuilder::ToModule(code, parse ? 0 : kRoom);
    if (parse)
      block.SetText("number", step.Text("number"));
    else
      block.SetInt("dataSize", kRoom);
    const PtHost::Reply reply = FHost.Send(order.Blank(), code, block);
    if (reply.result && parse)
      entry.Add("first", Json::FromCp1251(block.Text("part1")))
          .Add("second", Json::FromCp1251(block.Text("part2")));
    // The plain report shows the stored text once, in the summary; the document keeps it here
    // too, for a program that reads the steps.
    if (reply.result && !parse) {
      const std::string data = block.Text("data");
      if (FReport.IsJson())
        entry.Add("data", Json::FromCp1251(data));
      else
        entry.Add("bytes", int64_t(data.size()));
    }
    return {reply, std::nullopt, {}};
  }
  if (const OrderStepForm* form = FindOrderStep(verb))
    return RunStep(order, ReadOrderStep(*form, step.values));
  // The reader knows no step that comes here: a step added to it must be added here too.
  throw ScenarioError("line " + std::to_string(step.line) + ": no way to run \"" + verb + "\"");
}
