// The host's tariff endpoint: the request bodies as the protocol's tables give them, scripted
// answers, answers from the tariff engine, and the record of what the module sent.
#include "exchange/tariff_endpoint.h"

#include <algorithm>
#include <deque>
#include <type_traits>
#include <utility>

#include "protocol/param_block.h"
#include "exchange/tariff_answers.h"
#include "protocol/tariff_records.h"

namespace {
using K = FieldKind;
// Directions are the host's: In is what the module sends, Out what the answer writes, and Both is
// sent and then overwritten.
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
  uint32_t width;  // the record member's size
};

// Each layout's fields are named and placed by the members of its record in
// tariff/tariff_records.h (R inside each layout's scope).
#define FIELD(member, kind, dir) FIELD_NAMED(#member, member, kind, dir)
// Takes the lookup name apart from the member, so that one element of an array member, such as
// answer[0], can be a field with a name of its own. Offset and width come from whatever R means
// where the macro is expanded, so each layout needs its own R in scope.
#define FIELD_NAMED(name, member, kind, dir) \
  Field { name, uint32_t(offsetof(R, member)), kind, dir, uint32_t(sizeof(R::member)) }
#define TEXT(member, dir) FIELD(member, K::ZText, dir)
// An array member of R: its name, first byte, element size and element count.
// clang-format off
#define ARRAY_OF(member)                                                   \
  #member, uint32_t(offsetof(R, member)), uint32_t(sizeof R::member[0]), \
  sizeof R::member / sizeof R::member[0]
// clang-format on

class LayoutBuilder {
 public:
  // Starts every layout with the common header fields, so a layout with nothing added, as for an
  // unknown code, still decodes the header.
  LayoutBuilder(int32_t code, uint32_t recSize) {
    layout_.direction = MessageDirection::ToHost;
    layout_.code = uint32_t(code);
    // Keep returns a view of a whole stored std::string, so data() ends in a null and stays valid
    // after the builder is gone.
    layout_.name = Keep("tariff request " + std::to_string(code)).data();
    layout_.hasBlock = true;
    layout_.size = recSize;
    using R = tTarRequestHeader;
    Add({FIELD(recSize, K::Int32, In), FIELD(requestCode, K::Int32, In),
         FIELD(timeout, K::Int32, In), FIELD(blankId, K::Int64, In),
         FIELD(tarError, K::Int32, Both), FIELD(tarStatus, K::Int32, Both)});
  }

  LayoutBuilder& Add(std::initializer_list<Field> fields) {
    for (const Field& f : fields) Put(Keep(f.name), f.offset, f);
    return *this;
  }
  // Lays an array of sub-records out flat, one field per element and member. With first 100,
  // elementSize 20 and a member at offset 4, element 2 gets its field at 100 + 2 * 20 + 4 = 144.
  LayoutBuilder& Array(const char* array, uint32_t first, uint32_t elementSize, size_t count,
                       const std::vector<Field>& fields) {
    for (size_t i = 0; i < count; ++i)
      for (const Field& f : fields)
        Put(Keep(TariffEndpoint::Element(array, i, f.name)),
            first + uint32_t(i) * elementSize + f.offset, f);
    return *this;
  }
  // Moves the layout out, so a builder is finished by this call and must not be used again.
  MessageLayout Done() { return std::move(layout_); }

 private:
  // Field names live as long as the program, for the layouts' string views.
  static std::string_view Keep(std::string name) {
    // A deque does not move its elements when it grows at the end. In a vector, short strings held
    // inside the string object would move and leave the layouts' views dangling.
    static std::deque<std::string> names;
    return names.emplace_back(std::move(name));
  }
  void Put(std::string_view name, uint32_t offset, const Field& f) {
    layout_.fields.push_back(FieldLayout{name, offset, f.width, f.kind, f.dir});
  }

  MessageLayout layout_;
};

