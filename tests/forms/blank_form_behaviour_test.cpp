// Tests of the blank window's behaviour without a display, on fake controls: binding and
// rebinding, the header and the sign, read-only blanks, the commands and their questions, the
// host destroying a blank while a question is open, navigation through exit handlers,
// accelerators, the history, the stored view, activation and deactivation, Esc, the menu key,
// page turning and the keys offered to the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "blank/date_stamp.h"
#include "blank/form_messages.h"
#include "blank_world.h"
#include "fake_windows.h"
#include "messages/block_builder.h"
#include "protocol/message_codes.h"
#include "protocol/window_messages.h"
#include "support/date_time.h"

namespace {
// Drives the window logic through key presses, focus moves, host messages and direct behaviour
// calls, then reads the outcome from the fake controls, the fake view with its modal questions,
// and the host model with its message trace. The fixture gives every test a fresh world and one
// blank that is entered but not yet bound; calling Show binds it. Recorded lists such as exits,
// the trace and the offered keys only grow, so a test clears them just before the step it checks.
// A question opens and is answered inside the key press that asks it, so its answer must be queued
// beforehand.
constexpr tPTHandle kRecordA = 500, kRecordB = 510;
const TDateTime kOrderTime = EncodeDateTime(2005, 8, 10, 14, 5, 0, 0);
using World = BlankWorldOf<FakeTestForm>;
using Offered = std::vector<std::pair<uint16_t, int32_t>>;

class BlankFormBehaviourTest : public ::testing::Test {
 protected:
  // The form and blank pointers are borrowed from the world. The handle is kept as well, so that a
  // test can end the blank through the handle table and still ask the table about it afterwards.
  void SetUp() override {
    world = std::make_unique<World>();
    form = world->form.get();
    blank = world->AddBlank(kRecordA, 12, kOrderTime, true, &handle);
  }
  // Resetting the world ends the form and the blanks, so the raw pointers of the fixture dangle
  // from here on and nothing may use them after this point.
  void TearDown() override { world.reset(); }

  std::vector<std::string> Operations(tPTHandle record = kRecordA) {
    return world->host.Model().blanks[record].operations;
  }
  // The names of the messages to the host with these names, in the order they were sent.
  std::vector<std::string> Told(std::initializer_list<const char*> names) {
    // Messages outside the given names are skipped, so a test can check the order of two messages
    // without depending on whatever else the module sends between them.
    std::vector<std::string> told;
    for (const TraceEntry& entry : world->host.GetTrace().Entries())
      for (const char* name : names)
        if (entry.Name() == name) told.push_back(name);
    return told;
  }
  FakeBlankFormView& View() { return form->view; }
  FakeModals& Modals() { return form->view.modals; }
  // Counts only for the world's own session. The tests of read-only and stored blanks expect 0
  // here, and that is how they tell plain unbinding from giving the blank back.
  int ReturnedToQueue() { return world->host.Model().sessions[World::kSession].returnedToQueue; }

