// What the blank asks of the host and of its window: answers and fallbacks, the blocks
// it sends, history entries of calls, and its state operations.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "blank/blank_registration.h"
#include "blank/form_messages.h"
#include "blank/object_messages.h"
#include "blank/rmt_blank.h"
#include "messages/block_builder.h"
#include "protocol/message_codes.h"
#include "protocol/result_codes.h"
#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "fake_window.h"
#include "module_state.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"
#include "exchange/pt_host.h"
#include "support/clock.h"
#include "support/text.h"
#include "test_blank.h"

namespace {
// Record, session, call and connection have different handles, so the tests can tell which object
// a message was sent to.
constexpr tPTHandle kRecord = 500, kSession = 600, kCallA = 700, kConn = 800;

class BlankHostTest : public ::testing::Test {
 protected:
  // The operator must be in the model before the blank is built, because the constructor asks the
  // host for it. That question is then dropped from the trace, so each test sees only its own
  // messages.
  void SetUp() override {
    host.Model().hostValues[HV_OPERATOR] = 12;
    host.Model().AddSession(kSession);
    host.Model().AddBlank(kRecord);
    blank = std::make_unique<TestBlank>(blankClass, kRecord, kSession, 9);
    host.GetTrace().Clear();  // the first operator was asked for at construction
  }
  // Registration outlives the fixture. A window that a test put there is a local of that test, so
  // its address must not stay for the next one.
  void TearDown() override {
    blank.reset();
    Registration.Form = nullptr;
  }
  // The names of the messages sent to the host, in order.
  std::vector<std::string> Sent() {
    std::vector<std::string> names;
    for (const TraceEntry& e : host.GetTrace().Entries()) names.emplace_back(e.Name());
    return names;
  }
  // Answers a question of the blank with one field.
  void AnswerInt(uint32_t code, const char* field, int64_t value) {
    // The lambda copies the field pointer and the value, because the host calls it long after
    // AnswerInt has returned. The field name must therefore live on, as a string literal does.
    host.Script(code, [=](tPTHandle, BlockView& b) {
      b.SetInt(field, value);
      return true;
    });
  }

  // The clock is the first member, so it is in place before anything that reads the time and goes
  // last. Now() stays at 14:05:09 until a test moves it.
  ScopedClock clock{EncodeDateTime(2006, 3, 7, 14, 5, 9, 0)};
  PtHost host;
  TestBlankClass blankClass;
  std::unique_ptr<TestBlank> blank;
  ModuleState moduleState{PtHost::Callback()};
};
}  // namespace