// The currency and input zone lists: the count, where the entries start, and the entries,
// each its size, id and name.
template <typename Request>
LayoutBuilder EntryList(int32_t code) {
  using R = Request;
  LayoutBuilder list(code, sizeof(R));
  list.Add({FIELD(count, K::Int32, Both), FIELD(entryOffset, K::Int32, In)});
  // ARRAY_OF expands to the first four arguments and uses the outer R, the whole request. Inside
  // the lambda R is the element type, so the offsets there count from the element's start, as
  // Array expects. Every slot of the array gets fields, whatever count holds in a given record.
  list.Array(ARRAY_OF(entries), [] {
    using R = std::remove_extent_t<decltype(Request::entries)>;
    return std::vector<Field>{FIELD(size, K::Int32, In), FIELD(id, K::Int32, Out), TEXT(name, Out)};
  }());
  return list;
}

// Builds the layouts of all known codes once, for Layout. Each request has a block of its own so
// that R can be redefined for the FIELD macros.
std::map<int32_t, MessageLayout> BuildLayouts() {
  std::map<int32_t, MessageLayout> all;
  auto add = [&all](LayoutBuilder& b) {
    MessageLayout layout = b.Done();
    // The key is copied from layout.code before emplace moves the layout into the map. For a code
    // added twice the first layout would stay.
    all.emplace(int32_t(layout.code), std::move(layout));
  };

  {
    using R = tTarOpenRequest;
    LayoutBuilder open(kTarOpenSession, sizeof(R));
    open.Add({FIELD(time, K::Double, In), FIELD(value3, K::Int32, In), FIELD(channel, K::Int32, In),
              TEXT(callingNumber, In), FIELD(value2, K::Int32, In), FIELD(value1, K::Int32, In),
              TEXT(text, In), FIELD(value0, K::Int32, In), FIELD(inputZone, K::Int32, Out),
              TEXT(callingNumberText, Out)});
    add(open);
  }
  {
    using R = tTarAuthorizeRequest;
    LayoutBuilder authorize(kTarAuthorize, sizeof(R));
    // Fields with names like zero64 are listed too, so their bytes count as covered: a value other
    // than 0 there shows up in Fields and not in StrayBytes.
    authorize.Add({FIELD(requestTime, K::Double, In), FIELD(viewOnly, K::Int32, In),
                   FIELD(paymentTypeId, K::Int32, In), FIELD(zero64, K::Byte, In),
                   FIELD(zero97, K::Int32, In), FIELD(value109, K::Int32, In),
                   FIELD(value113, K::Int32, In), FIELD(areaOffset, K::Int32, In),
                   FIELD(area, K::Int32, In)});
    add(authorize);
  }
  {
    using R = tTarAccountRequest;
    LayoutBuilder account(kTarReadAccount, sizeof(R));
    // All body fields are Out, so the layout gives this request no input beyond the header.
    account.Add({FIELD(balance, K::Int64, Out), FIELD(currencyId, K::Int32, Out),
                 FIELD(accountType, K::Int32, Out), FIELD(lastServiceKnown, K::Byte, Out),
                 FIELD(lastServiceKind, K::Int32, Out), FIELD(lastServiceTime, K::Double, Out),
                 FIELD(lastPaymentAmount, K::Int64, Out),
                 FIELD(lastPaymentCurrencyId, K::Int32, Out)});
    add(account);
  }
  {
    using R = tTarAnalyseRequest;
    LayoutBuilder analyse(kTarAnalyseNumber, sizeof(R));
    analyse.Add({FIELD(inputZoneId, K::Int32, In), FIELD(zero52, K::Int32, In), TEXT(number, In),
                 TEXT(recognisedPrefix, Out), TEXT(secondPrefix, Out), TEXT(firstPrefix, Out),
                 TEXT(thirdPrefix, Out)});
    add(analyse);
  }
  {
    using R = tTarCreateServiceRequest;
    LayoutBuilder create(kTarCreateService, sizeof(R));
    // The five elements of the answer array are listed as separate named fields, so fills and
    // tests use "serviceId" or "balance" instead of an index.
    create.Add({FIELD(side, K::Int32, In), FIELD(kind, K::Int32, In),
                FIELD(startTime, K::Double, In), TEXT(phone, In), TEXT(notes, In),
                FIELD(channel, K::Int32, In), FIELD_NAMED("serviceId", answer[0], K::Int32, Out),
                FIELD_NAMED("updatePeriod", answer[1], K::Int32, Out),
                FIELD_NAMED("value3", answer[2], K::Int32, Out),
                FIELD_NAMED("value4", answer[3], K::Int32, Out),
                FIELD_NAMED("balance", answer[4], K::Int32, Out), TEXT(callText, In)});
    add(create);
  }
  {
    using R = tTarRefusalRequest;
    LayoutBuilder refusal(kTarRegisterRefusal, sizeof(R));
    refusal.Add({FIELD(blankNumber, K::Int32, In), FIELD(kind, K::Int32, In),
                 FIELD(time, K::Double, In), TEXT(phone, In), TEXT(text, In),
                 FIELD(valueB, K::Int32, In), FIELD(valueA, K::Int32, In),
                 FIELD(money, K::Int64, Out)});
    add(refusal);
  }
  {
    using R = tTarStartServiceRequest;
    LayoutBuilder start(kTarStartService, sizeof(R));
    start.Add({FIELD(serviceId, K::Int32, In), FIELD(startStamp, K::Double, In),
               FIELD(channel, K::Int32, In), FIELD(zero64, K::Int32, In),
               FIELD(callerTime, K::Double, In), FIELD(callerValue, K::Int32, In), TEXT(phone, In),
               TEXT(notes, In), FIELD(value3, K::Int32, Out), FIELD(value4, K::Int32, Out),
               FIELD(balance, K::Int32, Out)});
    add(start);
  }
  {
    using R = tTarUpdateServiceRequest;
    LayoutBuilder update(kTarUpdateService, sizeof(R));
    // The member finalFlag goes by the name "final"; a lookup of "finalFlag" finds no field.
    update.Add({FIELD(serviceId, K::Int32, In), FIELD(duration, K::Int32, In),
                FIELD(requestTime, K::Double, In), FIELD_NAMED("final", finalFlag, K::Byte, In),
                FIELD(lastTime, K::Double, In), TEXT(notes, In), FIELD(extra, K::Int32, In),
                FIELD(value3, K::Int32, Out), FIELD(value4, K::Int32, Out),
                FIELD(balance, K::Int32, Out), FIELD(result1, K::Int32, Out),
                FIELD(result2, K::Int32, Out), FIELD(result3, K::Int32, Out),
                FIELD(zero1138, K::Int32, In)});
    add(update);
  }
  {
    using R = tTarFinishServiceRequest;
    LayoutBuilder finish(kTarFinishService, sizeof(R));
    finish.Add({FIELD(serviceId, K::Int32, In), FIELD(duration, K::Int32, In),
                FIELD(time, K::Double, In), FIELD(reason, K::Int32, In), FIELD(extra, K::Int32, In),
                TEXT(notes, In), FIELD(result1, K::Int32, Out), FIELD(result2, K::Int32, Out),
                FIELD(result3, K::Int32, Out), FIELD(zero1121, K::Int32, In),
                FIELD(callDataC, K::Int64, In), FIELD(callDataD, K::Double, In),
                FIELD(callDataB, K::Int32, In), FIELD(zero1149, K::Bytes, In)});
    add(finish);
  }
  {
    using R = tTarServicesRequest;
    LayoutBuilder services(kTarReadServices, sizeof(R));
    services.Add(
        {FIELD(kind, K::Int32, In), FIELD(count, K::Int32, Both), FIELD(itemOffset, K::Int32, In)});
    // The same scheme as in EntryList: the outer R places the array, the inner R places the
    // members within one item.
    services.Array(ARRAY_OF(items), [] {
      using R = tTarServiceItem;
      return std::vector<Field>{FIELD(size, K::Int32, In), FIELD(code, K::UInt16, Out),
                                TEXT(mark, Out), TEXT(flagText, Out)};
    }());
    add(services);
  }
  {
    using R = tTarLimitRequest;
    LayoutBuilder limit(kTarQueryLimit, sizeof(R));
    limit.Add({FIELD(kind, K::Int32, In), FIELD(time, K::Double, In), TEXT(text, In),
               TEXT(phone, In), FIELD(valueB, K::Int32, In), FIELD(answer, K::Int32, Out),
               FIELD(valueA, K::Int32, In)});
    add(limit);
  }
  {
    using R = tTarCostRequest;
    LayoutBuilder cost(kTarQueryCost, sizeof(R));
    // The three offsets are plain numbers here. Nothing turns the data they lead to into fields,
    // so where it lies outside the listed fields it can be seen only in bytes or StrayBytes.
    cost.Add({FIELD(kind, K::Int32, In), FIELD(valueB, K::Int32, In), TEXT(phone, In),
              TEXT(text, In), FIELD(timeCount, K::Int32, In), FIELD(valueCount, K::Int32, In),
              FIELD(timeOffset, K::Int32, In), FIELD(valueOffset, K::Int32, In),
              FIELD(costOffset, K::Int32, In), FIELD(time, K::Double, In),
              FIELD(value2, K::Int32, In), FIELD(cost, K::Int64, Both)});
    add(cost);
  }
  {
    using R = tTarPairRequest;
    LayoutBuilder pair(kTarQueryPair, sizeof(R));
    pair.Add({FIELD(blankNumber, K::Int32, In), FIELD(kind, K::Int32, In),
              FIELD(time, K::Double, In), FIELD(answer, K::Int32, Out), FIELD(count, K::Int32, In),
              FIELD(firstOffset, K::Int32, In)});
    pair.Array(ARRAY_OF(subRecords), [] {
      using R = tTarPairSubRecord;
      return std::vector<Field>{FIELD(size, K::Int32, In), TEXT(phone, In), TEXT(text, In),
                                FIELD(valueB, K::Int32, In), FIELD(valueA, K::Int32, In)};
    }());
    add(pair);
  }
  {
    // The builder needs a name because add takes it by non-const reference, which a temporary
    // cannot bind to.
    LayoutBuilder currencies = EntryList<tTarCurrenciesRequest>(kTarCurrencies);
    add(currencies);
  }
  {
    using R = tTarZoneRequest;
    LayoutBuilder zone(kTarZoneOfNumber, sizeof(R));
    zone.Add({TEXT(text, In), FIELD(zero113, K::Int32, In), FIELD(zoneId, K::Int32, Out),
              TEXT(zoneName, Out)});
    add(zone);
  }
  {
    LayoutBuilder zones = EntryList<tTarInputZonesRequest>(kTarInputZones);
    add(zones);
  }
  return all;
}
#undef ARRAY_OF
#undef TEXT
#undef FIELD_NAMED
#undef FIELD
}  // namespace

