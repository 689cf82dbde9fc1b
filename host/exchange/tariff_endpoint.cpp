// The host's tariff endpoint: the request bodies as the protocol's tables give them, scripted
// answers, answers from the tariff engine, and the record of what the module sent.
#include "exchange/tariff_endpoint.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "boundary/param_block.h"
#include "exchange/tariff_answers.h"

namespace {
using K = FieldKind;
constexpr auto In = FieldDir::In;
constexpr auto Out = FieldDir::Out;
constexpr auto Both = FieldDir::InOut;

// A field of a request body, or of one element of an array of sub-records (offset from the
// element's start).
struct Field {
  const char* name;
  uint32_t offset;
  K kind;
  FieldDir dir;
  uint32_t width = 0;  // texts and raw bytes; the kind gives the others
};

uint32_t WidthOf(const Field& f) {
  const uint32_t fixed = FixedWidthOf(f.kind);
  return fixed ? fixed : f.width;
}

// A text of n characters takes n + 1 bytes.
Field Text(const char* name, uint32_t offset, uint32_t chars, FieldDir dir = In) {
  return {name, offset, K::ZText, dir, chars + 1};
}

class LayoutBuilder {
 public:
  LayoutBuilder(int32_t code, uint32_t recSize) {
    layout_.direction = MessageDirection::ToHost;
    layout_.code = uint32_t(code);
    layout_.name = Keep("tariff request " + std::to_string(code)).data();
    layout_.hasBlock = true;
    layout_.size = recSize;
    Add({{"recSize", 0, K::Int32, In},
         {"requestCode", 4, K::Int32, In},
         {"timeout", 12, K::Int32, In},
         {"blankId", 16, K::Int64, In},
         {"tarError", 24, K::Int32, Both},
         {"tarStatus", 28, K::Int32, Both}});
  }

  LayoutBuilder& Add(std::initializer_list<Field> fields) {
    for (const Field& f : fields) Put(Keep(f.name), f.offset, f);
    return *this;
  }
  LayoutBuilder& Array(const char* array, uint32_t first, uint32_t elementSize, size_t count,
                       std::initializer_list<Field> fields) {
    for (size_t i = 0; i < count; ++i)
      for (const Field& f : fields)
        Put(Keep(TariffEndpoint::Element(array, i, f.name)),
            first + uint32_t(i) * elementSize + f.offset, f);
    return *this;
  }
  MessageLayout Done() { return std::move(layout_); }

 private:
  // Field names live as long as the program, for the layouts' string views.
  static std::string_view Keep(std::string name) {
    static std::deque<std::string> names;
    return names.emplace_back(std::move(name));
  }
  void Put(std::string_view name, uint32_t offset, const Field& f) {
    layout_.fields.push_back(FieldLayout{name, offset, WidthOf(f), f.kind, f.dir});
  }

