// Tests of the service order window's behaviour without a display, on fake controls: the
// loaded order and the empty state, the phones and their trailing comma, the ordered date
// against the creation time, a channel chosen from one or several candidates, a channel with
// its phone in braces, the party fields locked during a talk, the service notes, the talk and
// limit labels and what a screen reader hears of them, the account panel's keys, and the host
// destroying the blank while a list is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/object_manager.h"
#include "fake_windows.h"
#include "service_world.h"
#include "support/date_time.h"

namespace {
// Drives the service order window's behaviour on fake controls, inside a world that also plays the
// host. A test fills a blank and the host model's channels, routes and connections, calls Show to
// bind the blank to the form, then types, presses keys or clicks. It compares both ends: the text,
// focus and locking of the controls, and what the blank has stored. Lists do not wait for an
// operator: each opening is recorded in the form's modals and answered by a queued function, or
// counts as cancelled when none is queued. Text put straight into a control reaches the blank only
// when something commits it, such as FlushInput.
constexpr tPTHandle kRecord = 500, kConnection = 0x8001;
using World = ServiceWorldOf<FakeServiceForm>;

// A service blank whose talk limit the test sets (the service blank itself knows none).
class LimitedBlank : public tServiceExMTF {
 public:
  using tServiceExMTF::tServiceExMTF;
  int32_t GetTalkLimit() override { return limit; }
  // Changing this alone shows nothing; the label follows at the next RefreshTalkInfo.
  int32_t limit = 0;
};

// Each test gets a new world with one blank on kRecord and the channels 3, 4, 5 and 9, whose
// phones are "700" and the number. The form pointer borrows from the world, so it must not be used
// after TearDown.
class ServiceFormBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<World>();
    form = world->form.get();
    blank = world->AddBlank(kRecord, 7, &handle);
    for (int32_t channel : {3, 4, 5, 9})
      world->host.Model().AddChannel(channel, "700" + std::to_string(channel), "МГЛ", "исход");
  }
  void TearDown() override { world.reset(); }

  // Makes the host model offer these channels as the candidates for the phone. How many of them
  // remain usable decides between taking one at once and opening a list.
  void Route(const std::string& phone, std::vector<int32_t> channels) {
    world->host.Model().routes[phone] = {std::move(channels), phone};
  }
  std::string Text(const char* name) { return form->Control(name).text; }
  FakeModals& Modals() { return form->view.modals; }
  // The connection is added to the model in either case; connected only decides whether the
  // blank's record refers to it. UpdateView comes last because it makes the window take in both
  // the link and the seconds.
  void Talk(bool connected, int32_t seconds) {
    world->host.Model().AddConnection(kConnection);
    world->host.Model().blanks[kRecord].connection = connected ? kConnection : 0;
    blank->SetTalkSeconds(seconds);
    blank->UpdateView();
  }

  std::unique_ptr<World> world;
  FakeServiceForm* form = nullptr;
  tServiceExMTF* blank = nullptr;
  tPTHandle handle = 0;
};

// An answer that picks the item at this index, counted from 0, and leaves the items themselves
// alone.
FakeModals::Answer Choosing(int32_t index) {
  return [index](const OpenedModal&, StringList*) { return index; };
}

