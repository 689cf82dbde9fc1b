// The block layouts of every message, as the protocol's message tables give them.
#include "messages/message_catalogue.h"

#include <cstdio>
#include <map>
#include <utility>

#include "protocol/message_codes.h"
#include "protocol/param_block_fields.h"

namespace {
using K = FieldKind;
constexpr auto to = MessageDirection::ToModule;
constexpr auto from = MessageDirection::ToHost;

// Every place comes from a block record of boundary/param_blocks.h (PT_PLACE, PT_TAIL).
FieldLayout F(FieldDir dir, std::string_view name, tBlockPlace at, FieldKind kind) {
  return FieldLayout{name, at.offset, at.width, kind, dir};
}
FieldLayout In(std::string_view name, tBlockPlace at, FieldKind kind) {
  return F(FieldDir::In, name, at, kind);
}
FieldLayout Out(std::string_view name, tBlockPlace at, FieldKind kind) {
  return F(FieldDir::Out, name, at, kind);
}
FieldLayout InOut(std::string_view name, tBlockPlace at, FieldKind kind) {
  return F(FieldDir::InOut, name, at, kind);
}
// A field from its place to the end of the block.
FieldLayout Tail(FieldDir dir, std::string_view name, tBlockPlace at, FieldKind kind,
                 std::string_view countField = {}, uint32_t countDivisor = 1) {
  FieldLayout f{name, at.offset, 0, kind, dir};
  f.countField = countField;
  f.countDivisor = countDivisor;
  return f;
}
FieldLayout Area(FieldDir dir, std::string_view name, FieldKind kind, std::string_view lengthField,
                 std::string_view offsetField) {
  FieldLayout f{name, 0, 0, kind, dir};
  f.lengthField = lengthField;
  f.offsetField = offsetField;
  return f;
}

const char* NameOf(MessageDirection direction, uint32_t code) {
  const char* name = direction == to ? HostMessageName(code) : ModuleMessageName(code);
  return name ? name : "?";
}

MessageLayout M(MessageDirection direction, uint32_t code, uint32_t size,
                std::vector<FieldLayout> fields = {}) {
  return MessageLayout{direction, code, NameOf(direction, code), true, size, std::move(fields)};
}
MessageLayout NoBlock(MessageDirection direction, uint32_t code) {
  return MessageLayout{direction, code, NameOf(direction, code), false, 0, {}};
}

#define AT(type, member) PT_PLACE(type, member)

// The one-value block, its value named for what the message carries.
std::vector<FieldLayout> OneValue(FieldDir dir, std::string_view name, FieldKind kind) {
  const tBlockPlace at = kind == K::Byte || kind == K::Letter ? AT(tPTOneValueBlock, byte)
                                                              : AT(tPTOneValueBlock, value);
  return {F(dir, name, at, kind)};
}
MessageLayout One(MessageDirection direction, uint32_t code, FieldDir dir, std::string_view name,
                  FieldKind kind) {
  return M(direction, code, sizeof(tPTOneValueBlock), OneValue(dir, name, kind));
}
MessageLayout Time(uint32_t code, std::string_view name) {
  return M(from, code, sizeof(tPTTimeBlock), {Out(name, AT(tPTTimeBlock, time), K::Double)});
}

std::vector<MessageLayout> BuildToModule() {
  using OneBlock = tPTOneValueBlock;
  using Two = tPTTwoValuesBlock;
  using ValueArea = tPTValueAndAreaBlock;
  using LengthTail = tPTLengthAndBytesBlock;
  using Create = tPTObjectCreateBlock;
  using Eval = tPTEvalFieldBlock;
  std::vector<MessageLayout> m;
  m.push_back(NoBlock(to, PTM_OBJECT_DESTROY));
  m.push_back(M(to, PTM_OBJECT_CREATE, sizeof(Create),
                {In("hostHandle", AT(Create, hostHandle), K::Handle),
                 In("sessionHandle", AT(Create, sessionHandle), K::Handle),
                 In("blankId", AT(Create, blankId), K::Int64),
                 In("dataLength", AT(Create, data.length), K::Int32),
                 In("dataOffset", AT(Create, data.offset), K::Int32),
                 Out("blankHandle", AT(Create, blankHandle), K::Handle),
                 Area(FieldDir::In, "data", K::AreaText, "dataLength", "dataOffset")}));
  m.push_back(M(to, PTM_OBJECT_EVAL_FIELD, sizeof(Eval),
                {In("blankHandle", AT(Eval, blankHandle), K::Handle),
                 In("fieldName", AT(Eval, fieldName), K::ZText),
                 In("valueLength", AT(Eval, value.length), K::Int32),
                 In("valueOffset", AT(Eval, value.offset), K::Int32),
                 In("templateId", AT(Eval, templateId), K::Int32),
                 Area(FieldDir::Out, "value", K::AreaBytes, "valueLength", "valueOffset")}));
  m.push_back(
      M(to, PTM_CLASS_TEMPLATE_IDS, sizeof(LengthTail),
        {InOut("idBytes", AT(LengthTail, length), K::Int32),
         Tail(FieldDir::Out, "ids", PT_TAIL(LengthTail, bytes), K::Int32Array, "idBytes", 4)}));
  m.push_back(M(to, PTM_CLASS_FIELDS_HELP, sizeof(ValueArea),
                {In("helpIndex", AT(ValueArea, value), K::Int32),
                 InOut("textLength", AT(ValueArea, area.length), K::Int32),
                 In("textOffset", AT(ValueArea, area.offset), K::Int32),
                 Area(FieldDir::Out, "text", K::AreaText, "textLength", "textOffset")}));
  m.push_back(One(to, PTM_CLASS_PARAM, FieldDir::Out, "value", K::Int32));

  m.push_back(M(to, PTM_BLANK_SAVE_DATA, sizeof(LengthTail),
                {InOut("dataSize", AT(LengthTail, length), K::Int32),
                 Tail(FieldDir::Out, "data", PT_TAIL(LengthTail, bytes), K::ZText)}));
  for (uint32_t code : {PTM_BLANK_GET_PROPERTY, PTM_BLANK_SET_PROPERTY}) {
    const FieldDir valueDir = code == PTM_BLANK_GET_PROPERTY ? FieldDir::Out : FieldDir::In;
    m.push_back(M(to, code, sizeof(ValueArea),
                  {In("propertyId", AT(ValueArea, value), K::Int32),
                   InOut("valueSize", AT(ValueArea, area.length), K::Int32),
                   In("valueOffset", AT(ValueArea, area.offset), K::Int32),
                   Area(valueDir, "value", K::AreaBytes, "valueSize", "valueOffset")}));
  }
  for (uint32_t code :
       {PTM_BLANK_GET_HOST_FLAG, PTM_BLANK_EVENT_20, PTM_BLANK_CHECK_TALK_LIMIT, PTM_BLANK_EVENT_24,
        PTM_BLANK_CAN_ARCHIVE, PTM_BLANK_CAN_ANNUL, PTM_BLANK_CAN_POSTPONE, PTM_BLANK_ARCHIVE,
        PTM_BLANK_ANNUL, PTM_BLANK_POSTPONE})
    m.push_back(One(to, code, FieldDir::Out, "answer", K::Int32));
  for (uint32_t code : {PTM_BLANK_GET_EXTRA_VALUE, PTM_BLANK_GET_EXTRA_VALUE2})
    m.push_back(One(to, code, FieldDir::Out, "value", K::Int32));
  for (uint32_t code : {PTM_BLANK_CAN_CHANGE_CALL, PTM_BLANK_HAS_CALL})
    m.push_back(M(to, code, sizeof(OneBlock),
                  {In("letter", AT(OneBlock, byte), K::Letter),
                   Out("answer", AT(OneBlock, value), K::Int32)}));
  m.push_back(M(to, PTM_BLANK_PARSE_NUMBER, sizeof(tPTParseNumberBlock),
                {In("number", AT(tPTParseNumberBlock, number), K::ShortText),
                 Out("part2", AT(tPTParseNumberBlock, part2), K::ShortText),
                 Out("part1", AT(tPTParseNumberBlock, part1), K::ShortText)}));
  for (uint32_t code :
       {PTM_BLANK_UPDATE_VIEW, PTM_BLANK_REFRESH, PTM_BLANK_TIMER, PTM_BLANK_TALK_STARTED,
        PTM_BLANK_TALK_STOPPED, PTM_BLANK_EVENT_25, PTM_BLANK_HIDE, PTM_BLANK_EVENT_2C})
    m.push_back(NoBlock(to, code));
  m.push_back(One(to, PTM_BLANK_EVENT_17, FieldDir::In, "value", K::Int32));
  for (uint32_t code :
       {PTM_BLANK_CALL_ATTACHED, PTM_BLANK_CALL_DETACHED, PTM_BLANK_CALL_TAR_CHANGED,
        PTM_BLANK_CALL_RELEASED, PTM_BLANK_CALL_STATE_CHANGED, PTM_BLANK_EVENT_2D})
    m.push_back(One(to, code, FieldDir::In, "call", K::Handle));
  m.push_back(M(to, PTM_BLANK_CALL_CHANGED, sizeof(Two),
                {In("call", AT(Two, first), K::Handle), In("value", AT(Two, second), K::Int32)}));
  for (uint32_t code : {PTM_BLANK_CALL_ANSWERED, PTM_BLANK_EVENT_42})
    m.push_back(M(to, code, sizeof(OneBlock),
                  {In("call", AT(OneBlock, value), K::Handle),
                   Out("answer", AT(OneBlock, value), K::Int32)}));
  m.push_back(M(to, PTM_BLANK_GET_DIAL_ADDRESSES, sizeof(tPTDialAddressesBlock),
                {In("letter", AT(tPTDialAddressesBlock, letter), K::Letter),
                 Out("list", AT(tPTDialAddressesBlock, list), K::DialList)}));
  m.push_back(One(to, PTM_BLANK_EVENT_26, FieldDir::In, "value", K::Byte));
  m.push_back(M(to, PTM_BLANK_EVENT_27, sizeof(tPTValueAndFlagBlock),
                {In("value", AT(tPTValueAndFlagBlock, value), K::Int32),
                 In("flag", AT(tPTValueAndFlagBlock, flag), K::Byte)}));
  m.push_back(M(
      to, PTM_BLANK_SHOW, sizeof(OneBlock),
      {In("mode", AT(OneBlock, value), K::Int32), Out("window", AT(OneBlock, value), K::Handle)}));
  m.push_back(M(to, PTM_BLANK_GET_HEADER_TEXT, sizeof(tPTHeaderTextBlock),
                {In("index", AT(tPTHeaderTextBlock, index), K::Int32),
                 Out("text", AT(tPTHeaderTextBlock, text), K::ShortText)}));
  m.push_back(M(to, PTM_BLANK_GET_CALL_TEXT, sizeof(tPTCallTextOfPartyBlock),
                {In("kind", AT(tPTCallTextOfPartyBlock, kind), K::Int32),
                 In("letter", AT(tPTCallTextOfPartyBlock, letter), K::Letter),
                 Out("text", AT(tPTCallTextOfPartyBlock, text), K::ShortText)}));
  m.push_back(M(
      to, PTM_BLANK_EVENT_40, sizeof(tPTValueListBlock),
      {In("value", AT(tPTValueListBlock, value), K::Int32),
       In("flag", AT(tPTValueListBlock, flag), K::Byte),
       In("count", AT(tPTValueListBlock, count), K::Int32),
       Tail(FieldDir::In, "values", PT_TAIL(tPTValueListBlock, values), K::Int32Array, "count")}));

  m.push_back(M(to, PTM_FORM_SHOW, sizeof(ValueArea),
                {Out("window", AT(ValueArea, value), K::Handle),
                 In("dataLength", AT(ValueArea, area.length), K::Int32),
                 In("dataOffset", AT(ValueArea, area.offset), K::Int32),
                 Area(FieldDir::In, "data", K::AreaText, "dataLength", "dataOffset")}));
  m.push_back(NoBlock(to, PTM_FORM_HIDE));
  m.push_back(M(to, PTM_FORM_GET_ORIGIN, sizeof(Two),
                {Out("x", AT(Two, first), K::Int32), Out("y", AT(Two, second), K::Int32)}));
  m.push_back(M(to, PTM_CLASS_DESCRIBE_DATA, sizeof(tPTDescribeDataBlock),
                {Out("text", AT(tPTDescribeDataBlock, text), K::ZText),
                 In("dataLength", AT(tPTDescribeDataBlock, data.length), K::Int32),
                 In("dataOffset", AT(tPTDescribeDataBlock, data.offset), K::Int32),
                 Area(FieldDir::In, "data", K::AreaText, "dataLength", "dataOffset")}));
  return m;
}

std::vector<MessageLayout> BuildToHost() {
  using Two = tPTTwoValuesBlock;
  using LengthTail = tPTLengthAndBytesBlock;
  using Key = tPTKeyBlock;
  using Channel = tPTChannelTextBlock;
  using Value = tPTHostValueBlock;
  using Find = tPTFindChannelsBlock;
  using CallText = tPTCallTextBlock;
  using Address = tPTDialAddressBlock;
  using Tariff = tPTTariffDataBlock;
  using Caller = tPTCallerNumberBlock;
  using Id = tPTBlankIdBlock;
  using ErrorText = tPTTariffErrorTextBlock;
  std::vector<MessageLayout> m;
  m.push_back(M(from, HCM_GLOBAL_KEY, sizeof(Key),
                {InOut("key", AT(Key, key), K::UInt16), In("shift", AT(Key, shift), K::Int32),
                 Out("handled", AT(Key, handled), K::Byte)}));
  m.push_back(One(from, HCM_GLOBAL_ACTIVATE_CHECK, FieldDir::Out, "answer", K::Int32));
  m.push_back(One(from, HCM_GLOBAL_GET_SESSION, FieldDir::Out, "session", K::Handle));
  // The module stops the text at its field's end whatever the host wrote.
  m.push_back(
      M(from, HCM_GLOBAL_GET_CHANNEL_TEXT, sizeof(Channel),
        {In("channel", AT(Channel, channel), K::Int32), In("kind", AT(Channel, kind), K::Int32),
         In("room", AT(Channel, room), K::Int32), Out("text", AT(Channel, text), K::ZText)}));
  m.push_back(M(from, HCM_GLOBAL_GET_VALUE, sizeof(Value),
                {In("id", AT(Value, id), K::Int32), In("size", AT(Value, size), K::Int32),
                 Out("value", AT(Value, value), K::Int32)}));
  m.push_back(NoBlock(from, HCM_FORM_SHOWN));
  m.push_back(NoBlock(from, HCM_FORM_HIDDEN));
  for (uint32_t code : {HCM_GLOBAL_OUTPUT_TEMPLATE, HCM_GLOBAL_OUTPUT_TEMPLATE_ID})
    m.push_back(
        M(from, code, sizeof(Two),
          {In("blank", AT(Two, first), K::Handle), In("templateId", AT(Two, second), K::Int32)}));

  m.push_back(NoBlock(from, HCM_SESSION_RELEASE));
  for (uint32_t code : {HCM_SESSION_GET_CALL, HCM_SESSION_GET_SELECTED_CALL})
    m.push_back(One(from, code, FieldDir::Out, "call", K::Handle));
  m.push_back(One(from, HCM_SESSION_TAKE_CALL, FieldDir::In, "call", K::Handle));
  for (uint32_t code : {HCM_SESSION_ENTER, HCM_SESSION_LEAVE, HCM_SESSION_RETURN_TO_QUEUE})
    m.push_back(NoBlock(from, code));
  m.push_back(M(from, HCM_SESSION_ATTACH_CALL, sizeof(tPTLetterCallBlock),
                {In("letter", AT(tPTLetterCallBlock, letter), K::Letter),
                 In("call", AT(tPTLetterCallBlock, call), K::Handle)}));
  // The channel numbers follow the record.
  m.push_back(M(
      from, HCM_SESSION_FIND_CHANNELS, sizeof(Find),
      {In("phone", AT(Find, phone), K::ShortText), In("lookupArg1", AT(Find, lookupArg1), K::Int32),
       In("lookupArg2", AT(Find, lookupArg2), K::Int32),
       InOut("channelCount", AT(Find, channelCount), K::Int32),
       In("channelOffset", AT(Find, channelOffset), K::Int32),
       Out("phoneText", AT(Find, phoneText), K::ZText),
       Tail(FieldDir::Out, "channels", tBlockPlace{sizeof(Find), 0}, K::Int32Array,
            "channelCount")}));

  for (uint32_t code :
       {HCM_CALL_GET_STATE, HCM_CALL_GET_VALUE_0B, HCM_CALL_GET_CHANNEL, HCM_CALL_GET_VALUE_0F,
        HCM_CALL_GET_VALUE_10, HCM_CALL_GET_VALUE_13, HCM_CALL_IS_INCOMING, HCM_CALL_GET_VALUE_23})
    m.push_back(One(from, code, FieldDir::Out, "value", K::Int32));
  for (uint32_t code : {HCM_CALL_GET_LINK_STATE, HCM_CALL_GET_RETURN_FLAG})
    m.push_back(One(from, code, FieldDir::Out, "value", K::Byte));
  m.push_back(One(from, HCM_CALL_GET_LETTER, FieldDir::Out, "letter", K::Letter));
  m.push_back(Time(HCM_CALL_GET_TIME, "time"));
  for (uint32_t code : {HCM_CALL_GET_DIAL_TEXT, HCM_CALL_GET_TEXT_22, HCM_CALL_GET_CALLER_NUMBER})
    m.push_back(
        M(from, code, sizeof(CallText),
          {In("room", AT(CallText, room), K::Int32), Out("text", AT(CallText, text), K::ZText),
           In("reserved", AT(CallText, reserved), K::Int32)}));
  for (uint32_t code :
       {HCM_CALL_SET_VALUE_14, HCM_CALL_SET_FLAG_18, HCM_CALL_SET_VALUE_1C, HCM_CALL_SET_FLAG_1D})
    m.push_back(One(from, code, FieldDir::In, "value", K::Int32));
  for (uint32_t code : {HCM_CALL_GET_DIAL_ADDRESS, HCM_CALL_SET_DIAL_ADDRESS}) {
    const FieldDir dir = code == HCM_CALL_GET_DIAL_ADDRESS ? FieldDir::Out : FieldDir::In;
    m.push_back(M(from, code, sizeof(Address),
                  {F(dir, "empty", AT(Address, empty), K::Byte),
                   F(dir, "record", AT(Address, record), K::CallInfo)}));
  }
  m.push_back(NoBlock(from, HCM_CALL_DISCONNECT));
  m.push_back(NoBlock(from, HCM_CALL_ACTION_1F));
  m.push_back(M(from, HCM_CALL_GET_TARIFF_DATA, sizeof(Tariff),
                {Out("a", AT(Tariff, a), K::Int32), Out("b", AT(Tariff, b), K::Int32),
                 Out("c", AT(Tariff, c), K::Int64), Out("d", AT(Tariff, d), K::Int64)}));
  {
    // The block announces only its fixed fields; its text runs as far as the room in length.
    MessageLayout info =
        M(from, HCM_CALL_GET_INFO_TEXT, sizeof(LengthTail),
          {InOut("length", AT(LengthTail, length), K::Int32),
           Tail(FieldDir::Out, "text", PT_TAIL(LengthTail, bytes), K::Bytes, "length")});
    info.extentField = "length";
    info.extentBase = offsetof(LengthTail, bytes);
    m.push_back(std::move(info));
  }

  m.push_back(One(from, HCM_BLANK_GET_ORDER_NO, FieldDir::Out, "orderNo", K::Int32));
  m.push_back(Time(HCM_BLANK_GET_ORDER_TIME, "orderTime"));
  m.push_back(NoBlock(from, HCM_BLANK_NOTIFY));
  m.push_back(M(from, HCM_BLANK_GET_DATA, sizeof(tPTBlankDataBlock),
                {InOut("dataSize", AT(tPTBlankDataBlock, dataSize), K::Int32),
                 Out("data", AT(tPTBlankDataBlock, data), K::ZText)}));
  m.push_back(M(from, HCM_BLANK_SHOW_MESSAGE, sizeof(tPTShowMessageBlock),
                {In("textSize", AT(tPTShowMessageBlock, textSize), K::Int32),
                 In("text", AT(tPTShowMessageBlock, text), K::ZText),
                 In("reserved", AT(tPTShowMessageBlock, reserved), K::Int32)}));
  m.push_back(M(from, HCM_BLANK_GET_CALL, sizeof(tPTLetterCallBlock),
                {In("letter", AT(tPTLetterCallBlock, letter), K::Letter),
                 InOut("call", AT(tPTLetterCallBlock, call), K::Handle)}));
  m.push_back(One(from, HCM_BLANK_GET_CONN, FieldDir::Out, "conn", K::Handle));
  for (uint32_t code : {HCM_BLANK_ARCHIVE, HCM_BLANK_ANNUL, HCM_BLANK_POSTPONE, HCM_BLANK_EXECUTE})
    m.push_back(NoBlock(from, code));
  m.push_back(One(from, HCM_BLANK_DUPLICATE, FieldDir::Out, "blank", K::Handle));
  m.push_back(One(from, HCM_BLANK_GET_TAR_ERROR, FieldDir::Out, "tarError", K::Int32));
  m.push_back(One(from, HCM_BLANK_GET_INPUT_ZONE, FieldDir::Out, "zone", K::Int32));
  m.push_back(M(from, HCM_BLANK_GET_CALLER_NUMBER, sizeof(Caller),
                {In("room", AT(Caller, room), K::Int32), Out("text", AT(Caller, text), K::ZText),
                 In("reserved", AT(Caller, reserved), K::Int32)}));
  m.push_back(Time(HCM_BLANK_GET_DATETIME, "dateTime"));
  m.push_back(M(from, HCM_BLANK_GET_ID, sizeof(Id),
                {In("size", AT(Id, size), K::Int32), InOut("blankId", AT(Id, blankId), K::Int64),
                 Out("reserved", AT(Id, reserved), K::Int32)}));

  m.push_back(One(from, HCM_CONN_GET_STATE, FieldDir::Out, "state", K::Int32));
  m.push_back(One(from, HCM_CONN_SET_LIMIT_NEAR, FieldDir::In, "near", K::Int32));
  m.push_back(NoBlock(from, HCM_CONN_RELEASE));

  // The record's size makes the block: recSize + 14, the last byte spare.
  m.push_back(M(from, HCM_TARIFF_REQUEST, sizeof(LengthTail),
                {InOut("recSize", AT(LengthTail, length), K::Int32),
                 Tail(FieldDir::InOut, "record", PT_TAIL(LengthTail, bytes), K::TariffRecord)}));
  m.push_back(M(from, HCM_TARIFF_ERROR_TEXT, sizeof(ErrorText),
                {In("dbIndex", AT(ErrorText, dbIndex), K::Int32),
                 In("errorCode", AT(ErrorText, errorCode), K::Int32),
                 Out("text", AT(ErrorText, text), K::ZText),
                 In("reserved", AT(ErrorText, reserved), K::Int32)}));
  return m;
}
#undef AT

struct Catalogue {
  std::vector<MessageLayout> all;
  std::map<std::pair<MessageDirection, uint32_t>, size_t> index;
  Catalogue() {
    all = BuildToModule();
    for (auto& layout : BuildToHost()) all.push_back(std::move(layout));
    for (size_t i = 0; i < all.size(); ++i) index[{all[i].direction, all[i].code}] = i;
  }
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}
}  // namespace

uint32_t FixedWidthOf(FieldKind kind) {
  switch (kind) {
    case K::Int32:
    case K::UInt32:
    case K::Handle:
      return 4;
    case K::Int64:
    case K::Double:
      return 8;
    case K::UInt16:
      return 2;
    case K::Byte:
    case K::Letter:
      return 1;
    case K::CallInfo:
      return sizeof(tCallInfoRecord);
    case K::DialList:
      return sizeof tPTDialAddressesBlock::list;
    default:
      return 0;
  }
}

const FieldLayout* MessageLayout::Field(std::string_view fieldName) const {
  for (const FieldLayout& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const MessageLayout* FindMessage(MessageDirection direction, uint32_t code) {
  const Catalogue& c = TheCatalogue();
  auto it = c.index.find({direction, code});
  return it == c.index.end() ? nullptr : &c.all[it->second];
}

const std::vector<MessageLayout>& AllMessages() { return TheCatalogue().all; }

std::string MessageName(MessageDirection direction, uint32_t code) {
  if (const MessageLayout* layout = FindMessage(direction, code)) return layout->name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%05X", code);
  return text;
}

const char* DirectionName(MessageDirection direction) {
  return direction == MessageDirection::ToModule ? "host->module" : "module->host";
}