TEST_F(BlankHostTest, QuestionsFallBackWhenTheHostDoesNotAnswer) {
  host.RefuseAll(true);
  blank->LoadFromText("1=4411\r\n2=20050810143005\r\n");
  // The text just loaded says 4411, yet the answer is -1: for a blank with a host record the
  // loaded number does not serve as the fallback.
  EXPECT_EQ(blank->GetOrderNo(), -1);  // a blank with a host record asks the host
  EXPECT_EQ(blank->GetOrderTime(), Now());
  host.RefuseAll(false);
  host.RefuseAll(true);
  std::string text;
  blank->SaveToText(text);
  // The loaded time of 10 August 2005 is not what gets saved. The stamp is that of the stopped
  // clock, the fallback for the order time.
  EXPECT_NE(text.find("2=20060307140509"), std::string::npos);  // stored what it answered
  EXPECT_EQ(blank->GetHostDateTime(), Now());
  EXPECT_EQ(blank->GetTarErrorCode(), 0);
  EXPECT_EQ(blank->GetHostInputZone(), -1);
  blank->GetCallerNumber(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(blank->GetCall('A'), nullptr);
  EXPECT_EQ(blank->GetConnection(), nullptr);
  EXPECT_FALSE(blank->LoadFromHost());
  // SetUp gave the host operator 12, so the -1 shows that the refusal reaches this question too
  // and that no earlier answer is used.
  EXPECT_EQ(blank->GetCurOper(), -1);
}

TEST_F(BlankHostTest, QuestionsReadTheHostsAnswers) {
  AnswerInt(HCM_BLANK_GET_ORDER_NO, "orderNo", 4411);
  // The script answers only for the blank's own record. A question sent with another handle would
  // count as refused, and the check for 1234.5 would fail.
  host.Script(HCM_BLANK_GET_ORDER_TIME, [](tPTHandle handle, BlockView& b) {
    b.SetDouble("orderTime", 1234.5);
    return handle == kRecord;
  });
  AnswerInt(HCM_BLANK_GET_INPUT_ZONE, "zone", 3);
  host.Script(HCM_BLANK_GET_CALLER_NUMBER, [](tPTHandle, BlockView& b) {
    // A host that fills the whole area without a zero: the module stops at 65.
    std::memset(b.Data() + 13, '7', 69);
    return true;
  });
  EXPECT_EQ(blank->GetOrderNo(), 4411);
  EXPECT_EQ(blank->GetOrderTime(), 1234.5);
  EXPECT_EQ(blank->GetHostInputZone(), 3);
  std::string number;
  blank->GetCallerNumber(number);
  EXPECT_EQ(number, std::string(65, '7'));
  // No script is set for this one; the 12 comes from the value that SetUp put into the model.
  EXPECT_EQ(blank->GetCurOper(), 12);
}

TEST_F(BlankHostTest, BlankIdAsksTheHostOnceItsOwnIsGone) {
  AnswerInt(HCM_BLANK_GET_ID, "blankId", 0x300000010LL);
  // The blank was built with id 9, and as long as it has that id it answers by itself and sends
  // nothing.
  EXPECT_EQ(blank->GetBlankId(), 9);
  EXPECT_TRUE(Sent().empty());
  blank->SetBlankId(-1);
  EXPECT_EQ(blank->GetBlankId(), 0x300000010LL);
  // The base index is the part of the id above its low 32 bits: 0x300000010 has 3 there.
  EXPECT_EQ(blank->GetBaseIndex(), 3);
  const TraceEntry* sent = host.GetTrace().Last("HCM_BLANK_GET_ID");
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->Sent("size"), "8");
  // The question goes out with the blank's current id in the field that the host then fills, here
  // the -1 set above.
  EXPECT_EQ(sent->Sent("blankId"), "-1");
}

TEST_F(BlankHostTest, ShowMessageSendsTheTextCutTo256) {
  blank->ShowMessage("");
  EXPECT_TRUE(Sent().empty());
  struct Case {
    std::string text;
    std::string sentSize;
    size_t sentLength;
  } cases[] = {{"Не указан вызов для привязки!", "30", 29},
               {std::string(256, 'x'), "257", 256},
               {std::string(300, 'y'), "256", 256}};
  // The size counts the closing zero while the text is within the limit: 29 letters go out as 30
  // and 256 as 257. A text of 300 is cut, and its size is 256, with no zero counted.
  for (const Case& c : cases) {
    blank->ShowMessage(c.text);
    const TraceEntry* sent = host.GetTrace().Last("HCM_BLANK_SHOW_MESSAGE");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->handle, kRecord);
    EXPECT_EQ(sent->Sent("textSize"), c.sentSize);
    const auto& shown = host.Model().FindBlank(kRecord)->shownMessages;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.text.substr(0, c.sentLength));
  }
}

TEST_F(BlankHostTest, OutputTemplateIsBracketedBySessionEnterAndLeave) {
  blank->SetModuleHandle(0x0B000007);
  blank->OutputTemplate();
  blank->OutputTemplateById(2301);
  // Each output has its own enter and leave. One pair around both outputs would not match this
  // list.
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{"HCM_SESSION_ENTER", "HCM_GLOBAL_OUTPUT_TEMPLATE",
                                      "HCM_SESSION_LEAVE", "HCM_SESSION_ENTER",
                                      "HCM_GLOBAL_OUTPUT_TEMPLATE_ID", "HCM_SESSION_LEAVE"}));
  const TraceEntry* first = host.GetTrace().Last("HCM_GLOBAL_OUTPUT_TEMPLATE");
  EXPECT_EQ(first->handle, kRecord);
  EXPECT_EQ(first->Sent("templateId"), "10900");
  // The message is addressed with the host's record handle, while the block carries the module's
  // handle for the same blank. The trace writes it in hex without the leading zero.
  EXPECT_EQ(first->Sent("blank"), "0xB000007");
  EXPECT_EQ(host.GetTrace().Last("HCM_GLOBAL_OUTPUT_TEMPLATE_ID")->Sent("templateId"), "2301");
}

