// The block layouts of every message, as the protocol's message tables give them.
#include "protocol/message_catalogue.h"

#include <cstdio>
#include <map>
#include <utility>

#include "boundary/message_codes.h"

namespace {
using K = FieldKind;
constexpr auto to = MessageDirection::ToModule;
constexpr auto from = MessageDirection::ToHost;

// A width of 0 asks for the kind's own width: an Int32 at offset 9 gets 4 and covers bytes 9 to
// 12. Texts have no width of their own, so they must be given one here; left at 0, the field would
// run to the end of the block. The name is kept as a view, so it must outlive the catalogue, as
// the literals below do.
FieldLayout F(FieldDir dir, std::string_view name, uint32_t offset, FieldKind kind,
              uint32_t width) {
  return FieldLayout{name, offset, width ? width : FixedWidthOf(kind), kind, dir};
}
FieldLayout In(std::string_view name, uint32_t offset, FieldKind kind, uint32_t width = 0) {
  return F(FieldDir::In, name, offset, kind, width);
}
FieldLayout Out(std::string_view name, uint32_t offset, FieldKind kind, uint32_t width = 0) {
  return F(FieldDir::Out, name, offset, kind, width);
}
FieldLayout InOut(std::string_view name, uint32_t offset, FieldKind kind, uint32_t width = 0) {
  return F(FieldDir::InOut, name, offset, kind, width);
}
// A field from offset to the end of the block.
FieldLayout Tail(FieldDir dir, std::string_view name, uint32_t offset, FieldKind kind,
                 std::string_view countField = {}, uint32_t countDivisor = 1) {
  // Width 0 marks the field as running to the end. The count field is given by name and has to be
  // spelled as in the same layout. The divisor turns a byte count into elements: 12 bytes of int32
  // values with divisor 4 make 3 elements.
  FieldLayout f{name, offset, 0, kind, dir};
  f.countField = countField;
  f.countDivisor = countDivisor;
  return f;
}
FieldLayout Area(FieldDir dir, std::string_view name, FieldKind kind, std::string_view lengthField,
                 std::string_view offsetField) {
  // Offset and width stay 0 because neither is known here: each block tells them through the two
  // named fields, which must belong to the same layout.
  FieldLayout f{name, 0, 0, kind, dir};
  f.lengthField = lengthField;
  f.offsetField = offsetField;
  return f;
}

// Each direction has its own name table. The fallback keeps the name from being null, which
// MessageName relies on when it makes a std::string of it.
const char* NameOf(MessageDirection direction, uint32_t code) {
  const char* name = direction == to ? HostMessageName(code) : ModuleMessageName(code);
  return name ? name : "?";
}

// The size is stated by hand and not checked against the fields, so a changed offset or width
// means working it out again. Fields are packed without padding, and the sizes count the nine
// bytes before the first field at offset 9.
MessageLayout M(MessageDirection direction, uint32_t code, uint32_t size,
                std::vector<FieldLayout> fields = {}) {
  return MessageLayout{direction, code, NameOf(direction, code), true, size, std::move(fields)};
}
MessageLayout NoBlock(MessageDirection direction, uint32_t code) {
  return MessageLayout{direction, code, NameOf(direction, code), false, 0, {}};
}

// The 146-byte text block of the call messages.
std::vector<FieldLayout> CallTextBlock() {
  // The text takes 129 bytes from 13, so it ends at 142, where the last int32 brings the block to
  // 146.
  return {In("room", 9, K::Int32), Out("text", 13, K::ZText, 129), In("reserved", 142, K::Int32)};
}

std::vector<MessageLayout> BuildToModule() {
  std::vector<MessageLayout> m;
  m.push_back(NoBlock(to, PTM_OBJECT_DESTROY));
  // The fixed part ends at 33 + 4 = 37. The data area adds nothing to this minimum, since
  // dataLength and dataOffset tell where it lies.
  m.push_back(M(to, PTM_OBJECT_CREATE, 37,
                {In("hostHandle", 9, K::Handle), In("sessionHandle", 13, K::Handle),
                 In("blankId", 17, K::Int64), In("dataLength", 25, K::Int32),
                 In("dataOffset", 29, K::Int32), Out("blankHandle", 33, K::Handle),
                 Area(FieldDir::In, "data", K::AreaText, "dataLength", "dataOffset")}));
  // The name ends at 13 + 33 = 46 while valueLength starts at 54; the eight bytes between belong
  // to no field and so are not decoded.
  m.push_back(M(to, PTM_OBJECT_EVAL_FIELD, 66,
                {In("blankHandle", 9, K::Handle), In("fieldName", 13, K::ZText, 33),
                 In("valueLength", 54, K::Int32), In("valueOffset", 58, K::Int32),
                 In("templateId", 62, K::Int32),
                 Area(FieldDir::Out, "value", K::AreaBytes, "valueLength", "valueOffset")}));
  // The count is in bytes, hence the divisor: idBytes of 12 means 3 ids from offset 13. The
  // minimum of 14 leaves only one byte for the tail, so the room for ids comes on top of it.
  m.push_back(M(to, PTM_CLASS_TEMPLATE_IDS, 14,
                {InOut("idBytes", 9, K::Int32),
                 Tail(FieldDir::Out, "ids", 13, K::Int32Array, "idBytes", 4)}));
  m.push_back(M(to, PTM_CLASS_FIELDS_HELP, 21,
                {In("helpIndex", 9, K::Int32), InOut("textLength", 13, K::Int32),
                 In("textOffset", 17, K::Int32),
                 Area(FieldDir::Out, "text", K::AreaText, "textLength", "textOffset")}));
  m.push_back(M(to, PTM_CLASS_PARAM, 13, {Out("value", 9, K::Int32)}));

  m.push_back(M(to, PTM_BLANK_SAVE_DATA, 14,
                {InOut("dataSize", 9, K::Int32), Tail(FieldDir::Out, "data", 13, K::ZText)}));
  for (uint32_t code : {PTM_BLANK_GET_PROPERTY, PTM_BLANK_SET_PROPERTY}) {
    // Both codes share one layout; only the side that fills the value area changes. valueSize goes
    // both ways in either case.
    const FieldDir valueDir = code == PTM_BLANK_GET_PROPERTY ? FieldDir::Out : FieldDir::In;
    m.push_back(M(to, code, 21,
                  {In("propertyId", 9, K::Int32), InOut("valueSize", 13, K::Int32),
                   In("valueOffset", 17, K::Int32),
                   Area(valueDir, "value", K::AreaBytes, "valueSize", "valueOffset")}));
  }
  for (uint32_t code :
       {PTM_BLANK_GET_HOST_FLAG, PTM_BLANK_EVENT_20, PTM_BLANK_CHECK_TALK_LIMIT, PTM_BLANK_EVENT_24,
        PTM_BLANK_CAN_ARCHIVE, PTM_BLANK_CAN_ANNUL, PTM_BLANK_CAN_POSTPONE, PTM_BLANK_ARCHIVE,
        PTM_BLANK_ANNUL, PTM_BLANK_POSTPONE})
    m.push_back(M(to, code, 13, {Out("answer", 9, K::Int32)}));
  for (uint32_t code : {PTM_BLANK_GET_EXTRA_VALUE, PTM_BLANK_GET_EXTRA_VALUE2})
    m.push_back(M(to, code, 13, {Out("value", 9, K::Int32)}));
  // The letter and the answer share offset 9: the one-byte letter is overwritten by the four-byte
  // answer. A receiver must read the letter first, and the directions tell which of the two a
  // block holds at a given moment.
  for (uint32_t code : {PTM_BLANK_CAN_CHANGE_CALL, PTM_BLANK_HAS_CALL})
    m.push_back(M(to, code, 13, {In("letter", 9, K::Letter), Out("answer", 9, K::Int32)}));
  // Three texts of 65 bytes follow each other at 9, 74 and 139 and end at 204. The second part
  // comes before the first in the block.
  m.push_back(M(to, PTM_BLANK_PARSE_NUMBER, 204,
                {In("number", 9, K::ShortText, 65), Out("part2", 74, K::ShortText, 65),
                 Out("part1", 139, K::ShortText, 65)}));
  for (uint32_t code :
       {PTM_BLANK_UPDATE_VIEW, PTM_BLANK_REFRESH, PTM_BLANK_TIMER, PTM_BLANK_TALK_STARTED,
        PTM_BLANK_TALK_STOPPED, PTM_BLANK_EVENT_25, PTM_BLANK_HIDE, PTM_BLANK_EVENT_2C})
    m.push_back(NoBlock(to, code));
  m.push_back(M(to, PTM_BLANK_EVENT_17, 13, {In("value", 9, K::Int32)}));
  for (uint32_t code :
       {PTM_BLANK_CALL_ATTACHED, PTM_BLANK_CALL_DETACHED, PTM_BLANK_CALL_TAR_CHANGED,
        PTM_BLANK_CALL_RELEASED, PTM_BLANK_CALL_STATE_CHANGED, PTM_BLANK_EVENT_2D})
    m.push_back(M(to, code, 13, {In("call", 9, K::Handle)}));
  m.push_back(
      M(to, PTM_BLANK_CALL_CHANGED, 17, {In("call", 9, K::Handle), In("value", 13, K::Int32)}));
  // The answer is written over the call handle at offset 9, so the handle has to be read before
  // answering.
  for (uint32_t code : {PTM_BLANK_CALL_ANSWERED, PTM_BLANK_EVENT_42})
    m.push_back(M(to, code, 13, {In("call", 9, K::Handle), Out("answer", 9, K::Int32)}));
  // The list's 4415 bytes are 11 records of 401 bytes, which make 4411, and 4 for the count. After
  // the one-byte letter it starts at 10 and ends at 4425.
  m.push_back(M(to, PTM_BLANK_GET_DIAL_ADDRESSES, 4425,
                {In("letter", 9, K::Letter), Out("list", 10, K::DialList)}));
  // The field is a single byte, yet the minimum is 13: a block cut to the field's end at 10 would
  // be too short.
  m.push_back(M(to, PTM_BLANK_EVENT_26, 13, {In("value", 9, K::Byte)}));
  m.push_back(M(to, PTM_BLANK_EVENT_27, 14, {In("value", 9, K::Int32), In("flag", 13, K::Byte)}));
  // The window handle replaces the mode at offset 9, so mode is lost once the answer is in.
  m.push_back(M(to, PTM_BLANK_SHOW, 13, {In("mode", 9, K::Int32), Out("window", 9, K::Handle)}));
  m.push_back(M(to, PTM_BLANK_GET_HEADER_TEXT, 114,
                {In("index", 9, K::Int32), Out("text", 13, K::ShortText, 101)}));
  m.push_back(M(
      to, PTM_BLANK_GET_CALL_TEXT, 119,
      {In("kind", 9, K::Int32), In("letter", 13, K::Letter), Out("text", 14, K::ShortText, 101)}));
  // Here the count is in elements, so the divisor stays 1, unlike idBytes above. The minimum of 22
  // has room for one value: 18 + 4.
  m.push_back(M(to, PTM_BLANK_EVENT_40, 22,
                {In("value", 9, K::Int32), In("flag", 13, K::Byte), In("count", 14, K::Int32),
                 Tail(FieldDir::In, "values", 18, K::Int32Array, "count")}));

  m.push_back(M(
      to, PTM_FORM_SHOW, 21,
      {Out("window", 9, K::Handle), In("dataLength", 13, K::Int32), In("dataOffset", 17, K::Int32),
       Area(FieldDir::In, "data", K::AreaText, "dataLength", "dataOffset")}));
  m.push_back(NoBlock(to, PTM_FORM_HIDE));
  m.push_back(M(to, PTM_FORM_GET_ORIGIN, 17, {Out("x", 9, K::Int32), Out("y", 13, K::Int32)}));
  // The text ends at 9 + 1029 = 1038, and the two int32 fields locating the input data bring the
  // block to 1046.
  m.push_back(M(to, PTM_CLASS_DESCRIBE_DATA, 1046,
                {Out("text", 9, K::ZText, 1029), In("dataLength", 1038, K::Int32),
                 In("dataOffset", 1042, K::Int32),
                 Area(FieldDir::In, "data", K::AreaText, "dataLength", "dataOffset")}));
  return m;
}

std::vector<MessageLayout> BuildToHost() {
  std::vector<MessageLayout> m;
  // The key goes both ways, so the receiver can hand back another one. The packed fields put shift
  // at the odd offset 11 and handled at 15, the last byte of 16.
  m.push_back(
      M(from, HCM_GLOBAL_KEY, 16,
        {InOut("key", 9, K::UInt16), In("shift", 11, K::Int32), Out("handled", 15, K::Byte)}));
  m.push_back(M(from, HCM_GLOBAL_ACTIVATE_CHECK, 13, {Out("answer", 9, K::Int32)}));
  m.push_back(M(from, HCM_GLOBAL_GET_SESSION, 13, {Out("session", 9, K::Handle)}));
  // The module stops the text at 32790 whatever the host wrote.
  m.push_back(M(from, HCM_GLOBAL_GET_CHANNEL_TEXT, 32794,
                {In("channel", 9, K::Int32), In("kind", 13, K::Int32), In("room", 17, K::Int32),
                 Out("text", 21, K::ZText, 32769)}));
  m.push_back(M(from, HCM_GLOBAL_GET_VALUE, 21,
                {In("id", 9, K::Int32), In("size", 13, K::Int32), Out("value", 17, K::Int32)}));
  m.push_back(NoBlock(from, HCM_FORM_SHOWN));
  m.push_back(NoBlock(from, HCM_FORM_HIDDEN));
  for (uint32_t code : {HCM_GLOBAL_OUTPUT_TEMPLATE, HCM_GLOBAL_OUTPUT_TEMPLATE_ID})
    m.push_back(M(from, code, 17, {In("blank", 9, K::Handle), In("templateId", 13, K::Int32)}));

  m.push_back(NoBlock(from, HCM_SESSION_RELEASE));
  for (uint32_t code : {HCM_SESSION_GET_CALL, HCM_SESSION_GET_SELECTED_CALL})
    m.push_back(M(from, code, 13, {Out("call", 9, K::Handle)}));
  m.push_back(M(from, HCM_SESSION_TAKE_CALL, 13, {In("call", 9, K::Handle)}));
  for (uint32_t code : {HCM_SESSION_ENTER, HCM_SESSION_LEAVE, HCM_SESSION_RETURN_TO_QUEUE})
    m.push_back(NoBlock(from, code));
  // The handle follows the one-byte letter directly, at 10, so it is not aligned to four bytes.
  m.push_back(M(from, HCM_SESSION_ATTACH_CALL, 14,
                {In("letter", 9, K::Letter), In("call", 10, K::Handle)}));
  // The size of 155 is exactly where the channels start, so it describes a block with no channels.
  // channelCount counts elements: 3 channels take 12 bytes and end at 167.
  m.push_back(M(from, HCM_SESSION_FIND_CHANNELS, 155,
                {In("phone", 9, K::ShortText, 65), In("lookupArg1", 74, K::Int32),
                 In("lookupArg2", 78, K::Int32), InOut("channelCount", 82, K::Int32),
                 In("channelOffset", 86, K::Int32), Out("phoneText", 90, K::ZText, 65),
                 Tail(FieldDir::Out, "channels", 155, K::Int32Array, "channelCount")}));

  for (uint32_t code :
       {HCM_CALL_GET_STATE, HCM_CALL_GET_VALUE_0B, HCM_CALL_GET_CHANNEL, HCM_CALL_GET_VALUE_0F,
        HCM_CALL_GET_VALUE_10, HCM_CALL_GET_VALUE_13, HCM_CALL_IS_INCOMING, HCM_CALL_GET_VALUE_23})
    m.push_back(M(from, code, 13, {Out("value", 9, K::Int32)}));
  for (uint32_t code : {HCM_CALL_GET_LINK_STATE, HCM_CALL_GET_RETURN_FLAG})
    m.push_back(M(from, code, 13, {Out("value", 9, K::Byte)}));
  m.push_back(M(from, HCM_CALL_GET_LETTER, 13, {Out("letter", 9, K::Letter)}));
  m.push_back(M(from, HCM_CALL_GET_TIME, 17, {Out("time", 9, K::Double)}));
  for (uint32_t code : {HCM_CALL_GET_DIAL_TEXT, HCM_CALL_GET_TEXT_22, HCM_CALL_GET_CALLER_NUMBER})
    m.push_back(M(from, code, 146, CallTextBlock()));
  for (uint32_t code :
       {HCM_CALL_SET_VALUE_14, HCM_CALL_SET_FLAG_18, HCM_CALL_SET_VALUE_1C, HCM_CALL_SET_FLAG_1D})
    m.push_back(M(from, code, 13, {In("value", 9, K::Int32)}));
  // This and the next layout are mirror images: the same flag byte and 401-byte record, answered
  // by the host in one and sent by the module in the other. 10 + 401 makes 411.
  m.push_back(M(from, HCM_CALL_GET_DIAL_ADDRESS, 411,
                {Out("empty", 9, K::Byte), Out("record", 10, K::CallInfo)}));
  m.push_back(M(from, HCM_CALL_SET_DIAL_ADDRESS, 411,
                {In("empty", 9, K::Byte), In("record", 10, K::CallInfo)}));
  m.push_back(NoBlock(from, HCM_CALL_DISCONNECT));
  m.push_back(NoBlock(from, HCM_CALL_ACTION_1F));
  // Two 4-byte and two 8-byte values from offset 9 end at 33; the 8-byte ones start at 17 and 25,
  // unaligned.
  m.push_back(M(from, HCM_CALL_GET_TARIFF_DATA, 33,
                {Out("a", 9, K::Int32), Out("b", 13, K::Int32), Out("c", 17, K::Int64),
                 Out("d", 25, K::Int64)}));
  {
    // The block announces 14 bytes; its text area is as long as the room at offset 9.
    MessageLayout info =
        M(from, HCM_CALL_GET_INFO_TEXT, 14,
          {InOut("length", 9, K::Int32), Tail(FieldDir::Out, "text", 13, K::Bytes, "length")});
    // With a length of 200 the block really takes 13 + 200 = 213 bytes, although its announced
    // size is 14. Code that trusted blockSize alone would cut the text to one byte.
    info.extentField = "length";
    info.extentBase = 13;
    m.push_back(std::move(info));
  }

  m.push_back(M(from, HCM_BLANK_GET_ORDER_NO, 13, {Out("orderNo", 9, K::Int32)}));
  m.push_back(M(from, HCM_BLANK_GET_ORDER_TIME, 17, {Out("orderTime", 9, K::Double)}));
  m.push_back(NoBlock(from, HCM_BLANK_NOTIFY));
  // The text area ends at 13 + 8192 = 8205, so the last byte of the 8206 belongs to no field.
  m.push_back(M(from, HCM_BLANK_GET_DATA, 8206,
                {InOut("dataSize", 9, K::Int32), Out("data", 13, K::ZText, 8192)}));
  // textSize comes before a fixed area of 257 bytes, which ends at 270 whatever the size says; the
  // last int32 makes 274.
  m.push_back(M(
      from, HCM_BLANK_SHOW_MESSAGE, 274,
      {In("textSize", 9, K::Int32), In("text", 13, K::ZText, 257), In("reserved", 270, K::Int32)}));
  m.push_back(
      M(from, HCM_BLANK_GET_CALL, 14, {In("letter", 9, K::Letter), InOut("call", 10, K::Handle)}));
  m.push_back(M(from, HCM_BLANK_GET_CONN, 13, {Out("conn", 9, K::Handle)}));
  for (uint32_t code : {HCM_BLANK_ARCHIVE, HCM_BLANK_ANNUL, HCM_BLANK_POSTPONE, HCM_BLANK_EXECUTE})
    m.push_back(NoBlock(from, code));
  m.push_back(M(from, HCM_BLANK_DUPLICATE, 13, {Out("blank", 9, K::Handle)}));
  m.push_back(M(from, HCM_BLANK_GET_TAR_ERROR, 13, {Out("tarError", 9, K::Int32)}));
  m.push_back(M(from, HCM_BLANK_GET_INPUT_ZONE, 13, {Out("zone", 9, K::Int32)}));
  m.push_back(
      M(from, HCM_BLANK_GET_CALLER_NUMBER, 82,
        {In("room", 9, K::Int32), Out("text", 13, K::ZText, 65), In("reserved", 78, K::Int32)}));
  m.push_back(M(from, HCM_BLANK_GET_DATETIME, 17, {Out("dateTime", 9, K::Double)}));
  // blankId goes both ways, so its value as sent and as answered can differ. Its 8 bytes from 13
  // end at 21.
  m.push_back(
      M(from, HCM_BLANK_GET_ID, 25,
        {In("size", 9, K::Int32), InOut("blankId", 13, K::Int64), Out("reserved", 21, K::Int32)}));

  m.push_back(M(from, HCM_CONN_GET_STATE, 13, {Out("state", 9, K::Int32)}));
  m.push_back(M(from, HCM_CONN_SET_LIMIT_NEAR, 13, {In("near", 9, K::Int32)}));
  m.push_back(NoBlock(from, HCM_CONN_RELEASE));

  // The record's size makes the block: recSize + 14, the last byte spare.
  m.push_back(
      M(from, HCM_TARIFF_REQUEST, 14,
        {InOut("recSize", 9, K::Int32), Tail(FieldDir::InOut, "record", 13, K::TariffRecord)}));
  // The text area runs from 17 to 1042, and the int32 after it completes the 1046 bytes.
  m.push_back(M(from, HCM_TARIFF_ERROR_TEXT, 1046,
                {In("dbIndex", 9, K::Int32), In("errorCode", 13, K::Int32),
                 Out("text", 17, K::ZText, 1025), In("reserved", 1042, K::Int32)}));
  return m;
}

// The index holds positions in the vector rather than pointers. Its key includes the direction, so
// one number may serve a message each way.
struct Catalogue {
  std::vector<MessageLayout> all;
  std::map<std::pair<MessageDirection, uint32_t>, size_t> index;
  Catalogue() {
    all = BuildToModule();
    for (auto& layout : BuildToHost()) all.push_back(std::move(layout));
    // This runs after both lists are joined, so the positions are final. If a direction and code
    // were listed twice, the later layout would be the one found, though both would stay in the
    // full list.
    for (size_t i = 0; i < all.size(); ++i) index[{all[i].direction, all[i].code}] = i;
  }
};

const Catalogue& TheCatalogue() {
  // Built at the first call and once only, even when threads race for it. It is never changed
  // afterwards, so the layout pointers and names handed out last until the program ends.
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
      return 401;
    case K::DialList:
      return 4415;
    // Texts, raw bytes, arrays, areas and the tariff record have no width of their own. A new
    // fixed-size kind needs a case above, or F would give it width 0, which reads as running to
    // the end of the block.
    default:
      return 0;
  }
}

const FieldLayout* MessageLayout::Field(std::string_view fieldName) const {
  // The first field of that name is returned, so names must be unique within a layout; the pointer
  // lives as long as the layout does.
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
  // Pads to at least five digits, so 0x2A becomes 0x0002A. The longest result, 0x and eight digits
  // with the closing zero, takes 11 of the 16 characters.
  std::snprintf(text, sizeof text, "0x%05X", code);
  return text;
}

const char* DirectionName(MessageDirection direction) {
  return direction == MessageDirection::ToModule ? "host->module" : "module->host";
}