// Returns a reference that stays valid for the rest of the program, which Request::layout relies
// on. Known and unknown codes are kept in maps, whose elements do not move when others are added.
const MessageLayout& TariffEndpoint::Layout(int32_t code) {
  static const std::map<int32_t, MessageLayout> layouts = BuildLayouts();
  static std::map<int32_t, MessageLayout> unknown;
  auto it = layouts.find(code);
  if (it != layouts.end()) return it->second;
  // Only the first request of an unknown code builds its header layout; later ones find the entry
  // already filled.
  auto [other, added] = unknown.try_emplace(code);
  if (added) {
    LayoutBuilder header(code, sizeof(tTarRequestHeader));
    other->second = header.Done();
  }
  return other->second;
}

// LayoutBuilder::Array names its fields through this function, so a name made here matches the
// layout exactly. The index is not checked: one past the array gives a name that no field has.
std::string TariffEndpoint::Element(std::string_view array, size_t index, std::string_view field) {
  return std::string(array) + "[" + std::to_string(index) + "]." + std::string(field);
}

// The view borrows bytes, so it is made afresh for each read and not stored; a Request can then be
// copied or moved freely.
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
  // Both bounds are needed, as a record may end inside a field: with 10 bytes, a field at 8 of
  // width 4 covers only bytes 8 and 9. Bytes past the layout's last field stay uncovered.
  for (const FieldLayout& f : layout->fields)
    for (size_t i = f.offset; i < f.offset + f.width && i < bytes.size(); ++i) covered[i] = true;
  std::vector<size_t> stray;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!covered[i] && bytes[i] != 0) stray.push_back(i);
  return stray;
}