TEST_F(BlankHostTest, CallsAttachedAndDetachedGoToTheHistory) {
  auto& call = host.Model().AddCall(kCallA);
  call.channel = 12;
  call.callerNumber = "4951234567";
  blank->RecordCallAttached(CallProxy(kCallA));
  // The length is given so that the string really holds the zero and what follows it; "ab" alone
  // must reach the history.
  call.infoText = std::string("ab\0cd", 5);  // cut at its first zero
  blank->RecordCallAttached(CallProxy(kCallA));
  blank->RecordCallDetached(CallProxy(kCallA));
  std::vector<std::string> texts;
  TDateTime t;
  std::string text;
  for (int i = 0; i < blank->History().Count(); ++i) {
    blank->History().Get(i, t, text);
    EXPECT_EQ(t, EncodeDateTime(2006, 3, 7, 14, 5, 9, 0));
    texts.push_back(Cp1251ToUtf8(text));
  }
  // The clock stands still, so all three entries share one second and are sorted by text. The
  // detachment comes first although it was recorded last, and the attachment with information
  // comes before the one without.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       Cp1251ToUtf8("Отсоединен вызов [Канал=12,АОН=4951234567]"),
                       Cp1251ToUtf8("Присоединен вызов [Канал=12,АОН=4951234567,Инф.=ab]"),
                       Cp1251ToUtf8("Присоединен вызов [Канал=12,АОН=4951234567]")}));
}

// The three questions are recorded in the trace as they are sent, so another order of evaluation
// in the module would show here even with the same history text.
TEST_F(BlankHostTest, AnAttachAsksInformationChannelAndNumberInThatOrder) {
  host.Model().AddCall(kCallA);
  host.GetTrace().Clear();
  blank->RecordCallAttached(CallProxy(kCallA));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"HCM_CALL_GET_INFO_TEXT", "HCM_CALL_GET_CHANNEL",
                                              "HCM_CALL_GET_CALLER_NUMBER"}));
}

TEST_F(BlankHostTest, LineBreaksInTheHostsCallTextsCannotSplitOrForgeStoredLines) {
  auto& call = host.Model().AddCall(kCallA);
  call.channel = 3;
  // Written out as it is, this number would end its stored line and start a second one, H.1, which
  // a load would take for an entry.
  call.callerNumber = "495\r\nH.1=I20000101000000|forged";
  call.infoText = "a\rb\nc\td";
  blank->RecordCallAttached(CallProxy(kCallA));
  std::string saved;
  blank->SaveToText(saved);
  TestBlank loaded(blankClass, kRecord, kSession, 9);
  loaded.LoadFromText(saved);
  // A single entry after the load shows that nothing was split off. In its text each CR, LF and
  // tab has become one blank, so the CR LF pair leaves two.
  ASSERT_EQ(loaded.History().Count(), 1);
  TDateTime t;
  std::string text;
  loaded.History().Get(0, t, text);
  EXPECT_EQ(text, "Присоединен вызов [Канал=3,АОН=495  H.1=I20000101000000|forged,Инф.=a b c d]");
  std::string again;
  loaded.SaveToText(again);
  EXPECT_EQ(again, saved);
}