  MessageLayout layout_;
};

std::map<int32_t, MessageLayout> BuildLayouts() {
  std::map<int32_t, MessageLayout> all;
  auto add = [&all](LayoutBuilder& b) {
    MessageLayout layout = b.Done();
    all.emplace(int32_t(layout.code), std::move(layout));
  };

  LayoutBuilder open(5, 263);
  open.Add({{"time", 48, K::Double, In},
            {"value3", 56, K::Int32, In},
            {"channel", 60, K::Int32, In},
            Text("callingNumber", 64, 32),
            {"value2", 101, K::Int32, In},
            {"value1", 105, K::Int32, In},
            Text("text", 109, 64),
            {"value0", 178, K::Int32, In},
            {"inputZone", 182, K::Int32, Out},
            Text("callingNumberText", 190, 64, Out)});
  add(open);

  LayoutBuilder authorize(20, 137);
  authorize.Add({{"requestTime", 48, K::Double, In},
                 {"viewOnly", 56, K::Int32, In},
                 {"paymentTypeId", 60, K::Int32, In},
                 {"zero64", 64, K::Byte, In},
                 {"zero97", 97, K::Int32, In},
                 {"value109", 109, K::Int32, In},
                 {"value113", 113, K::Int32, In},
                 {"areaOffset", 117, K::Int32, In},
                 {"area", 133, K::Int32, In}});
  add(authorize);

  LayoutBuilder account(21, 109);
  account.Add({{"balance", 52, K::Int64, Out},
               {"currencyId", 60, K::Int32, Out},
               {"accountType", 64, K::Int32, Out},
               {"lastServiceKnown", 68, K::Byte, Out},
               {"lastServiceKind", 73, K::Int32, Out},
               {"lastServiceTime", 77, K::Double, Out},
               {"lastPaymentAmount", 85, K::Int64, Out},
               {"lastPaymentCurrencyId", 93, K::Int32, Out}});
  add(account);

  LayoutBuilder analyse(25, 401);
  analyse.Add({{"inputZoneId", 48, K::Int32, In},
               {"zero52", 52, K::Int32, In},
               Text("number", 56, 64),
               Text("recognisedPrefix", 125, 64, Out),
               Text("secondPrefix", 194, 64, Out),
               Text("firstPrefix", 263, 64, Out),
               Text("thirdPrefix", 332, 64, Out)});
  add(analyse);

  LayoutBuilder create(30, 1328);
  create.Add({{"side", 48, K::Int32, In},
              {"kind", 52, K::Int32, In},
              {"startTime", 56, K::Double, In},
              Text("phone", 64, 64),
              Text("notes", 133, 1024),
              {"channel", 1162, K::Int32, In},
              {"serviceId", 1166, K::Int32, Out},
              {"updatePeriod", 1170, K::Int32, Out},
              {"value3", 1174, K::Int32, Out},
              {"value4", 1178, K::Int32, Out},
              {"balance", 1182, K::Int32, Out},
              Text("callText", 1190, 64)});
  add(create);

  LayoutBuilder refusal(31, 1190);
  refusal.Add({{"blankNumber", 48, K::Int32, In},
               {"kind", 52, K::Int32, In},
               {"time", 56, K::Double, In},
               Text("phone", 64, 64),
               Text("text", 133, 1024),
               {"valueB", 1162, K::Int32, In},
               {"valueA", 1166, K::Int32, In},
               {"money", 1178, K::Int64, Out}});
  add(refusal);

  LayoutBuilder start(40, 1194);
  start.Add({{"serviceId", 48, K::Int32, In},
             {"startStamp", 52, K::Double, In},
             {"channel", 60, K::Int32, In},
             {"zero64", 64, K::Int32, In},
             {"callerTime", 68, K::Double, In},
             {"callerValue", 76, K::Int32, In},
             Text("phone", 80, 64),
             Text("notes", 149, 1024),
             {"value3", 1178, K::Int32, Out},
             {"value4", 1182, K::Int32, Out},
             {"balance", 1186, K::Int32, Out}});
  add(start);

  LayoutBuilder update(50, 1146);
  update.Add({{"serviceId", 48, K::Int32, In},
              {"duration", 52, K::Int32, In},
              {"requestTime", 56, K::Double, In},
              {"final", 64, K::Byte, In},
              {"lastTime", 65, K::Double, In},
              Text("notes", 73, 1024),
              {"extra", 1102, K::Int32, In},
              {"value3", 1110, K::Int32, Out},
              {"value4", 1114, K::Int32, Out},
              {"balance", 1118, K::Int32, Out},
              {"result1", 1126, K::Int32, Out},
              {"result2", 1130, K::Int32, Out},
              {"result3", 1134, K::Int32, Out},
              {"zero1138", 1138, K::Int32, In}});
  add(update);

  LayoutBuilder finish(60, 1270);
  finish.Add({{"serviceId", 48, K::Int32, In},
              {"duration", 52, K::Int32, In},
              {"time", 56, K::Double, In},
              {"reason", 64, K::Int32, In},
              {"extra", 68, K::Int32, In},
              Text("notes", 72, 1024),
              {"result1", 1105, K::Int32, Out},
              {"result2", 1109, K::Int32, Out},
              {"result3", 1113, K::Int32, Out},
              {"zero1121", 1121, K::Int32, In},
              {"callDataC", 1129, K::Int64, In},
              {"callDataD", 1137, K::Double, In},
              {"callDataB", 1145, K::Int32, In},
              {"zero1149", 1149, K::Bytes, In, 16}});
  add(finish);

  LayoutBuilder services(70, 7660);
  services
      .Add({{"kind", 48, K::Int32, In},
            {"count", 52, K::Int32, Both},
            {"itemOffset", 56, K::Int32, In}})
      .Array("items", 60, 76, 100,
             {{"size", 0, K::Int32, In},
              {"code", 4, K::UInt16, Out},
              Text("mark", 8, 12, Out),
              Text("flagText", 24, 48, Out)});
  add(services);

  LayoutBuilder limit(71, 1174);
  limit.Add({{"kind", 48, K::Int32, In},
             {"time", 52, K::Double, In},
             Text("text", 60, 1024),
             Text("phone", 1089, 64),
             {"valueB", 1158, K::Int32, In},
             {"answer", 1162, K::Int32, Out},
             {"valueA", 1170, K::Int32, In}});
  add(limit);

  LayoutBuilder cost(72, 1206);
  cost.Add({{"kind", 48, K::Int32, In},
            {"valueB", 52, K::Int32, In},
            Text("phone", 56, 64),
            Text("text", 125, 1024),
            {"timeCount", 1162, K::Int32, In},
            {"valueCount", 1166, K::Int32, In},
            {"timeOffset", 1174, K::Int32, In},
            {"valueOffset", 1178, K::Int32, In},
            {"costOffset", 1182, K::Int32, In},
            {"time", 1186, K::Double, In},
            {"value2", 1194, K::Int32, In},
            {"cost", 1198, K::Int64, Both}});
  add(cost);

  LayoutBuilder pair(80, 2300);
  pair.Add({{"blankNumber", 48, K::Int32, In},
            {"kind", 52, K::Int32, In},
            {"time", 56, K::Double, In},
            {"answer", 64, K::Int32, Out},
            {"count", 72, K::Int32, In},
            {"firstOffset", 76, K::Int32, In}})
      .Array("subRecords", 80, 1110, 2,
             {{"size", 0, K::Int32, In},
              Text("phone", 4, 64),
              Text("text", 73, 1024),
              {"valueB", 1102, K::Int32, In},
              {"valueA", 1106, K::Int32, In}});
  add(pair);

  LayoutBuilder currencies(302, 4601);
  currencies.Add({{"count", 48, K::Int32, Both}, {"entryOffset", 52, K::Int32, In}})
      .Array("entries", 56, 45, 101,
             {{"size", 0, K::Int32, In}, {"id", 4, K::Int32, Out}, Text("name", 8, 33, Out)});
  add(currencies);

  LayoutBuilder zone(303, 226);
  zone.Add({Text("text", 48, 64),
            {"zero113", 113, K::Int32, In},
            {"zoneId", 117, K::Int32, Out},
            Text("zoneName", 121, 100, Out)});
  add(zone);

  LayoutBuilder zones(304, 27225);
  zones.Add({{"count", 48, K::Int32, Both}, {"entryOffset", 52, K::Int32, In}})
      .Array("entries", 56, 269, 101,
             {{"size", 0, K::Int32, In}, {"id", 4, K::Int32, Out}, Text("name", 8, 257, Out)});
  add(zones);
  return all;
}
}  // namespace

