// Object and class messages through the test module's entry points, driven by pthost:
// creating blanks from nothing and from stored data, destroying them, template fields,
// and the class's template ids, field help, parameter and data description.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/message_codes.h"
#include "protocol/result_codes.h"
#include "exchange/pt_host.h"
#include "support/text.h"

namespace {
// Drives the test module with hand-built blocks: a test fills the input fields of a BlockBuilder,
// sends it, then reads the answer from the same block, while result and errOut come back in the
// Reply. Creation is sent to object 0 and answers a handle; later messages go either to that
// handle or, for field evaluation, to 0 with the handle as an input field. The fixture first
// initialises the module and registers the session and the blank record that creation refers to.
// Tests change that record to steer what the module reads, and look at its shownMessages to see
// how a blank was opened.
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;

class ObjectMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Initialize().result, 1);
    host.Model().AddSession(kSession);
    record = &host.Model().AddBlank(kRecord);
  }

  // PTM_OBJECT_CREATE for kRecord; the blank's handle, 0 when refused.
  tPTHandle Create(int64_t blankId, const std::string& data, PtHost::Reply* reply = nullptr) {
    // Input and output share this block, so the new handle can be read from it after Send. Empty
    // data puts in no data area at all, which is how a test asks for a blank with nothing stored.
    BlockBuilder block = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
    block.SetInt("hostHandle", kRecord);
    block.SetInt("sessionHandle", kSession);
    block.SetInt("blankId", blankId);
    if (!data.empty()) block.PutArea("data", data);
    const PtHost::Reply r = host.Send(0, PTM_OBJECT_CREATE, block);
    if (reply) *reply = r;
    return tPTHandle(block.Int("blankHandle"));
  }

  PtHost host{PT_TEST_MODULE};
  // Points into the host's model, which owns the record; it is null until SetUp has run.
  ExchangeModel::BlankRecord* record = nullptr;
};
}  // namespace

TEST_F(ObjectMessagesTest, CreateRefusesIdMinusOneAndOpensEmptyOrStoredBlanks) {
  PtHost::Reply reply;
  EXPECT_EQ(Create(-1, "", &reply), 0u);
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_CREATE_FAILED);
  EXPECT_TRUE(record->shownMessages.empty());  // nothing was opened

  const tPTHandle empty = Create(5, "", &reply);
  EXPECT_TRUE(reply.result);
  EXPECT_NE(empty, 0u);
  EXPECT_EQ(record->shownMessages.back(), "opened empty");

  const std::string stored = "1=4411\r\n99.-1=5\r\n14=600\r\n";
  const tPTHandle loaded = Create(6, stored, &reply);
  EXPECT_TRUE(reply.result);
  // The first blank is still open here, so the two handles have to differ.
  EXPECT_NE(loaded, empty);
  EXPECT_EQ(record->shownMessages.back(), "opened from data");

  // The stored blank saves what it loaded (its order number now comes from the host).
  record->orderNo = 4411;
  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 1000);
  // dataSize goes in as the room for the text, 1000 bytes, and comes back as the size of what was
  // saved; the text is cut to that size before the searches.
  save.SetInt("dataSize", 1000);
  ASSERT_TRUE(host.Send(loaded, PTM_BLANK_SAVE_DATA, save).result);
  const std::string saved = save.Text("data").substr(0, size_t(save.Int("dataSize")));
  EXPECT_NE(saved.find("1=4411\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("99.-1=5\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("14=600\r\n"), std::string::npos) << saved;
}

TEST_F(ObjectMessagesTest, AStoredHistoryThatCannotBeReadFailsTheCreation) {
  PtHost::Reply reply;
  // Id 5 creates a blank when nothing is stored, and H.Count=2 agrees with the two entries H.0 and
  // H.1. What fails the creation is therefore the text of an entry, not the id or the count.
  EXPECT_EQ(Create(5, "1=3\r\nH.Count=2\r\nH.0=H2005131014\r\nH.1=I0000x\r\n", &reply), 0u);
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_CREATE_FAILED);
  EXPECT_TRUE(record->shownMessages.empty());
}