TEST_F(BlankHostTest, StateOperationsRecordTheOperatorAndTellTheHost) {
  EXPECT_TRUE(blank->Archive(false));
  EXPECT_EQ(blank->GetLastOper(), 12);
  EXPECT_EQ(blank->GetCloseTime(), Now());
  // The clock and the operator both change, so the next checks can tell a value recorded by
  // Postpone from one left by Archive.
  clock.AdvanceSeconds(60);
  host.Model().hostValues[HV_OPERATOR] = 14;
  host.Script(HCM_BLANK_POSTPONE, [](tPTHandle, BlockView&) { return false; });
  EXPECT_FALSE(blank->Postpone());  // the host's answer is the result
  // The new operator is recorded although the host refused: the operator is asked for and stored
  // without waiting for the host's answer.
  EXPECT_EQ(blank->GetLastOper(), 14);
  // Now() is already 14:06:09, so the old time shows that Postpone leaves the closing time of
  // Archive alone.
  EXPECT_EQ(blank->GetCloseTime(), EncodeDateTime(2006, 3, 7, 14, 5, 9, 0));  // kept
  EXPECT_TRUE(blank->Annul(false));
  EXPECT_TRUE(blank->Execute());
  // Archive, Postpone and Annul each ask for the operator before they tell the host. Execute sends
  // its message alone.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"HCM_GLOBAL_GET_VALUE", "HCM_BLANK_ARCHIVE",
                                              "HCM_GLOBAL_GET_VALUE", "HCM_BLANK_POSTPONE",
                                              "HCM_GLOBAL_GET_VALUE", "HCM_BLANK_ANNUL",
                                              "HCM_BLANK_EXECUTE"}));
}

TEST_F(BlankHostTest, AttachingNeedsAFreePartyAndDuplicatingNoConnection) {
  EXPECT_TRUE(blank->CanAttachCall('A'));
  // No call is attached yet, so C is refused because of the letter itself and not because the
  // party is taken.
  EXPECT_FALSE(blank->CanAttachCall('C'));
  host.Model().AddCall(kCallA);
  // The host answers for both letters, with call 700 for A and 0 for B. An answer of 0 means that
  // the party is free, which is why B can still be attached.
  host.Script(HCM_BLANK_GET_CALL, [](tPTHandle, BlockView& b) {
    b.SetInt("call", b.Int("letter") == 'A' ? kCallA : 0);
    return true;
  });
  EXPECT_FALSE(blank->CanAttachCall('A'));
  EXPECT_TRUE(blank->CanAttachCall('B'));
  EXPECT_TRUE(blank->HasCall('A'));
  EXPECT_TRUE(blank->CanDuplicate());
  // The connection is only named in the answer and never added to the host's model, and that is
  // enough to refuse the duplicate.
  AnswerInt(HCM_BLANK_GET_CONN, "conn", kConn);
  EXPECT_FALSE(blank->CanDuplicate());
}

TEST_F(BlankHostTest, DuplicateFindsTheBlankTheHostAnswers) {
  auto* other = new TestBlank(blankClass, 501, kSession, 10);
  // The new blank has to be in the module's table under this token, because the host answers with
  // a handle and Duplicate finds the blank by it.
  const tPTHandle token = ObjectManager->IssueBlankHandle();
  ObjectManager->AddEntry(okBlank, token, other);
  AnswerInt(HCM_BLANK_DUPLICATE, "blank", token);
  EXPECT_EQ(blank->Duplicate(), other);
  AnswerInt(HCM_BLANK_DUPLICATE, "blank", kSession);  // a handle that is no blank
  EXPECT_EQ(blank->Duplicate(), nullptr);
}

TEST_F(BlankHostTest, CheckTalkLimitTellsTheConnection) {
  AnswerInt(HCM_BLANK_GET_CONN, "conn", kConn);
  // The connection is added to the model because this time a message is sent to it, under its own
  // handle and not the blank's.
  host.Model().AddConnection(kConn);
  EXPECT_TRUE(blank->CheckTalkLimit());
  // The base limit is 0 and the talk 0 seconds: 0 > 0 - 30, so the limit is near.
  EXPECT_EQ(host.GetTrace().Last("HCM_CONN_SET_LIMIT_NEAR")->Sent("near"), "1");
  EXPECT_EQ(host.GetTrace().Last("HCM_CONN_SET_LIMIT_NEAR")->handle, kConn);
}

TEST_F(BlankHostTest, LoadFromHostClampsTheAnsweredSize) {
  // Replaces the loading of the data, so only the size that LoadFromHost passes on is noted. It
  // starts at -1, which no clamped size can be, so a load that never came would be noticed.
  struct Recorder : TestBlank {
    using TestBlank::TestBlank;
    bool LoadFromData(const uint8_t*, int32_t size, int32_t*) override {
      loaded = size;
      return true;
    }
    int32_t loaded = -1;
  } recorder(blankClass, kRecord, kSession, 9);
  // A size within range is kept, one above the limit becomes 8192 and a negative one becomes 0. In
  // each case the load still goes ahead.
  for (auto [answered, expected] : {std::pair{5, 5}, {100000, 8192}, {-4, 0}}) {
    AnswerInt(HCM_BLANK_GET_DATA, "dataSize", answered);
    EXPECT_TRUE(recorder.LoadFromHost());
    EXPECT_EQ(recorder.loaded, expected) << answered;
  }
}