TEST_F(ServiceFormBehaviourTest, LoadingShowsTheOrderAndBindingAnotherLeavesNothingOfIt) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  blank->SetNumLKB(9);
  blank->SetServNotes("X,Y");
  blank->SetNotes("first\r\nsecond");
  blank->SetProcTime(EncodeDateTime(2024, 3, 16, 9, 5, 0, 0));
  blank->Show(0);
  EXPECT_EQ(Text("edLocPhones"), "111");
  EXPECT_EQ(Text("edDestPhones"), "84951234567");
  EXPECT_EQ(Text("edChA"), "");
  // The channel number is padded to four places and followed by its phone in braces.
  EXPECT_EQ(Text("edChB"), "   9 {7009}");
  EXPECT_EQ(Text("meOrderDate"), "16.03.2024");
  EXPECT_EQ(Text("meOrderTime"), "09:05");
  EXPECT_EQ(Text("meZakDur"), "    м.  с.");
  EXPECT_EQ(form->Control("lbxSLNotes").items, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Text("mmNotes"), "first\r\nsecond");
  EXPECT_FALSE(form->behaviour().GetKeptInfoText().empty());
  EXPECT_NE(form->view.accountPanel.find("250"), std::string::npos) << form->view.accountPanel;
  // Filling the fields on loading must not count as the operator's typing.
  for (const char* field : {"edLocPhones", "edDestPhones", "meOrderDate", "mmNotes"})
    EXPECT_FALSE(form->Control(field).modified) << field;

  // This blank has none of the values set above, so anything left in the controls would belong to
  // the first order.
  world->AddBlank(kRecord + 1, 8)->Show(0);
  EXPECT_EQ(Text("edLocPhones"), "");
  EXPECT_EQ(Text("edChB"), "");
  EXPECT_TRUE(form->Control("lbxSLNotes").items.empty());
  EXPECT_EQ(Text("mmNotes"), "");
  EXPECT_EQ(Text("meOrderDate"), "15.03.2024") << "the empty order is ordered for now";
}

TEST_F(ServiceFormBehaviourTest, TwoPhonesAndATrailingCommaAreStoredWithoutItAndForgetTheChannel) {
  blank->SetNumLKB(9);
  blank->Show(0);
  form->Type("edDestPhones", "84951234567,84957654321,");
  EXPECT_TRUE(form->Press(vk::kReturn));
  EXPECT_EQ(blank->GetDestPhones(), "84951234567,84957654321");
  // -1 stands for no channel. Channel 9 went with the former phone, so a new phone drops it.
  EXPECT_EQ(blank->NumLKB(), -1);
  EXPECT_EQ(Text("edDestPhones"), "84951234567,84957654321");
  EXPECT_EQ(form->Focused(), "edChB");
}

// The two ways of storing differ. Leaving the field by Tab checks the date against the creation
// time and raises 01.01.2020 to it, while FlushInput takes the same text unchecked and keeps the
// time of 10:00.
TEST_F(ServiceFormBehaviourTest, ADateBeforeCreationStoresTheCreationTimeButACommitStoresItAsTyped) {
  blank->Show(0);
  form->Focus("meOrderDate");
  form->Control("meOrderDate").text.clear();
  form->view.controls.Type("meOrderDate", "01.01.2020");
  EXPECT_TRUE(form->Press(vk::kTab));
  EXPECT_EQ(blank->GetProcTime(), World::kCreated);
  EXPECT_EQ(form->Focused(), "meOrderTime");
  EXPECT_EQ(form->Control("meOrderDate").caret, 0u) << "Tab leaves the caret at the field's start";

  form->Control("meOrderDate").text = "01.01.2020";
  blank->FlushInput();
  EXPECT_EQ(FormatDateTime("DD.MM.YYYY HH:NN", blank->GetProcTime()), "01.01.2020 10:00");
}

TEST_F(ServiceFormBehaviourTest, OneCandidateChannelIsTakenOnEnterWithoutAList) {
  blank->SetLocalPhones("111");
  Route("111", {4});
  blank->Show(0);
  // An "x" names no channel, so Enter has to turn to the candidates for the party's phone.
  form->Type("edChA", "x");
  EXPECT_TRUE(form->Press(vk::kReturn));
  EXPECT_TRUE(Modals().opened.empty());
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(Text("edChA"), "   4 {7004}");
  EXPECT_EQ(form->Focused(), "edDestPhones");
}