TEST_F(ObjectMessagesTest, CreateRefusesADataAreaOutsideTheBlock) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
  block.SetInt("hostHandle", kRecord);
  block.SetInt("blankId", 5);
  // Length and offset are set by hand because no such area exists. The offset 30 is itself inside
  // the 37 bytes, but 30 + 100 = 130 is not, so a check of the offset alone would let this
  // through.
  block.SetInt("dataLength", 100);
  block.SetInt("dataOffset", 30);  // lies across the end of the 37-byte block
  const PtHost::Reply reply = host.Send(0, PTM_OBJECT_CREATE, block);
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_BLOCK_TOO_SMALL);
  EXPECT_EQ(block.Int("blankHandle"), 0);
}

TEST_F(ObjectMessagesTest, DestroyFreesBlanksAndAnswersThroughErrOutOnly) {
  const tPTHandle blank = Create(5, "");
  PtHost::Reply reply = host.Send(blank, PTM_OBJECT_DESTROY, nullptr);
  EXPECT_TRUE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_OK);
  // A repeated destroy answers false with PTE_OK, so only result tells it from the first one.
  // Other messages to the dead handle, as below, do set PTE_NO_OBJECT.
  reply = host.Send(blank, PTM_OBJECT_DESTROY, nullptr);  // gone already
  EXPECT_FALSE(reply.result);
  EXPECT_EQ(reply.errOut, PTE_OK);
  BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_CAN_ARCHIVE);
  EXPECT_EQ(host.Send(blank, PTM_BLANK_CAN_ARCHIVE, block).errOut, PTE_NO_OBJECT);
}