TEST_F(BlankHostTest, TheWindowShowsHidesAndIsHiddenWhenTheBlankGoes) {
  FakeWindow window;
  // The window must be registered before Show, since the blank finds it there and is not given it.
  Registration.Form = &window;
  blank->Show(2);
  EXPECT_TRUE(blank->IsShownInForm());
  EXPECT_EQ(blank->ShowCount(), 1);
  blank->FlushInput();
  blank->UpdateView();
  blank->Refresh();
  // The list joins the calls made by all the operations above in their order, and the 2 given to
  // Show arrives as "focus 2".
  EXPECT_EQ(window.calls, (std::vector<std::string>{"bind", "focus 2", "commit", "source sign",
                                                    "enabled state", "refresh"}));
  EXPECT_FALSE(blank->IsFormUpdating());
  window.updating = 1;
  EXPECT_TRUE(blank->IsFormUpdating());
  window.calls.clear();
  // The blank is destroyed here while the local window still exists, because its destructor calls
  // the window: it unbinds, commits and hides it.
  blank.reset();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"unbind", "commit"}));
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(window.blank, nullptr);
}

// A payment type without a window class: each window message fails with its code, and the
// block's window stays 0.
TEST_F(BlankHostTest, WithoutAWindowTheWindowMessagesFailWithTheirCodes) {
  // The code starts at -1, so a message that failed without setting its code would not pass the
  // checks below.
  int32_t rc = -1;
  BlockBuilder show = BlockBuilder::ToModule(PTM_FORM_SHOW, 64);
  show.PutArea("data", "localPhones=111\r\n");
  EXPECT_FALSE(DispatchFormMessage(0, PTM_FORM_SHOW, show.Data(), &rc));
  EXPECT_EQ(rc, PTE_FORM_SHOW_FAILED);
  EXPECT_EQ(show.Int("window"), 0);
  EXPECT_FALSE(DispatchFormMessage(0, PTM_FORM_HIDE, nullptr, &rc));
  EXPECT_EQ(rc, PTE_FORM_HIDE_FAILED);
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  EXPECT_FALSE(DispatchFormMessage(0, PTM_FORM_GET_ORIGIN, origin.Data(), &rc));
  EXPECT_EQ(rc, PTE_EXCEPTION);
  // A blank shown is bound to no window and lives on.
  blank->Show(0);
  EXPECT_FALSE(blank->IsShownInForm());
}

TEST_F(BlankHostTest, ACreatedBlankAsksTheHostForItsId) {
  // CreateBlank makes the blank through the registered class, so registration has to come first.
  // It also makes the later cast to TestBlank valid.
  RegisterBlankPaymentType(&blankClass, nullptr);
  const std::string data = "1=12\r\n";
  tRMTBlank* created = CreateBlank(kRecord, kSession, 0x500000007LL,
                                   reinterpret_cast<const uint8_t*>(data.data()), 6);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(ObjectManager->Find<tRMTBlank>(created->ModuleHandle(), okBlank), created);
  EXPECT_EQ(static_cast<TestBlank*>(created)->openedFromData, 1);
  AnswerInt(HCM_BLANK_GET_ID, "blankId", 0x200000003LL);
  // The fixture's own blank, built directly, answers with the id it was given. One made by
  // CreateBlank asks the host even though it was given an id.
  EXPECT_EQ(created->GetBlankId(), 0x200000003LL);  // not the id it was created with
  // An id of -1 makes no blank and leaves the table as it was.
  const int before = ObjectManager->Count();
  EXPECT_EQ(CreateBlank(kRecord, kSession, -1, nullptr, 0), nullptr);
  EXPECT_EQ(ObjectManager->Count(), before);
  // The registration points to the fixture's blank class, which goes with this test, so it is
  // emptied before the next one.
  Registration = tPTRegistration{};
}