const MessageLayout& TariffEndpoint::Layout(int32_t code) {
  static const std::map<int32_t, MessageLayout> layouts = BuildLayouts();
  static std::map<int32_t, MessageLayout> unknown;
  auto it = layouts.find(code);
  if (it != layouts.end()) return it->second;
  auto [other, added] = unknown.try_emplace(code);
  if (added) {
    LayoutBuilder header(code, 48);
    other->second = header.Done();
  }
  return other->second;
}

std::string TariffEndpoint::Element(std::string_view array, size_t index, std::string_view field) {
  return std::string(array) + "[" + std::to_string(index) + "]." + std::string(field);
}

BlockView TariffEndpoint::Request::View() const {
  // Read only: the view never writes through it.
  return BlockView(layout, const_cast<uint8_t*>(bytes.data()), bytes.size());
}

int64_t TariffEndpoint::Request::Int(std::string_view field) const { return View().Int(field); }
double TariffEndpoint::Request::Double(std::string_view field) const {
  return View().Double(field);
}
std::string TariffEndpoint::Request::Text(std::string_view field) const {
  return View().Text(field);
}
std::vector<DecodedField> TariffEndpoint::Request::Fields() const { return View().Decode(false); }

std::vector<size_t> TariffEndpoint::Request::StrayBytes() const {
  std::vector<bool> covered(bytes.size(), false);
  for (const FieldLayout& f : layout->fields)
    for (size_t i = f.offset; i < f.offset + f.width && i < bytes.size(); ++i) covered[i] = true;
  std::vector<size_t> stray;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!covered[i] && bytes[i] != 0) stray.push_back(i);
  return stray;
}