TEST_F(ServiceFormBehaviourTest, ThreeCandidatesOpenAListBelowTheFieldWithTheCurrentChannelChosen) {
  blank->SetLocalPhones("111");
  blank->SetNumLKA(5);
  Route("111", {3, 4, 5});
  blank->Show(0);
  form->Type("edChA", "x");
  EXPECT_TRUE(form->Press(vk::kReturn));  // nobody chooses: as Esc
  ASSERT_EQ(Modals().opened.size(), 1u);
  const OpenedModal& list = Modals().opened[0];
  EXPECT_EQ(list.kind, OpenedModal::DropDownList);
  EXPECT_EQ(list.items, (std::vector<std::string>{"   3 {7003}", "   4 {7004}", "   5 {7005}"}));
  // Channel 5 is the blank's current one and the third of the candidates, hence index 2 counted
  // from 0.
  EXPECT_EQ(list.index, 2);
  EXPECT_EQ(list.anchor, form->Ref("edChA"));
  EXPECT_EQ(list.dy, 20) << "the field's height";
  EXPECT_EQ(std::make_tuple(list.dx, list.width, list.heightMode), std::make_tuple(0, -2, -1));
  EXPECT_EQ(list.bounds, form->Ref("MainPanel"));
  EXPECT_EQ(list.text, "Каналы вызывающей стороны");
  // Nothing chosen: the focus stays in the field and the channel is the one before.
  EXPECT_EQ(form->Focused(), "edChA");
  EXPECT_EQ(blank->NumLKA(), 5);

  // Alt+Down opens it as well; the item chosen becomes the field's text, the caret at its end.
  Modals().answers.push_back(Choosing(1));
  EXPECT_TRUE(form->Press(vk::kDown, kAltBit));
  // Index 1 of the three candidates is channel 4, which replaces 5.
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(Text("edChA"), "   4 {7004}");
  EXPECT_EQ(form->Control("edChA").caret, Text("edChA").size());
  EXPECT_FALSE(form->Control("edChA").modified);
}

// The candidates are filtered before they are counted. Of {3, 4, 6}, 3 is already party B's and 6
// was never added to the host, so a single one remains and no list opens.
TEST_F(ServiceFormBehaviourTest, PartyAsListNeverOffersPartyBsChannelNorOneWithoutText) {
  blank->SetLocalPhones("111");
  blank->SetNumLKB(3);
  Route("111", {3, 4, 6});  // 6: the host has no text for it
  blank->Show(0);
  form->Focus("edChA");
  EXPECT_TRUE(form->Press(vk::kSpace));
  EXPECT_TRUE(Modals().opened.empty()) << "only channel 4 is left: taken without a list";
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(blank->NumLKB(), 3);
}

TEST_F(ServiceFormBehaviourTest, AClickOnTheArrowChoosesAsAltDownInItsField) {
  blank->SetDestPhones("84951234567");
  Route("84951234567", {5});
  blank->Show(0);
  // The arrow works for party B, so the candidates come from the destination phone, and the focus
  // ends in the field beside it rather than on the arrow.
  form->behaviour().ControlClicked(form->Ref("lChBDropDown"));
  EXPECT_EQ(blank->NumLKB(), 5);
  EXPECT_EQ(form->Focused(), "edChB");
}

TEST_F(ServiceFormBehaviourTest, WithoutCandidatesEnterKeepsTheFocusInTheChannelField) {
  blank->Show(0);
  form->Type("edChB", "x");
  EXPECT_TRUE(form->Press(vk::kReturn));
  EXPECT_EQ(form->Focused(), "edChB");
  EXPECT_EQ(blank->NumLKB(), -1);
}

// The text "  17 {4951112233}" is split into channel 17 and a phone. The phone is used only where
// the party has none: in the second round the field's own 111 wins over the braces. The channel is
// still 17 although the phone changed, since its field is committed in the same flush.
TEST_F(ServiceFormBehaviourTest, AChannelWithItsPhoneInBracesBringsThePhoneWhenThePartyHasNone) {
  blank->Show(0);
  form->Control("edChA").text = "  17 {4951112233}";
  blank->FlushInput();
  EXPECT_EQ(blank->GetLocalPhones(), "4951112233");
  EXPECT_EQ(blank->NumLKA(), 17);
  form->Control("edLocPhones").text = "111";
  form->Control("edChA").text = "  17 {4951112233}";
  blank->FlushInput();
  EXPECT_EQ(blank->GetLocalPhones(), "111");
  EXPECT_EQ(blank->NumLKA(), 17);
}