  std::unique_ptr<World> world;
  FakeTestForm* form = nullptr;
  TestBlank* blank = nullptr;
  tPTHandle handle = 0;
};

// The result is captured by value because the answer runs later, inside the key press, when this
// function has long returned.
FakeModals::Answer Answering(int32_t result) {
  return [result](const OpenedModal&, StringList*) { return result; };
}

TEST_F(BlankFormBehaviourTest, BindingFillsTheHeaderShowsTheWindowAndFocusesTheFirstField) {
  // Nothing was bound before, so this first binding has no old blank to let go. That is why the
  // message check at the end expects one shown message and no hidden one.
  blank->Show(0);
  EXPECT_TRUE(form->IsWindowVisible());
  EXPECT_EQ(form->CurrentBlank(), blank);
  EXPECT_EQ(blank->Form(), form);
  EXPECT_EQ(blank->ShowCount(), 1);
  EXPECT_EQ(form->Control("lblNOrder").text, "12");
  EXPECT_EQ(form->Control("lblDate").text, "10.08.2005 14:05");
  EXPECT_EQ(form->Control("lblPaymType").text, "Тестовый");
  EXPECT_EQ(View().title, "Тестовый");
  // Filling the controls counts as updating; the count has to be back at zero once binding is
  // done.
  EXPECT_EQ(form->UpdatingCount(), 0);
  EXPECT_TRUE(form->behaviour().HasBlankMenu());
  EXPECT_EQ(form->Control("tbsPages").index, 0);
  EXPECT_EQ(form->Focused(), "edFirst");  // the first tab stop the window shows
  EXPECT_EQ(Told({"HCM_FORM_SHOWN", "HCM_FORM_HIDDEN"}), std::vector<std::string>{"HCM_FORM_SHOWN"});
}

TEST_F(BlankFormBehaviourTest, RebindingCommitsTheOldFieldThenTellsHiddenThenShown) {
  TestBlank* other = world->AddBlank(kRecordB, 13, kOrderTime, true);
  blank->Show(0);
  // Gives the rebinding a field to commit. Entering it also leaves the first field, which records
  // a commit of its own, hence the clearing of the exits on the next line.
  form->Focus("edSecond");
  form->exits.clear();
  world->host.GetTrace().Clear();
  other->Show(0);
  // The field is left by a commit, not a navigate: the user did not press a key to move on, the
  // window was taken over by another blank.
  EXPECT_EQ(form->exits, std::vector<std::string>{"edSecond commit"});
  EXPECT_EQ(Told({"HCM_FORM_SHOWN", "HCM_FORM_HIDDEN"}),
            (std::vector<std::string>{"HCM_FORM_HIDDEN", "HCM_FORM_SHOWN"}));
  EXPECT_EQ(form->CurrentBlank(), other);
  EXPECT_EQ(blank->Form(), nullptr);
  EXPECT_EQ(form->Control("lblNOrder").text, "13");
}

TEST_F(BlankFormBehaviourTest, ArchivedAndAnnulledBlanksAreReadOnlyAndEscOnlyUnbinds) {
  const struct {
    int32_t status;
    uint8_t sign;
    Rgb colour;
  } cases[] = {{bsArchived, 0x34, {0, 0, 255}}, {bsAnnulled, 0xFD, {255, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Adding the status to the record number gives each pass its own host record, so the
    // operations checked below belong to this blank alone.
    TestBlank* readOnly = world->AddBlank(kRecordB + c.status, 20, kOrderTime, false);
    // The status is set before the blank is shown, so that binding itself has to choose the
    // disabled parts, the sign and its colour.
    readOnly->SetStatus(c.status);
    readOnly->Show(0);
    EXPECT_FALSE(form->Control("pnlHeader").enabled);
    EXPECT_FALSE(form->Control("tsMainFields").enabled);
    EXPECT_FALSE(form->Control("tsAddFields").enabled);
    // The history and the page tabs stay enabled, so a read-only blank can still be paged through
    // and its history read.
    EXPECT_TRUE(form->Control("tsHistory").enabled);
    EXPECT_TRUE(form->Control("tbsPages").enabled);
    ASSERT_EQ(View().menu.size(), 8u);
    for (const auto& [command, state] : View().menu)
      EXPECT_EQ(state, std::make_pair(false, false)) << int(command);
    EXPECT_EQ(View().signCode, c.sign);
    EXPECT_EQ(View().signColour, c.colour);
    EXPECT_FALSE(form->Press(vk::kEnd)) << "the menu's shortcut is off; the key goes on";
    EXPECT_TRUE(Operations(kRecordB + c.status).empty());
    EXPECT_TRUE(form->Press(vk::kEscape));
    EXPECT_FALSE(form->IsWindowVisible());
    EXPECT_EQ(form->CurrentBlank(), nullptr);
  }
  // Checked after both passes: neither Esc gave a blank back, whereas the same key on an editable
  // blank in the next test counts 1.
  EXPECT_EQ(ReturnedToQueue(), 0);
}

TEST_F(BlankFormBehaviourTest, EscOnAnEditableBlankReturnsItToTheQueue) {
  blank->Show(0);
  EXPECT_TRUE(form->Press(vk::kEscape));
  EXPECT_FALSE(form->IsWindowVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(ReturnedToQueue(), 1);
}

TEST_F(BlankFormBehaviourTest, ArchiveAsksAndOnlyOkArchives) {
  blank->Show(0);
  // With no answer queued the fake ends the question with its timeout result, mrCancel, so an
  // unanswered question must leave the blank as it was.
  EXPECT_TRUE(form->Press(vk::kEnd));  // nobody answers: the question times out
  ASSERT_EQ(Modals().opened.size(), 1u);
  // Refers into the list of opened questions. Later presses add to that list and may move its
  // elements, so everything is read from it before the next press.
  const OpenedModal& asked = Modals().opened[0];
  EXPECT_EQ(asked.text, "Архивировать бланк?");
  EXPECT_EQ(asked.messageKind, mkWarning);
  EXPECT_EQ(asked.buttons, MessageButtons({mbOK, mbCancel}));
  EXPECT_EQ(asked.seconds, 10);
  EXPECT_EQ(asked.timeoutResult, mrCancel);
  EXPECT_TRUE(Operations().empty());
  EXPECT_EQ(form->CurrentBlank(), blank);
  // Each queued answer serves one question: this one the second press, the OK below the third. The
  // single operation at the end therefore comes from the third press alone.
  Modals().answers.push_back(Answering(mrCancel));
  form->Press(vk::kEnd);
  EXPECT_TRUE(Operations().empty());
  Modals().answers.push_back(Answering(mrOk));
  form->Press(vk::kEnd);
  EXPECT_EQ(Operations(), std::vector<std::string>{"archive"});
}

TEST_F(BlankFormBehaviourTest, BlankDestroyedWhileTheQuestionIsOpenGetsNothingMore) {
  blank->Show(0);
  std::vector<std::string> inTheDestroy;
  // Runs while the archive command is still waiting for its question, so the command returns to a
  // blank that no longer exists and has to notice that before touching it.
  Modals().answers.push_back([&](const OpenedModal&, StringList*) {
    world->host.GetTrace().Clear();
    ObjectManager->ReleaseHandle(handle);  // what the host's destroy message does
    // The names are copied out because the trace is cleared next. That second clearing leaves in
    // the trace only what is sent after the question closes, which must be nothing.
    for (const TraceEntry& entry : world->host.GetTrace().Entries()) inTheDestroy.emplace_back(entry.Name());
    world->host.GetTrace().Clear();
    // OK is answered on purpose: with Cancel the archiving would stop anyway, and the test would
    // not show that the destroyed blank is what stopped it.
    return int32_t(mrOk);
  });
  form->Press(vk::kEnd);
  EXPECT_TRUE(Operations().empty());
  // The blank is looked up by its handle, since the fixture's pointer to it is dead by now.
  EXPECT_EQ(ObjectManager->FindObject(handle), nullptr);
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_FALSE(form->IsWindowVisible());
  // The blank ended inside the destroy, its window going away then; after it not even the
  // operator's number that archiving asks first.
  EXPECT_EQ(inTheDestroy, std::vector<std::string>{"HCM_FORM_HIDDEN"});
  EXPECT_TRUE(world->host.GetTrace().Entries().empty());
}

TEST_F(BlankFormBehaviourTest, MenuShortcutsRunTheirCommands) {
  constexpr tPTHandle kCall = 700;
  world->host.Model().AddCall(kCall);
  // The attach command at the end of the test acts on the session's selected call, so the call
  // must exist and be selected first.
  world->host.Model().sessions[World::kSession].selectedCall = kCall;
  const struct {
    uint16_t key;
    const char* question;  // nullptr: none asked
    const char* operation;
  } cases[] = {
      {vk::kInsert, "Создать дубль бланка?", "duplicate"},
      {vk::kDelete, "Аннулировать заказ?", "annul"},
      {vk::kHome, "Отложить заказ?", "postpone"},
      {vk::kPageUp, nullptr, "execute"},
  };
  for (const auto& c : cases) {
    const tPTHandle record = kRecordB + c.key;
    // A fresh blank for each key keeps the operations apart: each record must end with exactly
    // one. Showing it also takes the window from the blank of the pass before.
    world->AddBlank(record, 40, kOrderTime, true)->Show(0);
    Modals().opened.clear();
    // Queued only where a question is due; an answer left over would be used up by the question of
    // a later case.
    if (c.question) Modals().answers.push_back(Answering(mrOk));
    EXPECT_TRUE(form->Press(c.key));
    if (c.question) {
      ASSERT_EQ(Modals().opened.size(), 1u) << c.operation;
      EXPECT_EQ(Modals().opened[0].text, c.question);
    } else {
      EXPECT_TRUE(Modals().opened.empty()) << c.operation;
    }
    EXPECT_EQ(Operations(record), std::vector<std::string>{c.operation});
  }
  blank->Show(0);
  form->Press(vk::kPageDown, kCtrlBit);  // attach the selected call as party B
  EXPECT_EQ(world->host.Model().sessions[World::kSession].attachedCalls,
            (std::vector<std::pair<tPTHandle, char>>{{kCall, 'B'}}));
}

TEST_F(BlankFormBehaviourTest, TabShiftTabAndEnterRunTheExitHandlers) {
  // The handler's target counts for Enter only: from edFirst with edThird as target, Tab still
  // goes to edSecond while Enter goes to edThird. With an empty target Enter moves to the next
  // field as Tab does.
  const struct {
    const char* name;
    const char* start;
    uint16_t key;
    int32_t shift;
    const char* enterTarget;
    const char* expected;
  } cases[] = {
      {"tab, handler chooses", "edFirst", vk::kTab, 0, "edThird", "edSecond"},
      {"enter, handler chooses", "edFirst", vk::kReturn, 0, "edThird", "edThird"},
      {"enter", "edFirst", vk::kReturn, 0, "", "edSecond"},
      {"shift+tab", "edSecond", vk::kTab, kShiftBit, "", "edFirst"},
  };
  blank->Show(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Focus(c.start);
    form->enterTarget = c.enterTarget;
    // Cleared after the focus is placed, because placing it may itself commit the field left from
    // the previous case.
    form->exits.clear();
    EXPECT_TRUE(form->Press(c.key, c.shift));
    EXPECT_EQ(form->Focused(), c.expected);
    // Exactly one entry is expected: a field left by a key is told of the navigation and not of a
    // commit on top of it.
    EXPECT_EQ(form->exits, std::vector<std::string>{std::string(c.start) + " navigate"});
    EXPECT_EQ(form->behaviour().LastFocused(), form->Ref(c.expected));
  }
  // Moving on by other means commits the field left; a memo keeps its Tab and Enter, which
  // are offered to the host first.
  form->exits.clear();
  // The last case, Shift+Tab, left the focus in edFirst, so that is the field committed here.
  form->Focus("edNotes");
  EXPECT_EQ(form->exits, std::vector<std::string>{"edFirst commit"});
  ExchangeModel& model = world->host.Model();
  model.offeredKeys.clear();
  // False means the window did not use the key, so the memo receives it.
  EXPECT_FALSE(form->Press(vk::kTab));
  EXPECT_FALSE(form->Press(vk::kReturn));
  EXPECT_EQ(form->Focused(), "edNotes");
  EXPECT_EQ(model.offeredKeys, (Offered{{9, 0}, {13, 0}}));
  model.keys[13] = {13, true};
  EXPECT_TRUE(form->Press(vk::kReturn)) << "taken by the host, it reaches the memo no more";
}

TEST_F(BlankFormBehaviourTest, AcceleratorsMoveThePressAndTickAfterTheExitHandler) {
  blank->Show(0);
  form->Focus("edSecond");
  form->exits.clear();
  EXPECT_TRUE(form->AltPress('7'));
  EXPECT_EQ(form->Focused(), "edDate");
  EXPECT_EQ(form->exits, std::vector<std::string>{"edSecond navigate"});
  // A character no caption has moves nothing and is not offered to the host.
  form->exits.clear();
  world->host.Model().offeredKeys.clear();
  // The press counts as handled even though no caption matches; that is what keeps it from going
  // on to the host.
  EXPECT_TRUE(form->AltPress('Q'));
  EXPECT_EQ(form->Focused(), "edDate");
  EXPECT_TRUE(form->exits.empty());
  EXPECT_TRUE(world->host.Model().offeredKeys.empty());

  const struct {
    const char* name;
    char letter;  // upper case, as the key press carries it
    const char* focused;
  } cases[] = {
      {"button", 'П', "edFirst"},
      {"radio", 'С', "edFirst"},
      {"check box", 'У', "edFirst"},
      {"group box: its first control", 'А', "edParty"},
      {"label of a disabled field: nothing moves", 'В', "edFirst"},
  };
  form->exits.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Focus("edFirst");
    form->exits.clear();
    // The key code is 0 and only the character is given, so the accelerator has to be found by the
    // letter itself, whatever key produced it.
    EXPECT_TRUE(form->Press(0, kAltBit, c.letter));
    EXPECT_EQ(form->Focused(), c.focused);
  }
  // Checked after all the cases, so the count of 1 also shows that the other letters did not press
  // the button.
  EXPECT_EQ(form->Control("btnCheck").presses, 1);
  EXPECT_TRUE(form->Control("rbUrgent").checked);
  EXPECT_TRUE(form->Control("cbNotify").checked);
}

TEST_F(BlankFormBehaviourTest, ActivationAsksTheHostFirst) {
  blank->Show(0);
  form->behaviour().Activated();
  // Both counters stand at 1 after one activation, so showing the blank counted in neither. After
  // the host's refusal below they must not move.
  EXPECT_EQ(View().activations, 1);
  EXPECT_EQ(View().raised, 1);
  world->host.Model().activateCheck = 1;  // the host keeps the window from being activated
  form->behaviour().Activated();
  EXPECT_EQ(View().activations, 1);
  EXPECT_EQ(View().raised, 1);
}

TEST_F(BlankFormBehaviourTest, DeactivationUnbindsAndHides) {
  blank->Show(0);
  form->behaviour().Deactivated();
  EXPECT_FALSE(form->IsWindowVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  // The host is told that the window went, though here the user pressed nothing.
  EXPECT_EQ(world->host.Model().formHidden, 1);
}

TEST_F(BlankFormBehaviourTest, HistoryOfTwoDaysHasTwoHeadingsAndAGrownOneOnlyItsNewLines) {
  blank->History().Add("первая", EncodeDateTime(2026, 12, 14, 9, 30, 5, 0));
  blank->History().Add("вторая", EncodeDateTime(2026, 12, 14, 23, 59, 59, 0));
  // Two seconds after the entry before it but past midnight, so the day and not the distance in
  // time decides where a heading goes.
  blank->History().Add("третья", EncodeDateTime(2026, 12, 15, 0, 0, 1, 0));
  blank->Show(0);
  const std::vector<HistoryLine> expected = {
      {"14 Декабрь 2026", true}, {"    09:30:05 первая", false}, {"    23:59:59 вторая", false},
      {"15 Декабрь 2026", true}, {"    00:00:01 третья", false}};
  EXPECT_EQ(View().history, expected);

  // A refresh that changes nothing shows nothing anew; one entry more, on the same day, is
  // only added; an entry before the others fills the view anew.
  View().history.clear();
  blank->Refresh();
  EXPECT_TRUE(View().history.empty());
  // Puts back what the window believes is shown, so that the added line lands after the full list:
  // five lines become six, with no second heading for the 15th.
  View().history = expected;
  blank->History().Add("четвертая", EncodeDateTime(2026, 12, 15, 0, 5, 0, 0));
  blank->Refresh();
  EXPECT_EQ(View().history.size(), expected.size() + 1);
  EXPECT_EQ(View().history.back(), (HistoryLine{"    00:05:00 четвертая", false}));
  // Earlier than the first entry, 09:30:05 of the same day, so adding at the end would put it in
  // the wrong place.
  blank->History().Add("раньше", EncodeDateTime(2026, 12, 14, 9, 0, 0, 0));
  blank->Refresh();
  ASSERT_FALSE(View().history.empty());
  // Five entries and two day headings. Had the old six lines been kept under the refilled ones,
  // there would be 13.
  EXPECT_EQ(View().history.size(), 7u);
}

TEST_F(BlankFormBehaviourTest, StoredBlankShowsOnlyItsHistoryWithoutMenu) {
  const std::string text = "1=77\r\n2=" + DateToStamp(kOrderTime) +
                           "\r\nH.Count=2\r\nH.0=H2005081014\r\nH.1=I0500принят\r\n";
  // The size includes the terminating zero, which travels as part of the data.
  form->ShowStored(reinterpret_cast<const uint8_t*>(text.c_str()), int32_t(text.size() + 1));
  EXPECT_TRUE(form->IsWindowVisible());
  EXPECT_EQ(form->CurrentBlank(), form->behaviour().ViewBlank());
  EXPECT_TRUE(form->behaviour().ViewBlank()->ViewOnly());
  EXPECT_EQ(form->Control("lblNOrder").text, "77");
  EXPECT_FALSE(form->behaviour().HasBlankMenu());
  EXPECT_FALSE(form->Control("pnlHeader").enabled);
  EXPECT_FALSE(form->Control("tsMainFields").enabled);
  EXPECT_FALSE(form->Control("tsAddFields").enabled);
  EXPECT_TRUE(form->Control("tsHistory").enabled);
  ASSERT_EQ(View().history.size(), 2u);
  EXPECT_EQ(View().history[1].text, "    14:05:00 принят");
  EXPECT_FALSE(form->Press(vk::kEnd));
  EXPECT_TRUE(form->Press(vk::kEscape));  // no menu: Esc only unbinds
  EXPECT_FALSE(form->IsWindowVisible());
  EXPECT_EQ(ReturnedToQueue(), 0);
}

// The host binds a blank of its own while it is told the window shows stored data: that
// blank keeps its menu and editable fields.
TEST_F(BlankFormBehaviourTest, ABlankTheHostBindsWhileStoredDataShowsStaysEditable) {
  bool bound = false;
  world->host.Script(HCM_FORM_SHOWN, [&](tPTHandle, BlockView&) {
    // Showing the blank sends the same message again from inside this answer. The flag is set
    // before Show, so the nested call falls through instead of binding once more.
    if (!bound) {
      bound = true;
      blank->Show(0);
    }
    return true;
  });
  const std::string text = "1=77\r\nH.Count=0\r\n";
  // The host's blank is bound before this call returns, so whatever the window still does for the
  // stored data must not turn the newly bound blank read-only.
  form->ShowStored(reinterpret_cast<const uint8_t*>(text.c_str()), int32_t(text.size() + 1));
  ASSERT_TRUE(bound);
  EXPECT_EQ(form->CurrentBlank(), blank);
  EXPECT_TRUE(form->behaviour().HasBlankMenu());
  EXPECT_TRUE(form->Control("pnlHeader").enabled);
  EXPECT_TRUE(form->Control("tsMainFields").enabled);
}

TEST_F(BlankFormBehaviourTest, WindowMessagesShowStoredDataHideAndAnswerTheOrigin) {
  int32_t rc = -1;
  BlockBuilder stored = BlockBuilder::ToModule(PTM_FORM_SHOW);
  stored.PutArea("data", std::string("1=31\r\nH.Count=0\r\n") + '\0');
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_SHOW, stored.Data(), &rc));
  // The answer comes back in the message's own block, so it is read from the builder that was
  // sent.
  EXPECT_EQ(uint32_t(stored.Int("window")), 0x5151u);
  EXPECT_EQ(form->Control("lblNOrder").text, "31");
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_HIDE, nullptr, &rc));
  EXPECT_FALSE(form->IsWindowVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_GET_ORIGIN, origin.Data(), &rc));
  // The main panel's client point (3, 3) on the screen: the panel lies at the window's 100, 50.
  EXPECT_EQ(std::make_pair(origin.Int("x"), origin.Int("y")), std::make_pair(int64_t(103), int64_t(53)));
}