TariffEndpoint::TariffEndpoint(std::shared_ptr<Database> database)
    : FEngine(database ? std::move(database) : Database::Open()) {}

void TariffEndpoint::Script(int32_t code, ScriptedAnswer answer) {
  FScripts[code] = std::move(answer);
}

void TariffEndpoint::Unscript(int32_t code) { FScripts.erase(code); }

bool TariffEndpoint::Receive(std::span<uint8_t> record, int32_t defaultError,
                             int32_t defaultStatus) {
  constexpr size_t kCode = 4, kTarError = 24, kTarStatus = 28;
  Request request;
  request.bytes.assign(record.begin(), record.end());
  request.code = record.size() >= kCode + 4 ? BlockGet<int32_t>(record.data(), kCode) : 0;
  request.layout = &Layout(request.code);
  FRequests.push_back(std::move(request));

  const int32_t code = FRequests.back().code;
  BlockView view(FRequests.back().layout, record.data(), record.size());
  auto putHeader = [&record](int32_t tarError, int32_t tarStatus) {
    if (record.size() < kTarStatus + 4) return;
    BlockPut<int32_t>(record.data(), kTarError, tarError);
    BlockPut<int32_t>(record.data(), kTarStatus, tarStatus);
  };

  // A copy: the function may change the policy while it runs.
  if (const auto refuse = FRefuse; refuse && refuse(code)) {
    putHeader(kHostBusy, 1);
    return true;
  }
  auto script = FScripts.find(code);
  if (script == FScripts.end() && FUseEngine) {
    if (const auto outcome = AnswerFromTariffEngine(FEngine, code, view)) {
      putHeader(outcome->tarError, outcome->tarStatus);
      return true;
    }
  }
  // A copy: the fill may script the endpoint anew while it runs.
  const ScriptedAnswer answer = script != FScripts.end()
                                    ? script->second
                                    : ScriptedAnswer{nullptr, defaultError, defaultStatus, true};
  if (!answer.answer) return false;
  putHeader(answer.tarError, answer.tarStatus);
  if (answer.fill) answer.fill(view);
  return true;
}

size_t TariffEndpoint::Count(int32_t code) const {
  return size_t(std::count_if(FRequests.begin(), FRequests.end(),
                              [code](const Request& r) { return r.code == code; }));
}

const TariffEndpoint::Request* TariffEndpoint::Last(int32_t code) const {
  for (auto it = FRequests.rbegin(); it != FRequests.rend(); ++it)
    if (it->code == code) return &*it;
  return nullptr;
}
