// The table of every message's block fields, each place taken from its record.
#include "message_blocks.h"

#include <initializer_list>

#include "protocol/message_codes.h"

namespace {
// The member's own spelling becomes the field's name through `#member`, and PT_PLACE gives its
// place in the record. The catalogue's test looks a field up by that name, so renaming the
// record's member changes the key as well and the row stops matching until the catalogue's name
// follows.
#define PT_FIELD(type, member) \
  tBlockField { #member, PT_PLACE(type, member) }
// For fields whose name differs from the member's: a general member such as `value` gets the
// message's own word, and a nested one such as `data.length` would otherwise be called
// "data.length". tBlockField keeps a string_view, which does not own its characters, so the name
// must outlive the table; string literals do.
#define PT_NAMED(name, type, member) \
  tBlockField { name, PT_PLACE(type, member) }

// Collects the rows of one direction. The Add calls append rows in the order written, the
// shorthands below go through Add, and Done hands the result over at the end.
class Table {
 public:
  // The direction is fixed for the whole table because a code alone does not identify a message:
  // 0x50001 is PTM_FORM_SHOW towards the module and HCM_TARIFF_REQUEST towards the host.
  explicit Table(bool toHost) : FToHost(toHost) {}

  // Block appears in no parameter, so the caller must name it. It sets the row's size, while the
  // places in `fields` come from whatever type the macros were given: both must be the same
  // record, and the compiler does not check that.
  template <typename Block>
  void Add(std::initializer_list<uint32_t> codes, const std::vector<tBlockField>& fields) {
    // Each code gets a row with its own copy of the fields. A code given twice in one direction
    // gives two rows: the test's lookup stops at the first, but its closing comparison of counts
    // then fails.
    for (uint32_t code : codes) FAll.push_back({FToHost, code, sizeof(Block), fields});
  }
  // The one-value block, its value named for what the message carries.
  void OneValue(std::initializer_list<uint32_t> codes, std::string_view name) {
    Add<tPTOneValueBlock>(codes, {PT_NAMED(name, tPTOneValueBlock, value)});
  }
  // The same record as OneValue, so the size is equal, but the place is that of `byte`. The test
  // compares offset and width, so moving a code between the two shorthands matters even though the
  // size stays.
  void OneByte(std::initializer_list<uint32_t> codes, std::string_view name) {
    Add<tPTOneValueBlock>(codes, {PT_NAMED(name, tPTOneValueBlock, byte)});
  }
  void Time(std::initializer_list<uint32_t> codes, std::string_view name) {
    Add<tPTTimeBlock>(codes, {PT_NAMED(name, tPTTimeBlock, time)});
  }
  // Moves the rows out instead of copying them, so it must be the last call on a table.
  std::vector<tMessageBlock> Done() { return std::move(FAll); }

 private:
  bool FToHost;
  std::vector<tMessageBlock> FAll;
};

// Rows for messages sent to the module. A message with a block needs a row here and a layout in
// the catalogue: a missing row fails the test's lookup, and a row for a message without a block
// fails too.
std::vector<tMessageBlock> ToModule() {
  using One = tPTOneValueBlock;
  using Two = tPTTwoValuesBlock;
  using ValueArea = tPTValueAndAreaBlock;
  using Tail = tPTLengthAndBytesBlock;
  Table t(false);
  // An area is described by its length and offset alone. The test skips catalogue fields of an
  // area kind before it counts, so an entry for the area's contents would make this list one
  // longer than the count.
  t.Add<tPTObjectCreateBlock>(
      {PTM_OBJECT_CREATE},
      {PT_FIELD(tPTObjectCreateBlock, hostHandle), PT_FIELD(tPTObjectCreateBlock, sessionHandle),
       PT_FIELD(tPTObjectCreateBlock, blankId),
       PT_NAMED("dataLength", tPTObjectCreateBlock, data.length),
       PT_NAMED("dataOffset", tPTObjectCreateBlock, data.offset),
       PT_FIELD(tPTObjectCreateBlock, blankHandle)});
  t.Add<tPTEvalFieldBlock>(
      {PTM_OBJECT_EVAL_FIELD},
      {PT_FIELD(tPTEvalFieldBlock, blankHandle), PT_FIELD(tPTEvalFieldBlock, fieldName),
       PT_NAMED("valueLength", tPTEvalFieldBlock, value.length),
       PT_NAMED("valueOffset", tPTEvalFieldBlock, value.offset),
       PT_FIELD(tPTEvalFieldBlock, templateId)});
  // "ids" is the run of bytes at the record's end, placed by PT_TAIL; the general `length` takes
  // the name the catalogue uses for this message.
  t.Add<Tail>({PTM_CLASS_TEMPLATE_IDS},
              {PT_NAMED("idBytes", Tail, length), {"ids", PT_TAIL(Tail, bytes)}});
  t.Add<ValueArea>({PTM_CLASS_FIELDS_HELP}, {PT_NAMED("helpIndex", ValueArea, value),
                                             PT_NAMED("textLength", ValueArea, area.length),
                                             PT_NAMED("textOffset", ValueArea, area.offset)});
  t.OneValue(
      {PTM_CLASS_PARAM, PTM_BLANK_EVENT_17, PTM_BLANK_GET_EXTRA_VALUE, PTM_BLANK_GET_EXTRA_VALUE2},
      "value");
  t.Add<Tail>({PTM_BLANK_SAVE_DATA},
              {PT_NAMED("dataSize", Tail, length), {"data", PT_TAIL(Tail, bytes)}});
  t.Add<ValueArea>(
      {PTM_BLANK_GET_PROPERTY, PTM_BLANK_SET_PROPERTY},
      {PT_NAMED("propertyId", ValueArea, value), PT_NAMED("valueSize", ValueArea, area.length),
       PT_NAMED("valueOffset", ValueArea, area.offset)});
  // Ten codes share this shape, so this one call appends ten rows.
  t.OneValue({PTM_BLANK_GET_HOST_FLAG, PTM_BLANK_EVENT_20, PTM_BLANK_CHECK_TALK_LIMIT,
              PTM_BLANK_EVENT_24, PTM_BLANK_CAN_ARCHIVE, PTM_BLANK_CAN_ANNUL,
              PTM_BLANK_CAN_POSTPONE, PTM_BLANK_ARCHIVE, PTM_BLANK_ANNUL, PTM_BLANK_POSTPONE},
             "answer");
  t.Add<One>({PTM_BLANK_CAN_CHANGE_CALL, PTM_BLANK_HAS_CALL},
             {PT_NAMED("letter", One, byte), PT_NAMED("answer", One, value)});
  // The order inside a list is free, since the test finds fields by name: part2 standing before
  // part1 changes nothing.
  t.Add<tPTParseNumberBlock>({PTM_BLANK_PARSE_NUMBER}, {PT_FIELD(tPTParseNumberBlock, number),
                                                        PT_FIELD(tPTParseNumberBlock, part2),
                                                        PT_FIELD(tPTParseNumberBlock, part1)});
  t.OneValue({PTM_BLANK_CALL_ATTACHED, PTM_BLANK_CALL_DETACHED, PTM_BLANK_CALL_TAR_CHANGED,
              PTM_BLANK_CALL_RELEASED, PTM_BLANK_CALL_STATE_CHANGED, PTM_BLANK_EVENT_2D},
             "call");
  t.Add<Two>({PTM_BLANK_CALL_CHANGED},
             {PT_NAMED("call", Two, first), PT_NAMED("value", Two, second)});
  // Two names on one member, so both have the same offset and width. The test on overlapping
  // accepts this only if one is sent and the other is answered; two fields going the same way
  // would collide there.
  t.Add<One>({PTM_BLANK_CALL_ANSWERED, PTM_BLANK_EVENT_42},
             {PT_NAMED("call", One, value), PT_NAMED("answer", One, value)});
  t.Add<tPTDialAddressesBlock>(
      {PTM_BLANK_GET_DIAL_ADDRESSES},
      {PT_FIELD(tPTDialAddressesBlock, letter), PT_FIELD(tPTDialAddressesBlock, list)});
  t.OneByte({PTM_BLANK_EVENT_26}, "value");
  t.Add<tPTValueAndFlagBlock>({PTM_BLANK_EVENT_27}, {PT_FIELD(tPTValueAndFlagBlock, value),
                                                     PT_FIELD(tPTValueAndFlagBlock, flag)});
  // "mode" and "window" share `value` in the same way.
  t.Add<One>({PTM_BLANK_SHOW}, {PT_NAMED("mode", One, value), PT_NAMED("window", One, value)});
  t.Add<tPTHeaderTextBlock>({PTM_BLANK_GET_HEADER_TEXT}, {PT_FIELD(tPTHeaderTextBlock, index),
                                                          PT_FIELD(tPTHeaderTextBlock, text)});
  t.Add<tPTCallTextOfPartyBlock>(
      {PTM_BLANK_GET_CALL_TEXT},
      {PT_FIELD(tPTCallTextOfPartyBlock, kind), PT_FIELD(tPTCallTextOfPartyBlock, letter),
       PT_FIELD(tPTCallTextOfPartyBlock, text)});
  t.Add<tPTValueListBlock>({PTM_BLANK_EVENT_40}, {PT_FIELD(tPTValueListBlock, value),
                                                  PT_FIELD(tPTValueListBlock, flag),
                                                  PT_FIELD(tPTValueListBlock, count),
                                                  {"values", PT_TAIL(tPTValueListBlock, values)}});
  t.Add<ValueArea>({PTM_FORM_SHOW}, {PT_NAMED("window", ValueArea, value),
                                     PT_NAMED("dataLength", ValueArea, area.length),
                                     PT_NAMED("dataOffset", ValueArea, area.offset)});
  // The names give the general members their meaning. Swapping them would give "x" the offset of
  // `second`, which the comparison by name would show.
  t.Add<Two>({PTM_FORM_GET_ORIGIN}, {PT_NAMED("x", Two, first), PT_NAMED("y", Two, second)});
  t.Add<tPTDescribeDataBlock>({PTM_CLASS_DESCRIBE_DATA},
                              {PT_FIELD(tPTDescribeDataBlock, text),
                               PT_NAMED("dataLength", tPTDescribeDataBlock, data.length),
                               PT_NAMED("dataOffset", tPTDescribeDataBlock, data.offset)});
  return t.Done();
}

// The same for messages sent to the host, in a table of its own because the codes overlap.
std::vector<tMessageBlock> ToHost() {
  using Two = tPTTwoValuesBlock;
  using Tail = tPTLengthAndBytesBlock;
  using Find = tPTFindChannelsBlock;
  Table t(true);
  t.Add<tPTKeyBlock>({HCM_GLOBAL_KEY}, {PT_FIELD(tPTKeyBlock, key), PT_FIELD(tPTKeyBlock, shift),
                                        PT_FIELD(tPTKeyBlock, handled)});
  t.OneValue({HCM_GLOBAL_ACTIVATE_CHECK}, "answer");
  t.OneValue({HCM_GLOBAL_GET_SESSION}, "session");
  t.Add<tPTChannelTextBlock>(
      {HCM_GLOBAL_GET_CHANNEL_TEXT},
      {PT_FIELD(tPTChannelTextBlock, channel), PT_FIELD(tPTChannelTextBlock, kind),
       PT_FIELD(tPTChannelTextBlock, room), PT_FIELD(tPTChannelTextBlock, text)});
  t.Add<tPTHostValueBlock>({HCM_GLOBAL_GET_VALUE},
                           {PT_FIELD(tPTHostValueBlock, id), PT_FIELD(tPTHostValueBlock, size),
                            PT_FIELD(tPTHostValueBlock, value)});
  t.Add<Two>({HCM_GLOBAL_OUTPUT_TEMPLATE, HCM_GLOBAL_OUTPUT_TEMPLATE_ID},
             {PT_NAMED("blank", Two, first), PT_NAMED("templateId", Two, second)});
  t.OneValue({HCM_SESSION_GET_CALL, HCM_SESSION_GET_SELECTED_CALL, HCM_SESSION_TAKE_CALL}, "call");
  t.Add<tPTLetterCallBlock>(
      {HCM_SESSION_ATTACH_CALL, HCM_BLANK_GET_CALL},
      {PT_FIELD(tPTLetterCallBlock, letter), PT_FIELD(tPTLetterCallBlock, call)});
  // The channels follow the record and have no member to take a place from, so theirs is written
  // out: offset sizeof(Find), width 0. If the record took 64 bytes, the list would start at 64,
  // which the test allows for a field without width.
  t.Add<Find>({HCM_SESSION_FIND_CHANNELS}, {PT_FIELD(Find, phone),
                                            PT_FIELD(Find, lookupArg1),
                                            PT_FIELD(Find, lookupArg2),
                                            PT_FIELD(Find, channelCount),
                                            PT_FIELD(Find, channelOffset),
                                            PT_FIELD(Find, phoneText),
                                            {"channels", {uint32_t(sizeof(Find)), 0}}});
  t.OneValue(
      {HCM_CALL_GET_STATE, HCM_CALL_GET_VALUE_0B, HCM_CALL_GET_CHANNEL, HCM_CALL_GET_VALUE_0F,
       HCM_CALL_GET_VALUE_10, HCM_CALL_GET_VALUE_13, HCM_CALL_IS_INCOMING, HCM_CALL_GET_VALUE_23,
       HCM_CALL_SET_VALUE_14, HCM_CALL_SET_FLAG_18, HCM_CALL_SET_VALUE_1C, HCM_CALL_SET_FLAG_1D},
      "value");
  t.OneByte({HCM_CALL_GET_LINK_STATE, HCM_CALL_GET_RETURN_FLAG}, "value");
  t.OneByte({HCM_CALL_GET_LETTER}, "letter");
  t.Time({HCM_CALL_GET_TIME}, "time");
  t.Add<tPTCallTextBlock>(
      {HCM_CALL_GET_DIAL_TEXT, HCM_CALL_GET_TEXT_22, HCM_CALL_GET_CALLER_NUMBER},
      {PT_FIELD(tPTCallTextBlock, room), PT_FIELD(tPTCallTextBlock, text),
       PT_FIELD(tPTCallTextBlock, reserved)});
  t.Add<tPTDialAddressBlock>(
      {HCM_CALL_GET_DIAL_ADDRESS, HCM_CALL_SET_DIAL_ADDRESS},
      {PT_FIELD(tPTDialAddressBlock, empty), PT_FIELD(tPTDialAddressBlock, record)});
  t.Add<tPTTariffDataBlock>({HCM_CALL_GET_TARIFF_DATA},
                            {PT_FIELD(tPTTariffDataBlock, a), PT_FIELD(tPTTariffDataBlock, b),
                             PT_FIELD(tPTTariffDataBlock, c), PT_FIELD(tPTTariffDataBlock, d)});
  // Here the catalogue keeps the name "length", unlike the other messages with this record, so
  // PT_FIELD serves.
  t.Add<Tail>({HCM_CALL_GET_INFO_TEXT}, {PT_FIELD(Tail, length), {"text", PT_TAIL(Tail, bytes)}});
  t.OneValue({HCM_BLANK_GET_ORDER_NO}, "orderNo");
  t.Time({HCM_BLANK_GET_ORDER_TIME}, "orderTime");
  t.Add<tPTBlankDataBlock>({HCM_BLANK_GET_DATA}, {PT_FIELD(tPTBlankDataBlock, dataSize),
                                                  PT_FIELD(tPTBlankDataBlock, data)});
  t.Add<tPTShowMessageBlock>({HCM_BLANK_SHOW_MESSAGE}, {PT_FIELD(tPTShowMessageBlock, textSize),
                                                        PT_FIELD(tPTShowMessageBlock, text),
                                                        PT_FIELD(tPTShowMessageBlock, reserved)});
  t.OneValue({HCM_BLANK_GET_CONN}, "conn");
  t.OneValue({HCM_BLANK_DUPLICATE}, "blank");
  t.OneValue({HCM_BLANK_GET_TAR_ERROR}, "tarError");
  t.OneValue({HCM_BLANK_GET_INPUT_ZONE}, "zone");
  t.Add<tPTCallerNumberBlock>(
      {HCM_BLANK_GET_CALLER_NUMBER},
      {PT_FIELD(tPTCallerNumberBlock, room), PT_FIELD(tPTCallerNumberBlock, text),
       PT_FIELD(tPTCallerNumberBlock, reserved)});
  t.Time({HCM_BLANK_GET_DATETIME}, "dateTime");
  t.Add<tPTBlankIdBlock>({HCM_BLANK_GET_ID},
                         {PT_FIELD(tPTBlankIdBlock, size), PT_FIELD(tPTBlankIdBlock, blankId),
                          PT_FIELD(tPTBlankIdBlock, reserved)});
  t.OneValue({HCM_CONN_GET_STATE}, "state");
  t.OneValue({HCM_CONN_SET_LIMIT_NEAR}, "near");
  t.Add<Tail>({HCM_TARIFF_REQUEST},
              {PT_NAMED("recSize", Tail, length), {"record", PT_TAIL(Tail, bytes)}});
  t.Add<tPTTariffErrorTextBlock>(
      {HCM_TARIFF_ERROR_TEXT},
      {PT_FIELD(tPTTariffErrorTextBlock, dbIndex), PT_FIELD(tPTTariffErrorTextBlock, errorCode),
       PT_FIELD(tPTTariffErrorTextBlock, text), PT_FIELD(tPTTariffErrorTextBlock, reserved)});
  return t.Done();
}
#undef PT_FIELD
#undef PT_NAMED
}  // namespace

// Built on the first call and unchanged afterwards, so references and pointers to its rows stay
// valid until the program's statics are destroyed; the test's RecordOf returns such pointers.
// Initialization of a local static is safe when threads make the first call together.
const std::vector<tMessageBlock>& MessageBlocks() {
  static const std::vector<tMessageBlock> all = [] {
    std::vector<tMessageBlock> blocks = ToModule();
    // The temporary vector lives until the loop ends, and the non-const reference lets each row be
    // moved, its field list included.
    for (tMessageBlock& block : ToHost()) blocks.push_back(std::move(block));
    return blocks;
  }();
  return all;
}