// Shown without data after a blank or stored data went, the window shows nothing of either.
TEST_F(BlankFormBehaviourTest, TheEmptyWindowShowsNothingOfWhatItShowedBefore) {
  blank->History().Add("принят", kOrderTime);
  // Together with the history line and the page chosen below, the archived status leaves something
  // behind in every part checked later: a sign, disabled pages, history text and a page other than
  // the first.
  blank->SetStatus(bsArchived);
  blank->Show(0);
  form->Control("tbsPages").index = 2;
  form->Hide();
  form->ShowStored(nullptr, 0);
  EXPECT_TRUE(form->IsWindowVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(form->Control("lblNOrder").text, "");
  EXPECT_EQ(form->Control("lblDate").text, "");
  // The payment type stays in the header of the empty window, unlike the number and date, which
  // belonged to the blank.
  EXPECT_EQ(form->Control("lblPaymType").text, "Тестовый");
  EXPECT_EQ(View().signCode, 0);
  EXPECT_TRUE(View().history.empty());
  EXPECT_FALSE(form->behaviour().HasBlankMenu());
  EXPECT_EQ(form->Control("tbsPages").index, 0);
  EXPECT_EQ(form->Control("pcPages").index, 0);
  for (const char* part : {"pnlHeader", "tsMainFields", "tsAddFields", "tsHistory", "tbsPages", "pcPages"})
    EXPECT_TRUE(form->Control(part).enabled) << part;
}

TEST_F(BlankFormBehaviourTest, PauseAndTheMenuKeyOpenTheMenuUnderTheHeader) {
  for (const uint16_t key : {vk::kPause, vk::kApps}) {
    // Forgets the position of the previous key, so that each key has to open the menu itself.
    View().popup.reset();
    // Without a blank the key is still taken by the window, but no menu opens.
    EXPECT_TRUE(form->Press(key)) << key;
    EXPECT_FALSE(View().popup.has_value()) << "no blank: no menu";
    blank->Show(0);
    EXPECT_TRUE(form->Press(key));
    // The header's bottom-left pixel: the window at 100, 50, the header at 2, 2, 51 high.
    EXPECT_EQ(View().popup, std::make_pair(102, 102)) << key;
    // Unbinds the blank, so the second key also begins with no blank in the window.
    form->Hide();
  }
}

TEST_F(BlankFormBehaviourTest, HostMessageTurnsPagesWrappingAroundAndTheFocusFollows) {
  blank->Show(0);
  // 0 turns forward and any other value tried here turns back: the pages go 0, 1, 2, 0, then 2 and
  // 1. Page 1 leaves the focus where it was, so it is edFirst when coming from page 0 and
  // edHistory when coming from page 2.
  const struct {
    int32_t wParam;
    int page;
    const char* focused;
  } steps[] = {{0, 1, "edFirst"}, {0, 2, "edHistory"}, {0, 0, "edFirst"}, {1, 2, "edHistory"},
               {7, 1, "edHistory"}};
  for (const auto& s : steps) {
    form->behaviour().WindowMessage(WM_NEXTPAGE, s.wParam);
    EXPECT_EQ(form->Control("tbsPages").index, s.page);
    EXPECT_EQ(form->Control("pcPages").index, s.page);
    EXPECT_EQ(form->Focused(), s.focused) << s.page;
  }
}

TEST_F(BlankFormBehaviourTest, KeysAreOfferedToTheHost) {
  blank->Show(0);
  ExchangeModel& model = world->host.Model();
  EXPECT_FALSE(form->Press(116));  // declined: offered once as an F key and once as any key
  EXPECT_EQ(model.offeredKeys, (Offered{{116, 0}, {116, 0}}));
  model.offeredKeys.clear();
  model.keys[116] = {116, true};
  // Once the host takes the first offer there is no second one, so a single entry is recorded. The
  // second number is the shift state: 1 for Shift, 2 for Alt further down.
  EXPECT_TRUE(form->Press(116, kShiftBit));
  EXPECT_EQ(model.offeredKeys, (Offered{{116, 1}}));
  model.offeredKeys.clear();
  model.keys[65] = {65, true};  // a letter the host takes never reaches the field
  EXPECT_TRUE(form->Press('A'));
  EXPECT_FALSE(form->Press('B'));
  EXPECT_EQ(model.offeredKeys, (Offered{{65, 0}, {66, 0}}));
  // Alt with a function key is offered like the other shift states; the Alt key itself is
  // the window's.
  model.offeredKeys.clear();
  form->Press(116, kAltBit);
  EXPECT_TRUE(form->Press(vk::kAlt, kAltBit));
  EXPECT_EQ(model.offeredKeys, (Offered{{116, 2}}));
  // A key without a code goes on untouched.
  model.offeredKeys.clear();
  // There is nothing to offer without a key code, so the host is not asked.
  EXPECT_FALSE(form->Press(0));
  EXPECT_TRUE(model.offeredKeys.empty());
}

TEST_F(BlankFormBehaviourTest, SourceSignFollowsTheSessionTheConnectionAndTheStatus) {
  blank->Show(0);
  EXPECT_EQ(View().signCode, 0xF7);
  EXPECT_EQ(View().signColour, (Rgb{0, 0, 0}));
  constexpr tPTHandle kConnection = 0x8001;
  world->host.Model().AddConnection(kConnection);
  world->host.Model().blanks[kRecordA].connection = kConnection;
  // Changing the host's record does not reach the window by itself here; the update reads the
  // connection anew and changes the sign.
  blank->UpdateView();
  EXPECT_EQ(View().signCode, 0xF6);
  // No session, a status that has no sign: the sign goes, its colour stays.
  TestBlank* lone = world->AddBlank(kRecordB, 3, kOrderTime, false);
  lone->Show(0);
  EXPECT_EQ(View().signCode, 0);
  EXPECT_EQ(View().signColour, (Rgb{0, 0, 0}));
}
}  // namespace