// A lock takes both a connection and counted seconds; either one alone leaves the fields open. The
// last case repeats the first to show that the fields lock again after being released, and it
// leaves them locked for the checks after the loop.
TEST_F(ServiceFormBehaviourTest, TheFieldsOfBothPartiesAreLockedWhileATalkIsCounted) {
  blank->Show(0);
  const struct {
    bool connected;
    int32_t seconds;
    bool locked;
  } cases[] = {{true, 5, true}, {true, 0, false}, {false, 5, false}, {true, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.connected << " " << c.seconds);
    Talk(c.connected, c.seconds);
    for (const char* field : {"edLocPhones", "edChA", "edDestPhones", "edChB", "lChADropDown", "lChBDropDown"})
      EXPECT_EQ(form->Control(field).enabled, !c.locked) << field;
    EXPECT_EQ(form->view.partiesLookLocked, c.locked);
    EXPECT_TRUE(form->Control("meOrderDate").enabled);
  }
  // Nothing reaches them: no key, no accelerator, no arrow, no request for a party's phones.
  form->Focus("meOrderDate");
  EXPECT_TRUE(form->Press(vk::kTab, kShiftBit));
  EXPECT_EQ(form->Focused(), "wbAccountInfo") << "Shift+Tab passes the locked fields by, wrapping";
  EXPECT_TRUE(form->Press(vk::kTab));
  EXPECT_EQ(form->Focused(), "meOrderDate");
  for (const char digit : {'1', '2'}) {
    // The accelerators count as handled even though their fields are locked; only the focus stays
    // where it is.
    EXPECT_TRUE(form->AltPress(digit));
    EXPECT_EQ(form->Focused(), "meOrderDate");
  }
  form->behaviour().ControlClicked(form->Ref("lChADropDown"));
  // Mode 1 would otherwise put the focus in edLocPhones.
  blank->Show(1);
  EXPECT_EQ(form->Focused(), "meOrderDate");
  EXPECT_TRUE(Modals().opened.empty());
}

// What the operator was typing in a party field when the talk began is committed before the
// fields lock, as leaving the field would commit it; the focus moves on past the four.
TEST_F(ServiceFormBehaviourTest, TypingThatATalkOvertakesIsCommittedBeforeTheFieldsLock) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  Route("111", {4});
  blank->Show(0);
  for (const char* field : {"edDestPhones", "edChA"}) {
    SCOPED_TRACE(field);
    // Ends the talk of the previous round, as a locked field could not be typed into.
    Talk(false, 0);
    // Typing adds to the text already there, so "1" turns 84951234567 into 849512345671. In edChA
    // the "x" is no channel, and committing it takes 4, the only candidate for 111.
    form->Type(field, std::string(field) == "edChA" ? "x" : "1");
    Talk(true, 5);
    EXPECT_FALSE(form->Control(field).enabled);
    EXPECT_EQ(form->Focused(), "meOrderDate");
  }
  EXPECT_EQ(blank->GetDestPhones(), "849512345671");
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(Text("edChA"), "   4 {7004}");
}

TEST_F(ServiceFormBehaviourTest, BackspaceDeletesTheSelectedNoteAndSelectsTheNewLast) {
  blank->SetServNotes("X,Y,Z");
  blank->Show(0);
  form->Focus("lbxSLNotes");
  form->behaviour().ControlEntered(form->Ref("lbxSLNotes"));
  FakeControl& notes = form->Control("lbxSLNotes");
  EXPECT_EQ(notes.index, 0) << "entering selects the first";
  // Selects "Z", the last of the three. Deleting it leaves two notes, so the selection moves back
  // to index 1.
  notes.index = 2;
  EXPECT_TRUE(form->Press(vk::kBackspace));
  EXPECT_EQ(blank->GetServNotes(), "X,Y");
  EXPECT_EQ(notes.items.size(), 2u);
  EXPECT_EQ(notes.index, 1);
  // These two presses remove "Y" and then "X", so the next one meets an empty list.
  form->Press(vk::kBackspace);
  form->Press(vk::kBackspace);
  EXPECT_EQ(blank->GetServNotes(), "");
  EXPECT_TRUE(form->Press(vk::kBackspace)) << "an empty list: nothing happens";
  EXPECT_TRUE(notes.items.empty());
  // Leaving the list drops its selection; -1 means that no item is selected.
  form->behaviour().ControlLeft(form->Ref("lbxSLNotes"));
  EXPECT_EQ(notes.index, -1);
}