TariffEndpoint::TariffEndpoint(std::shared_ptr<Database> database)
    : FEngine(database ? std::move(database) : Database::Open()) {}

// Replaces an earlier script of the code. A Receive already running its fill goes on with its own
// copy.
void TariffEndpoint::Script(int32_t code, ScriptedAnswer answer) {
  FScripts[code] = std::move(answer);
}

void TariffEndpoint::Unscript(int32_t code) { FScripts.erase(code); }

bool TariffEndpoint::Receive(std::span<uint8_t> record, int32_t defaultError,
                             int32_t defaultStatus) {
  constexpr size_t kCode = offsetof(tTarRequestHeader, requestCode);
  constexpr size_t kTarError = offsetof(tTarRequestHeader, tarError);
  constexpr size_t kTarStatus = offsetof(tTarRequestHeader, tarStatus);
  Request request;
  // The copy is taken before anything is answered, so Requests shows what the module sent while
  // the answers go into the caller's record. Refused and declined requests are kept as well.
  request.bytes.assign(record.begin(), record.end());
  // A record that ends before the code does is filed under code 0 instead of being read past its
  // end.
  request.code = record.size() >= kCode + 4 ? BlockGet<int32_t>(record.data(), kCode) : 0;
  request.layout = &Layout(request.code);
  FRequests.push_back(std::move(request));

  // The code and the layout pointer are taken out here because the callbacks below may call Clear
  // or Receive, which would invalidate a reference into FRequests.
  const int32_t code = FRequests.back().code;
  BlockView view(FRequests.back().layout, record.data(), record.size());
  auto putHeader = [&record](int32_t tarError, int32_t tarStatus) {
    // Writes both fields or neither. A record too short for them is left as it is, yet Receive
    // still reports an answer.
    if (record.size() < kTarStatus + 4) return;
    BlockPut<int32_t>(record.data(), kTarError, tarError);
    BlockPut<int32_t>(record.data(), kTarStatus, tarStatus);
  };

  // A copy: the function may change the policy while it runs.
  if (const auto refuse = FRefuse; refuse && refuse(code)) {
    putHeader(kHostBusy, 1);
    return true;
  }
  // Looked up only after refuse has run, so that scripts it added or removed count and the
  // iterator is not left dangling.
  auto script = FScripts.find(code);
  // Any script keeps the engine out, even one that declines. If the engine has no answer to the
  // code, control falls through to the defaults.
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
  // Only a script can decline, since the default answer is built with answer set to true. The
  // record is then left untouched.
  if (!answer.answer) return false;
  // The header goes first, so a fill may still overwrite tarError and tarStatus through the view.
  putHeader(answer.tarError, answer.tarStatus);
  if (answer.fill) answer.fill(view);
  return true;
}

size_t TariffEndpoint::Count(int32_t code) const {
  return size_t(std::count_if(FRequests.begin(), FRequests.end(),
                              [code](const Request& r) { return r.code == code; }));
}

// Searches from the newest request back. The pointer leads into FRequests, so the next Receive or
// Clear may invalidate it.
const TariffEndpoint::Request* TariffEndpoint::Last(int32_t code) const {
  for (auto it = FRequests.rbegin(); it != FRequests.rend(); ++it)
    if (it->code == code) return &*it;
  return nullptr;
}