TEST_F(ObjectMessagesTest, EvalFieldWritesTheTypedValueOrLeavesTheRecordAlone) {
  const tPTHandle blank = Create(5, "");
  record->orderNo = 4411;
  // Evaluates a field into an area made of a type byte, a 16-bit room and that many value bytes,
  // and returns the whole area. The type starts as 0x7F and the value bytes as 0xEE, so whatever
  // the module leaves alone can be recognised. The room sits at the odd offset 1, hence the
  // memcpy.
  auto eval = [&](const char* field, uint16_t room, PtHost::Reply* reply = nullptr) {
    BlockBuilder block = BlockBuilder::ToModule(PTM_OBJECT_EVAL_FIELD);
    block.SetInt("blankHandle", blank);
    block.SetText("fieldName", field);
    std::string area(3 + room, '\xEE');
    area[0] = 0x7F;
    std::memcpy(&area[1], &room, 2);
    block.PutArea("value", area);
    const PtHost::Reply r = host.Send(0, PTM_OBJECT_EVAL_FIELD, block);
    if (reply) *reply = r;
    const auto bytes = block.Bytes("value");
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  PtHost::Reply reply;
  std::string value = eval("norder", 8, &reply);
  EXPECT_TRUE(reply.result);
  // 4411 is 0x113B, stored low byte first as 3B 11 00 00. The length field drops from the offered
  // 8 to the 4 bytes used, and the lower-case name finds the field too. The explicit size 7 keeps
  // the zero bytes in the expected string.
  EXPECT_EQ(value.substr(0, 7), std::string("\x02\x04\x00\x3B\x11\x00\x00", 7));  // 4411
  value = eval("PAYMTYPE", 4);
  // Four Windows-1251 letters take four bytes, which fill the room of 4 exactly after the 3-byte
  // header.
  EXPECT_EQ(value.substr(0, 7), std::string("\x01\x04\x00", 3) + "Тест");  // cut to the room
  value = eval("NOSUCHFIELD", 4, &reply);
  // An unknown field still counts as success, so a caller learns of it only from the type byte it
  // set beforehand.
  EXPECT_TRUE(reply.result);
  EXPECT_EQ(value, std::string("\x7F\x04\x00\xEE\xEE\xEE\xEE", 7));
  value = eval("HISTORY", 4);
  EXPECT_EQ(value[0], '\x7F');  // no typed value for the history

  BlockBuilder unknown = BlockBuilder::ToModule(PTM_OBJECT_EVAL_FIELD);
  unknown.SetInt("blankHandle", kSession);
  EXPECT_EQ(host.Send(0, PTM_OBJECT_EVAL_FIELD, unknown).errOut, PTE_NO_OBJECT);
  BlockBuilder noArea = BlockBuilder::ToModule(PTM_OBJECT_EVAL_FIELD);
  noArea.SetInt("blankHandle", blank);
  EXPECT_EQ(host.Send(0, PTM_OBJECT_EVAL_FIELD, noArea).errOut, PTE_BLOCK_TOO_SMALL);
}

TEST_F(ObjectMessagesTest, ClassMessages) {
  BlockBuilder ids = BlockBuilder::ToModule(PTM_CLASS_TEMPLATE_IDS, 4);
  // idBytes goes in as the room offered and comes back as the bytes the ids take: one 32-bit id, 4
  // bytes.
  ids.SetInt("idBytes", 4);
  EXPECT_TRUE(host.Send(0, PTM_CLASS_TEMPLATE_IDS, ids).result);
  EXPECT_EQ(ids.Int("idBytes"), 4);
  EXPECT_EQ(ids.At("ids", 0), 10900);
  BlockBuilder noRoom = BlockBuilder::ToModule(PTM_CLASS_TEMPLATE_IDS, 0);
  const PtHost::Reply refused = host.Send(0, PTM_CLASS_TEMPLATE_IDS, noRoom);
  // Even a refusal fills in idBytes, so a caller can ask with no room first and then again with
  // the size answered.
  EXPECT_FALSE(refused.result);
  EXPECT_EQ(refused.errOut, PTE_ERROR);
  EXPECT_EQ(noRoom.Int("idBytes"), 4);  // the room the class needs

  BlockBuilder help = BlockBuilder::ToModule(PTM_CLASS_FIELDS_HELP);
  help.PutArea("text", std::string(11, 'x'));
  // textLength leaves out the closing zero: 10 characters in an area of 11 bytes. The x filling
  // proves that the module wrote the padding spaces and the zero itself.
  help.SetInt("textLength", 10);
  EXPECT_TRUE(host.Send(0, PTM_CLASS_FIELDS_HELP, help).result);
  EXPECT_EQ(help.Int("textLength"), 10);
  const auto text = help.Bytes("text");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), 11),
            std::string("%NORDER   \0", 11));

  BlockBuilder param = BlockBuilder::ToModule(PTM_CLASS_PARAM);
  EXPECT_TRUE(host.Send(0, PTM_CLASS_PARAM, param).result);
  EXPECT_EQ(param.Int("value"), -1);

  BlockBuilder describe = BlockBuilder::ToModule(PTM_CLASS_DESCRIBE_DATA);
  describe.PutArea("data", "1=2\r\n");
  EXPECT_TRUE(host.Send(0, PTM_CLASS_DESCRIBE_DATA, describe).result);
  // The stored text 1=2 with its CR and LF is 5 bytes, the number shown. Both sides are converted
  // to UTF-8 so that a failure prints readably.
  EXPECT_EQ(Cp1251ToUtf8(describe.Text("text")), Cp1251ToUtf8("данные:5"));
  BlockBuilder noData = BlockBuilder::ToModule(PTM_CLASS_DESCRIBE_DATA);
  EXPECT_TRUE(host.Send(0, PTM_CLASS_DESCRIBE_DATA, noData).result);
  EXPECT_EQ(Cp1251ToUtf8(noData.Text("text")), Cp1251ToUtf8("нет данных"));
}