TEST_F(ServiceFormBehaviourTest, SpaceInTheNotesTicksServicesFromTheBlanksSelectableOnes) {
  TariffEngine& tariff = world->host.Model().tariff.Engine();
  tariff.AddOrderable({"X", 1500, ""});
  tariff.AddOrderable({"Y", 1600, ""});
  blank->SetLocalPhones("111");
  ASSERT_TRUE(blank->Authorize(false));
  blank->SetServNotes("y");
  blank->Show(0);
  // Plays an operator who ticks "X" and unticks "Y" before accepting. The ticks are the items'
  // data, 1 or 0, and the notes are rebuilt from them.
  Modals().answers.push_back([](const OpenedModal&, StringList* items) {
    items->SetData(0, 1);
    items->SetData(1, 0);
    return 1;
  });
  form->Focus("lbxSLNotes");
  EXPECT_TRUE(form->Press(vk::kSpace));
  ASSERT_EQ(Modals().opened.size(), 1u);
  const OpenedModal& list = Modals().opened[0];
  EXPECT_EQ(list.kind, OpenedModal::CheckList);
  EXPECT_EQ(list.items, (std::vector<std::string>{"X", "Y"}));
  // These are the ticks as the list opened, before the answer above swapped them.
  EXPECT_EQ(list.ticks, (std::vector<int64_t>{0, 1})) << "\"y\" is held as \"Y\", whatever the case";
  EXPECT_EQ(list.anchor, form->Ref("lbxSLNotes"));
  EXPECT_EQ(std::make_tuple(list.dy, list.dx, list.width, list.heightMode), std::make_tuple(0, 0, -2, -3));
  EXPECT_FALSE(list.bounds) << "limited to the screen";
  EXPECT_EQ(blank->GetServNotes(), "X");
  // Cancelled, the notes stay.
  EXPECT_TRUE(form->Press(vk::kSpace));
  EXPECT_EQ(blank->GetServNotes(), "X");
}

TEST_F(ServiceFormBehaviourTest, TheHostDestroyingTheBlankWhileTheChannelListIsOpenStoresNothing) {
  blank->SetLocalPhones("111");
  Route("111", {3, 4, 5});
  blank->Show(0);
  form->Focus("edChA");
  // The answer runs inside Press, while the list is open, so the blank is already released when
  // the key handling goes on. The returned index would mean channel 4, but there is no blank left
  // to store it in. From here on the test looks only at the form and no longer uses the blank
  // pointer.
  Modals().answers.push_back([this](const OpenedModal&, StringList*) {
    ObjectManager->ReleaseHandle(handle);  // what the host's destroy message does
    return 1;
  });
  EXPECT_TRUE(form->Press(vk::kSpace));
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(Text("edChA"), "");
  EXPECT_FALSE(form->IsWindowVisible());
}

TEST_F(ServiceFormBehaviourTest, TheTalkLineShowsMinutesInFourPlacesAndSaysItInWords) {
  blank->SetTalkStart(EncodeDateTime(2024, 3, 15, 10, 3, 0, 0));
  blank->Show(0);
  const struct {
    int32_t seconds;
    const char* line;
    const char* date;
    const char* spoken;
  } cases[] = {{125, "Разговор    2м.05с.", "15.03.2024 10:03", "Разговор 2м.05с."},
               {0, "", "", "Разговора нет"}};
  for (const auto& c : cases) {
    blank->SetTalkSeconds(c.seconds);
    blank->RefreshTalkInfo();
    EXPECT_EQ(Text("lblTalkInfo"), c.line);
    EXPECT_EQ(Text("lblTalkDate"), c.date);
    EXPECT_EQ(form->Control("lblTalkInfo").spokenName, c.spoken);
  }
}

TEST_F(ServiceFormBehaviourTest, TheLimitIsShownSaidInWordsAndAUsedUpOneAsSuch) {
  // The blank is built and entered by hand, since it has to be a LimitedBlank for the limit to be
  // adjustable.
  ExchangeModel::BlankRecord& record = world->host.Model().AddBlank(kRecord + 1);
  record.orderTime = World::kCreated;
  auto* limited = new LimitedBlank(ServiceExClass(), kRecord + 1, World::kSession, World::kBlankId);
  EnterBlank(limited, record);
  limited->SetLocalPhones("111");
  limited->SetDestPhones("84951234567");
  limited->Show(0);
  const struct {
    int32_t limit;
    const char* text;
    const char* name;
    const char* description;
  } cases[] = {
      {754, " Макс.длит.:   12:34с.", "Максимальная длительность 12:34", ""},
      {-5, " Макс.длит.:    0:00с.", "Максимальная длительность 0:00", "Лимит разговора исчерпан"},
      {2147483645, " Макс.длит.: неогр.", "Максимальная длительность не ограничена", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    limited->limit = c.limit;
    limited->RefreshTalkInfo();
    const FakeControl& label = form->Control("lblMaxDuration");
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.spokenName, c.name);
    EXPECT_EQ(label.spokenDescription, c.description);
  }
  EXPECT_TRUE(form->view.limitLooksExhausted);
  // Without a destination phone there is no limit to show, so the visible text is emptied while
  // the spoken name says that the limit is undetermined.
  limited->SetDestPhones("");
  limited->RefreshTalkInfo();
  EXPECT_EQ(Text("lblMaxDuration"), "");
  EXPECT_EQ(form->Control("lblMaxDuration").spokenName, "Максимальная длительность не определена");
}

TEST_F(ServiceFormBehaviourTest, FocusByModeGoesToThePartysPhones) {
  const struct {
    int mode;
    const char* field;
  } cases[] = {{1, "edLocPhones"}, {2, "edDestPhones"}, {3, "lbxSLNotes"}};
  // The same blank is shown again each time, so Show moves the focus even when the blank is
  // already bound.
  for (const auto& c : cases) {
    blank->Show(c.mode);
    EXPECT_EQ(form->Focused(), c.field) << c.mode;
  }
}

TEST_F(ServiceFormBehaviourTest, TheAccountPanelKeepsItsScrollingKeysAndTabWalksTheOrder) {
  blank->Show(0);
  form->Focus("wbAccountInfo");
  // A false result means that the window did not take the key, which leaves it to the panel for
  // scrolling.
  for (const uint16_t key : {vk::kUp, vk::kDown, vk::kPageUp, vk::kPageDown})
    EXPECT_FALSE(form->Press(key)) << key;
  EXPECT_EQ(form->CurrentBlank(), blank) << "PgUp scrolled and ran no command";
  EXPECT_TRUE(world->host.Model().blanks[kRecord].operations.empty());

  std::vector<std::string> walked;
  form->Focus("edLocPhones");
  // Each stop is noted before Tab is pressed, so seven rounds list seven fields and the last Tab
  // leads to the eighth stop, checked below.
  for (int i = 0; i < 7; ++i) {
    walked.push_back(form->Focused());
    form->Press(vk::kTab);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"edLocPhones", "edChA", "edDestPhones", "edChB",
                                              "meOrderDate", "meOrderTime", "lbxSLNotes"}));
  EXPECT_EQ(form->Focused(), "wbAccountInfo") << "the hidden duration and the other pages are skipped";
}
}  // namespace
