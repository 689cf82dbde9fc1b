// Tests of the service order window with real keys on the offscreen platform: phones and
// their trailing comma, the ordered date against the creation time, choosing a channel from
// one or several candidates, a channel with its phone in braces, the fields disabled during
// a talk, the service notes list, the talk line, the account panel, the host destroying the
// blank while a list is open, and the names a screen reader reads.
#include "forms/service_form.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <optional>

#include "blank/form_messages.h"
#include "contrast.h"
#include "blank/object_messages.h"
#include "messages/block_builder.h"
#include "protocol/message_codes.h"
#include "forms/duration_text.h"
#include "forms/qt_text.h"
#include "forms/show_list_form.h"
#include "forms/source_sign.h"
#include "scoped_screen.h"
#include "service_window_world.h"
#include "support/text.h"
#include "when_modal.h"

namespace {
constexpr tPTHandle kRecord = 500, kConnection = 0x8001;

class ServiceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<ServiceWindowWorld>();
    form = world->form.get();
    blank = world->AddBlank(kRecord, 7, &handle);
    for (int32_t channel : {3, 4, 5, 9})
      world->host.Model().AddChannel(channel, "700" + std::to_string(channel), "МГЛ", "исход");
  }
  void TearDown() override { world.reset(); }

  void Show() {
    blank->Show(0);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
  void Type(QWidget* field, const char* text) {
    field->setFocus();
    QTest::keyClicks(field, ToQString(text));
  }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->focusWidget(), Qt::Key(key), modifiers);
  }
  void Route(const std::string& phone, std::vector<int32_t> channels) {
    world->host.Model().routes[phone] = {std::move(channels), phone};
  }
  static std::string Text(const QLineEdit* field) { return FromQString(field->text()); }
  // The value of a name in a stored blank text; "-" when the name is absent.
  static std::string StoredValue(const std::string& text, const std::string& name) {
    const std::string lines = "\r\n" + text;
    const size_t at = lines.find("\r\n" + name + "=");
    if (at == std::string::npos) return "-";
    const size_t from = at + name.size() + 3;
    return lines.substr(from, lines.find("\r\n", from) - from);
  }

  ScopedScreen screen{1024, 768, 96};
  std::unique_ptr<ServiceWindowWorld> world;
  TfmServiceExMTF* form = nullptr;
  tServiceExMTF* blank = nullptr;
  tPTHandle handle = 0;
};
}  // namespace

TEST(DurationTextTest, ReadsMinutesAndSecondsOrGivesMinusOne) {
  const struct {
    const char* text;
    int32_t seconds;
  } cases[] = {
      {"   2м. 5с.", 125},   {"    м.  с.", 0},      {"12м.00с.", 720},     {" 0м.59с.", 59},
      {"2м.", -1},          {"2 5с.", -1},          {"xм.5с.", -1},        {"2м.yс.", -1},
      {"-1м.5с.", -1},      {"", -1},               {"99999999999м.0с.", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDurationText(c.text), c.seconds) << Cp1251ToUtf8(c.text);
}

TEST_F(ServiceWindowTest, LoadingShowsTheOrderAndBindingAnotherLeavesNothingOfIt) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  blank->SetNumLKB(9);
  blank->SetServNotes("X,Y");
  blank->SetNotes("first\r\nsecond");
  blank->SetProcTime(EncodeDateTime(2024, 3, 16, 9, 5, 0, 0));
  Show();
  EXPECT_EQ(Text(form->LocalPhonesEdit()), "111");
  EXPECT_EQ(Text(form->DestPhonesEdit()), "84951234567");
  EXPECT_EQ(Text(form->ChannelAEdit()), "");
  EXPECT_EQ(Text(form->ChannelBEdit()), "   9 {7009}");
  EXPECT_EQ(FromQString(form->OrderDateEdit()->text()), "16.03.2024");
  EXPECT_EQ(FromQString(form->OrderTimeEdit()->displayText()), "09:05");
  EXPECT_EQ(form->NotesList()->count(), 2);
  EXPECT_EQ(form->NotesMemo()->toPlainText(), QStringLiteral("first\nsecond"));
  // The account panel shows the blank's information text.
  EXPECT_FALSE(form->GetKeptInfoText().empty());
  EXPECT_TRUE(form->AccountPanel()->toPlainText().contains(QStringLiteral("250")));

  tServiceExMTF* other = world->AddBlank(kRecord + 1, 8);
  other->Show(0);
  EXPECT_EQ(Text(form->LocalPhonesEdit()), "");
  EXPECT_EQ(Text(form->ChannelBEdit()), "");
  EXPECT_EQ(form->NotesList()->count(), 0);
  EXPECT_TRUE(form->NotesMemo()->toPlainText().isEmpty());
}

TEST_F(ServiceWindowTest, TwoPhonesAndATrailingCommaAreStoredWithoutItAndForgetTheChannel) {
  blank->SetNumLKB(9);
  Show();
  Type(form->DestPhonesEdit(), "84951234567,84957654321,");
  Press(Qt::Key_Return);
  EXPECT_EQ(blank->GetDestPhones(), "84951234567,84957654321");
  EXPECT_EQ(blank->NumLKB(), -1);
  EXPECT_EQ(Text(form->DestPhonesEdit()), "84951234567,84957654321");
}

TEST_F(ServiceWindowTest, ADateBeforeCreationStoresTheCreationTimeButACommitStoresItAsTyped) {
  Show();
  QLineEdit* date = form->OrderDateEdit();
  date->setFocus();
  date->setCursorPosition(0);
  QTest::keyClicks(date, QStringLiteral("01012020"));
  Press(Qt::Key_Tab);
  EXPECT_EQ(blank->GetProcTime(), ServiceWindowWorld::kCreated);
  EXPECT_EQ(form->focusWidget(), form->OrderTimeEdit());
  // Tab leaves the caret at the start of the field it leaves.
  form->OrderTimeEdit()->end(false);
  Press(Qt::Key_Tab);
  EXPECT_EQ(form->OrderTimeEdit()->cursorPosition(), 0);

  date->setFocus();
  date->setCursorPosition(0);
  QTest::keyClicks(date, QStringLiteral("01012020"));
  blank->FlushInput();
  EXPECT_EQ(FormatDateTime("DD.MM.YYYY HH:NN", blank->GetProcTime()), "01.01.2020 10:00");
}

TEST_F(ServiceWindowTest, OneCandidateChannelIsTakenOnEnterWithoutAList) {
  blank->SetLocalPhones("111");
  Route("111", {4});
  Show();
  Type(form->ChannelAEdit(), "x");
  bool listShown = false;
  QTimer* watch = WhenModal([&](QWidget* modal) {
    listShown = true;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  Press(Qt::Key_Return);
  EXPECT_FALSE(listShown);
  if (!listShown) delete watch;
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(Text(form->ChannelAEdit()), "   4 {7004}");
  EXPECT_EQ(form->focusWidget(), form->DestPhonesEdit());
}

TEST_F(ServiceWindowTest, ThreeCandidatesOpenAListBelowTheFieldWithTheCurrentChannelChosen) {
  blank->SetLocalPhones("111");
  blank->SetNumLKA(5);
  Route("111", {3, 4, 5});
  Show();
  Type(form->ChannelAEdit(), "x");
  QStringList offered;
  int selected = -1;
  QPoint listTop;
  WhenModal([&](QWidget* modal) {
    auto* list = qobject_cast<TShowListForm*>(modal);
    for (int i = 0; i < list->Items()->count(); ++i) offered << list->Items()->item(i)->text();
    selected = list->Items()->currentRow();
    listTop = list->geometry().topLeft();
    QTest::keyClick(list->Items(), Qt::Key_Escape);
  });
  Press(Qt::Key_Return);
  EXPECT_EQ(offered, QStringList({QStringLiteral("   3 {7003}"), QStringLiteral("   4 {7004}"),
                                  QStringLiteral("   5 {7005}")}));
  EXPECT_EQ(selected, 2);
  QLineEdit* field = form->ChannelAEdit();
  EXPECT_EQ(listTop, field->mapToGlobal(QPoint(0, field->height())));
  // Escape chose nothing: the focus stays in the field and the channel is the one before.
  EXPECT_EQ(form->focusWidget(), field);
  EXPECT_EQ(blank->NumLKA(), 5);

  // Alt+Down opens it as well; Enter in the list takes the item under the selection.
  WhenModal([](QWidget* modal) {
    auto* list = qobject_cast<TShowListForm*>(modal);
    list->Items()->setCurrentRow(1);
    QTest::keyClick(list->Items(), Qt::Key_Return);
  });
  Press(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(Text(field), "   4 {7004}");
  EXPECT_EQ(field->cursorPosition(), field->text().size());
}

TEST_F(ServiceWindowTest, PartyAsListNeverOffersPartyBsChannelNorOneWithoutText) {
  blank->SetLocalPhones("111");
  blank->SetNumLKB(3);
  Route("111", {3, 4, 6});  // 6: the host has no text for it
  Show();
  form->ChannelAEdit()->setFocus();
  Press(Qt::Key_Space);
  // Only channel 4 is left: taken without a list.
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(blank->NumLKB(), 3);
}

TEST_F(ServiceWindowTest, AClickOnTheArrowChoosesAsAltDownInItsField) {
  blank->SetDestPhones("84951234567");
  Route("84951234567", {5});
  Show();
  QTest::mouseClick(form->ChannelBDropDown(), Qt::LeftButton);
  EXPECT_EQ(blank->NumLKB(), 5);
  EXPECT_EQ(form->focusWidget(), form->ChannelBEdit());
}

TEST_F(ServiceWindowTest, WithoutCandidatesEnterKeepsTheFocusInTheChannelField) {
  Show();
  Type(form->ChannelBEdit(), "x");
  Press(Qt::Key_Return);
  EXPECT_EQ(form->focusWidget(), form->ChannelBEdit());
  EXPECT_EQ(blank->NumLKB(), -1);
}

TEST_F(ServiceWindowTest, AChannelWithItsPhoneInBracesBringsThePhoneWhenThePartyHasNone) {
  Show();
  form->ChannelAEdit()->setText(QStringLiteral("  17 {4951112233}"));
  blank->FlushInput();
  EXPECT_EQ(blank->GetLocalPhones(), "4951112233");
  EXPECT_EQ(blank->NumLKA(), 17);

  // With phones of its own the party keeps them.
  form->LocalPhonesEdit()->setText(QStringLiteral("111"));
  form->ChannelAEdit()->setText(QStringLiteral("  17 {4951112233}"));
  blank->FlushInput();
  EXPECT_EQ(blank->GetLocalPhones(), "111");
  EXPECT_EQ(blank->NumLKA(), 17);
}

TEST_F(ServiceWindowTest, TheFieldsOfBothPartiesAreDisabledWhileATalkIsCounted) {
  Show();
  QLineEdit* partyFields[] = {form->LocalPhonesEdit(), form->ChannelAEdit(), form->DestPhonesEdit(),
                              form->ChannelBEdit()};
  const QColor editable = form->OrderDateEdit()->palette().color(QPalette::Base);
  const struct {
    bool connected;
    int32_t seconds;
    bool locked;
  } cases[] = {{true, 5, true}, {true, 0, false}, {false, 5, false}, {true, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.connected << " " << c.seconds);
    world->host.Model().AddConnection(kConnection);
    world->host.Model().blanks[kRecord].connection = c.connected ? kConnection : 0;
    blank->SetTalkSeconds(c.seconds);
    blank->UpdateView();
    for (QLineEdit* field : partyFields) {
      EXPECT_EQ(field->isEnabled(), !c.locked) << field->objectName().toStdString();
      EXPECT_FALSE(field->isReadOnly());
      // Grey, and its text still reads on the grey.
      EXPECT_EQ(field->palette().color(QPalette::Base) != editable, c.locked);
      const QPalette& look = field->palette();
      EXPECT_GE(Contrast(look.color(QPalette::Disabled, QPalette::Text),
                         look.color(QPalette::Disabled, QPalette::Base)),
                4.5);
    }
    for (QLabel* arrow : {form->ChannelADropDown(), form->ChannelBDropDown()})
      EXPECT_EQ(arrow->isEnabled(), !c.locked);
    EXPECT_TRUE(form->OrderDateEdit()->isEnabled());
  }
}

// What the operator was typing in a party field when the talk began is committed before the
// fields lock, as leaving the field would commit it; the focus moves on past the four.
TEST_F(ServiceWindowTest, TypingThatATalkOvertakesIsCommittedBeforeTheFieldsLock) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  Route("111", {4});
  Show();
  world->host.Model().AddConnection(kConnection);
  const struct {
    QLineEdit* (TfmServiceExMTF::*field)() const;
    const char* typed;
  } cases[] = {{&TfmServiceExMTF::DestPhonesEdit, "1"}, {&TfmServiceExMTF::ChannelAEdit, "x"}};
  for (const auto& c : cases) {
    QLineEdit* field = (form->*c.field)();
    SCOPED_TRACE(field->objectName().toStdString());
    world->host.Model().blanks[kRecord].connection = 0;
    blank->UpdateView();
    Type(field, c.typed);
    world->host.Model().blanks[kRecord].connection = kConnection;
    blank->SetTalkSeconds(5);
    blank->UpdateView();
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->OrderDateEdit());
  }
  EXPECT_EQ(blank->GetDestPhones(), "849512345671");
  EXPECT_EQ(Text(form->DestPhonesEdit()), "849512345671");
  // The channel field typed in took its one candidate, as leaving it does.
  EXPECT_EQ(blank->NumLKA(), 4);
  EXPECT_EQ(Text(form->ChannelAEdit()), "   4 {7004}");
}

// During a talk nothing the operator does reaches the parties' fields or, through them, the
// blank: Tab and Shift+Tab pass them by, their accelerators go nowhere, a click neither
// focuses them nor opens a channel list, and keys sent to them are dropped.
TEST_F(ServiceWindowTest, NothingReachesALockedPartyField) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  blank->SetNumLKA(3);
  Route("111", {4});  // one candidate: a list that opened would take it at once
  Route("84951234567", {5});
  Show();
  world->host.Model().AddConnection(kConnection);
  world->host.Model().blanks[kRecord].connection = kConnection;
  blank->SetTalkSeconds(5);
  blank->UpdateView();
  QGuiApplication::clipboard()->setText(QStringLiteral("999"));

  QLineEdit* fields[] = {form->LocalPhonesEdit(), form->ChannelAEdit(), form->DestPhonesEdit(),
                         form->ChannelBEdit()};
  std::vector<QString> shown;
  for (QLineEdit* field : fields) shown.push_back(field->text());
  const auto unchanged = [&](const char* step) {
    for (size_t i = 0; i < std::size(fields); ++i)
      EXPECT_EQ(fields[i]->text(), shown[i]) << step << " " << fields[i]->objectName().toStdString();
    EXPECT_EQ(blank->GetLocalPhones(), "111") << step;
    EXPECT_EQ(blank->GetDestPhones(), "84951234567") << step;
    EXPECT_EQ(blank->NumLKA(), 3) << step;
    EXPECT_EQ(blank->NumLKB(), -1) << step;
    for (QLineEdit* field : fields) EXPECT_NE(form->focusWidget(), field) << step;
  };
  QLineEdit* date = form->OrderDateEdit();
  date->setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  unchanged("shift+tab");
  Press(Qt::Key_Tab);
  EXPECT_EQ(form->focusWidget(), date);
  for (Qt::Key digit : {Qt::Key_1, Qt::Key_2}) {  // "&1.Телефон", "&2.Телефон"
    Press(digit, Qt::AltModifier);
    EXPECT_EQ(form->focusWidget(), date);
  }
  unchanged("accelerators");
  for (QLineEdit* field : fields) {
    SCOPED_TRACE(field->objectName().toStdString());
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("7"));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier},
                                         std::pair{Qt::Key_Down, Qt::AltModifier},
                                         std::pair{Qt::Key_Space, Qt::NoModifier},
                                         std::pair{Qt::Key_Return, Qt::NoModifier}})
      QTest::keyClick(field, key, modifiers);
    unchanged("keys");
  }
  for (QLabel* arrow : {form->ChannelADropDown(), form->ChannelBDropDown()})
    QTest::mouseClick(arrow, Qt::LeftButton);
  unchanged("arrows");

  // The host's request for a party's phones finds nothing to type into: the focus stays.
  blank->Show(1);
  EXPECT_EQ(form->focusWidget(), date);

  // After the talk Shift+Tab reaches them again and the same paste reaches the field.
  world->host.Model().blanks[kRecord].connection = 0;
  blank->UpdateView();
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(form->focusWidget(), form->ChannelBEdit());
  form->DestPhonesEdit()->setFocus(Qt::TabFocusReason);
  form->DestPhonesEdit()->end(false);
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(form->DestPhonesEdit()), "84951234567999");
}

TEST_F(ServiceWindowTest, BackspaceDeletesTheSelectedNoteAndSelectsTheNewLast) {
  blank->SetServNotes("X,Y,Z");
  Show();
  QListWidget* notes = form->NotesList();
  notes->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(notes->currentRow(), 0);  // entering selects the first
  notes->setCurrentRow(2);
  Press(Qt::Key_Backspace);
  EXPECT_EQ(blank->GetServNotes(), "X,Y");
  ASSERT_EQ(notes->count(), 2);
  EXPECT_EQ(notes->currentRow(), 1);
  Press(Qt::Key_Backspace);
  Press(Qt::Key_Backspace);
  EXPECT_EQ(blank->GetServNotes(), "");
  Press(Qt::Key_Backspace);  // an empty list: nothing happens
  EXPECT_EQ(notes->count(), 0);
  form->LocalPhonesEdit()->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(notes->currentRow(), -1);
}

TEST_F(ServiceWindowTest, TheTalkLineShowsMinutesInFourPlacesAndTwoDigitSeconds) {
  blank->SetTalkStart(EncodeDateTime(2024, 3, 15, 10, 3, 0, 0));
  Show();
  const struct {
    int32_t seconds;
    const char* line;
    const char* date;
  } cases[] = {{125, "Разговор    2м.05с.", "15.03.2024 10:03"}, {0, "", ""}};
  for (const auto& c : cases) {
    blank->SetTalkSeconds(c.seconds);
    blank->RefreshTalkInfo();
    EXPECT_EQ(FromQString(form->TalkInfoLabel()->text()), c.line);
    EXPECT_EQ(FromQString(form->TalkDateLabel()->text()), c.date);
  }
}

TEST_F(ServiceWindowTest, TheAccountPanelFollowsTheInformationTextAndNeverTakesTheFocus) {
  Show();
  form->LocalPhonesEdit()->setFocus();
  blank->SetInfoText("  <html><body><b>Счет 42</b></body></html>  ");
  EXPECT_EQ(form->GetKeptInfoText(), "<html><body><b>Счет 42</b></body></html>");
  EXPECT_EQ(FromQString(form->AccountPanel()->toPlainText()), "Счет 42");
  blank->SetInfoText("Бланк не авторизован!");
  EXPECT_EQ(FromQString(form->AccountPanel()->toPlainText()), "Бланк не авторизован!");
  QTest::mouseClick(form->AccountPanel()->viewport(), Qt::LeftButton);
  EXPECT_EQ(form->focusWidget(), form->LocalPhonesEdit());
  EXPECT_TRUE(form->AccountPanel()->isReadOnly());
}

TEST_F(ServiceWindowTest, SpaceInTheNotesTicksServicesFromTheBlanksSelectableOnes) {
  TariffEngine& tariff = world->host.Model().tariff.Engine();
  tariff.AddOrderable({"X", 1500, ""});
  tariff.AddOrderable({"Y", 1600, ""});
  blank->SetLocalPhones("111");
  ASSERT_TRUE(blank->Authorize(false));  // the services of the account come with it
  blank->SetServNotes("y");
  Show();
  StringList offered;
  WhenModal([&](QWidget* modal) {
    auto* list = qobject_cast<TShowListForm*>(modal);
    QListWidget* items = list->CheckItems();
    for (int i = 0; i < items->count(); ++i)
      offered.Add(FromQString(items->item(i)->text()), items->item(i)->checkState() == Qt::Checked);
    if (items->count() < 2) return;  // the check below reports it
    items->item(0)->setCheckState(Qt::Checked);
    items->item(1)->setCheckState(Qt::Unchecked);
    QTest::keyClick(items, Qt::Key_Return);
  });
  form->NotesList()->setFocus();
  Press(Qt::Key_Space);
  ASSERT_EQ(offered.Count(), 2u);
  EXPECT_EQ(offered.Data(1), 1);  // "y" is held as "Y", whatever the case
  EXPECT_EQ(blank->GetServNotes(), "X");
}

TEST_F(ServiceWindowTest, TheHostDestroyingTheBlankWhileTheChannelListIsOpenStoresNothing) {
  blank->SetLocalPhones("111");
  Route("111", {3, 4, 5});
  Show();
  form->ChannelAEdit()->setFocus();
  WhenModal([&](QWidget* modal) {
    ObjectManager->ReleaseHandle(handle);  // what the host's destroy message does
    auto* list = qobject_cast<TShowListForm*>(modal);
    list->Items()->setCurrentRow(1);
    QTest::keyClick(list->Items(), Qt::Key_Return);
  });
  Press(Qt::Key_Space);
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(Text(form->ChannelAEdit()), "");
}

// The host unbinds or rebinds the window from inside a call-out of the load: the half-filled
// fields are never stored into the blank being loaded.
TEST_F(ServiceWindowTest, AHostThatRebindsWhileTheWindowLoadsLeavesTheBlankAsItWas) {
  const auto hide = [](ServiceWindowWorld& w) { w.form->Hide(); };
  const auto showOther = [](ServiceWindowWorld& w) { w.AddBlank(kRecord + 1, 8)->Show(0); };
  const struct {
    uint32_t callOut;
    void (*react)(ServiceWindowWorld&);
  } cases[] = {{HCM_BLANK_GET_CONN, hide}, {HCM_BLANK_GET_CONN, showOther},
               {HCM_BLANK_GET_CALL, hide}, {HCM_BLANK_GET_CALL, showOther}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "call-out " << c.callOut);
    TearDown();
    SetUp();
    blank->SetLocalPhones("111");
    blank->SetDestPhones("84951234567");
    blank->SetNumLKA(4);
    blank->SetServNotes("X");
    blank->SetNotes("note");
    blank->SetOrderedDuration(300);
    const TDateTime ordered = blank->GetProcTime();
    bool reacted = false;
    world->host.Script(c.callOut, [&](tPTHandle, BlockView&) {
      if (!reacted) {
        reacted = true;
        c.react(*world);
      }
      return false;
    });
    {
      tReentrantScope scope;  // as the host's show message holds one
      blank->Show(0);
    }
    ASSERT_TRUE(reacted);
    EXPECT_EQ(blank->GetLocalPhones(), "111");
    EXPECT_EQ(blank->GetDestPhones(), "84951234567");
    EXPECT_EQ(blank->NumLKA(), 4);
    EXPECT_EQ(blank->GetServNotes(), "X");
    EXPECT_EQ(blank->Notes(), "note");
    EXPECT_EQ(blank->GetOrderedDuration(), 300);
    EXPECT_EQ(blank->GetProcTime(), ordered);
  }
}

// The host destroys the blank it was asked to show while it is told that the window hid the
// one shown before: the window binds nothing rather than a blank about to be freed.
TEST_F(ServiceWindowTest, ABlankDestroyedWhileTheWindowHidesIsNeverBound) {
  Show();
  tPTHandle otherHandle = 0;
  tServiceExMTF* other = world->AddBlank(kRecord + 1, 8, &otherHandle);
  world->host.Script(HCM_FORM_HIDDEN, [&](tPTHandle, BlockView&) {
    ObjectManager->ReleaseHandle(otherHandle);
    return true;
  });
  {
    tReentrantScope scope;
    other->Show(0);
    EXPECT_EQ(form->CurrentBlank(), nullptr);
  }
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ServiceWindowTest, EveryFocusableControlHasANameAndTabWalksTheOrder) {
  Show();
  std::vector<QWidget*> focusable;
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->focusPolicy() & Qt::TabFocus) focusable.push_back(w);
  ASSERT_FALSE(focusable.empty());
  for (QWidget* w : focusable)
    EXPECT_FALSE(w->accessibleName().trimmed().isEmpty()) << w->objectName().toStdString();
  EXPECT_EQ(form->LocalPhonesEdit()->accessibleName(), ToQString("1.Телефон"));
  EXPECT_EQ(form->ChannelBEdit()->accessibleName(), ToQString("Канал"));
  EXPECT_EQ(form->NotesList()->accessibleName(), ToQString("Отметки"));

  std::vector<std::string> walked;
  form->LocalPhonesEdit()->setFocus();
  for (int i = 0; i < 6; ++i) {
    walked.push_back(form->focusWidget()->objectName().toStdString());
    Press(Qt::Key_Tab);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"edLocPhones", "edChA", "edDestPhones", "edChB",
                                              "meOrderDate", "meOrderTime"}));
  EXPECT_EQ(form->focusWidget(), form->NotesList());  // the hidden duration is skipped
}

TEST_F(ServiceWindowTest, FocusByModeGoesToThePartysPhones) {
  const struct {
    int mode;
    const char* field;
  } cases[] = {{1, "edLocPhones"}, {2, "edDestPhones"}, {3, "lbxSLNotes"}};
  for (const auto& c : cases) {
    blank->Show(c.mode);
    ASSERT_NE(form->focusWidget(), nullptr);
    EXPECT_EQ(form->focusWidget()->objectName().toStdString(), c.field) << c.mode;
  }
}

// The host destroys the blank while the window runs a list, a question or a field's exit
// handler: the blank is freed once that returns, and from the destroy on the host hears of
// nothing but the window going away: no channel lookup, no question about the blank's calls,
// no tariff request.
TEST_F(ServiceWindowTest, AfterTheHostDestroysTheBlankOnlyTheWindowGoingAwayReachesIt) {
  enum class When { InTheList, InTheQuestion, OnACallOut };
  const struct {
    const char* name;
    When when;
    uint32_t callOut;  // OnACallOut: the exit handler's call-out that the host answers so
    QLineEdit* (TfmServiceExMTF::*field)() const;
    const char* typed;  // into the field before the key; nullptr: only the focus
    int key;
  } cases[] = {
      {"Space opens the channel list", When::InTheList, 0, &TfmServiceExMTF::ChannelAEdit, nullptr,
       Qt::Key_Space},
      {"Enter in a changed channel field opens the list", When::InTheList, 0,
       &TfmServiceExMTF::ChannelAEdit, "x", Qt::Key_Return},
      {"Alt+Down opens the called party's list", When::InTheList, 0, &TfmServiceExMTF::ChannelBEdit,
       nullptr, Qt::Key_Down},
      {"the local phones' exit asks for party A's call", When::OnACallOut, HCM_BLANK_GET_CALL,
       &TfmServiceExMTF::LocalPhonesEdit, "222", Qt::Key_Tab},
      {"the called phones' exit asks the tariff engine", When::OnACallOut, HCM_TARIFF_REQUEST,
       &TfmServiceExMTF::DestPhonesEdit, "84951234567", Qt::Key_Tab},
      {"the archive question, a channel typed", When::InTheQuestion, 0,
       &TfmServiceExMTF::ChannelAEdit, "x", Qt::Key_End},
      {"the archive question, a phone typed", When::InTheQuestion, 0,
       &TfmServiceExMTF::DestPhonesEdit, "84951234567", Qt::Key_End},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    blank->SetLocalPhones("111");
    blank->SetDestPhones("333");
    Route("111", {3, 4, 5});
    Route("333", {3, 4, 5});
    Show();
    QLineEdit* field = (form->*c.field)();
    if (c.typed) {
      Type(field, c.typed);
    } else {
      field->setFocus();
    }
    std::optional<size_t> destroyed;  // the trace's size when the destroy returned
    size_t destroying = 0;            // and when it began
    const auto destroy = [&] {
      if (destroyed) return;
      destroying = world->host.GetTrace().Size();
      {
        tReentrantScope scope;  // as the host's destroy message holds one
        int32_t rc = -1;
        DispatchObjectMessage(handle, PTM_OBJECT_DESTROY, nullptr, &rc);
      }
      destroyed = world->host.GetTrace().Size();
    };
    if (c.when == When::OnACallOut) {
      world->host.Script(c.callOut, [&](tPTHandle, BlockView&) {
        destroy();
        return false;
      });
    } else {
      WhenModal([&](QWidget* modal) {
        destroy();
        if (auto* list = qobject_cast<TShowListForm*>(modal)) {
          list->Items()->setCurrentRow(1);
          QTest::keyClick(list->Items(), Qt::Key_Return);
        } else {
          modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        }
      });
    }
    Press(c.key, c.key == Qt::Key_Down ? Qt::AltModifier : Qt::NoModifier);
    ASSERT_TRUE(destroyed.has_value());
    EXPECT_EQ(ObjectManager->DeferredCount(), 0) << "freed once the window's handler returned";
    EXPECT_EQ(form->CurrentBlank(), nullptr);
    EXPECT_FALSE(form->isVisible());
    // The blank ended inside the destroy: its window went away then, and nothing follows.
    std::vector<std::string> told;
    std::string trace;
    const auto& entries = world->host.GetTrace().Entries();
    bool hidden = false;
    for (size_t i = destroying; i < *destroyed; ++i)
      hidden = hidden || std::string(entries[i].Name()) == "HCM_FORM_HIDDEN";
    EXPECT_TRUE(hidden) << "the window told the host it is hidden inside the destroy";
    for (size_t i = *destroyed; i < entries.size(); ++i) {
      told.emplace_back(entries[i].Name());
      trace += entries[i].ToText() + "\n";
    }
    EXPECT_EQ(told, std::vector<std::string>{}) << trace;
  }
}

// The host shows the window without stored data while an order is bound to it (the window
// is already up, or comes up for it): the order's fields stay in sight, and the commit that
// follows (the window hidden, or an operation committing every field) stores what the order
// had, or what the operator typed, never emptied fields.
TEST_F(ServiceWindowTest, ShowingTheWindowWithoutDataLeavesTheBoundOrderAsItWas) {
  const auto hide = [](ServiceWindowWorld&, tServiceExMTF*) {
    int32_t rc = -1;
    DispatchFormMessage(0, PTM_FORM_HIDE, nullptr, &rc);
  };
  const auto flush = [](ServiceWindowWorld&, tServiceExMTF* b) { b->FlushInput(); };
  const auto bindOther = [](ServiceWindowWorld& w, tServiceExMTF*) { w.AddBlank(kRecord + 1, 8)->Show(0); };
  const struct {
    const char* name;
    const char* typed;  // into the local phones before the window message; nullptr: nothing
    void (*commit)(ServiceWindowWorld&, tServiceExMTF*);
  } cases[] = {
      {"hidden", nullptr, hide},
      {"flushed", nullptr, flush},
      {"another order bound", nullptr, bindOther},
      {"typed, then hidden", "222", hide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    blank->SetLocalPhones("111");
    blank->SetDestPhones("84951234567");
    blank->SetServNotes("X,Y");
    blank->SetNotes("first\r\nsecond");
    blank->SetProcTime(EncodeDateTime(2024, 3, 16, 9, 5, 0, 0));
    Show();
    if (c.typed) {
      form->LocalPhonesEdit()->clear();
      Type(form->LocalPhonesEdit(), c.typed);
    }
    std::string before;
    blank->SaveToText(before);

    BlockBuilder show = BlockBuilder::ToModule(PTM_FORM_SHOW);  // no data
    int32_t rc = -1;
    ASSERT_TRUE(DispatchFormMessage(0, PTM_FORM_SHOW, show.Data(), &rc));
    EXPECT_EQ(form->CurrentBlank(), blank);
    EXPECT_EQ(Text(form->DestPhonesEdit()), "84951234567");
    EXPECT_EQ(form->NotesMemo()->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_EQ(form->OrderNoLabel()->text(), QStringLiteral("7"));

    c.commit(*world, blank);
    std::string after;
    blank->SaveToText(after);
    for (const char* name : {"localPhones", "destPhones", "ServNotes", "17.Count", "17.0", "17.1", "3"}) {
      const std::string expected =
          c.typed && std::string(name) == "localPhones" ? c.typed : StoredValue(before, name);
      EXPECT_EQ(StoredValue(after, name), expected) << name << " in " << Cp1251ToUtf8(after);
    }
  }
}

// Shown without data and with no order bound, the window shows nothing of the order it
// showed last: no header, no fields, no history, no talk, and the fields that a talk
// disabled are open again.
TEST_F(ServiceWindowTest, TheEmptyWindowShowsNothingOfTheOrderBefore) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  blank->SetServNotes("X");
  blank->SetNotes("note");
  blank->History().Add("принят", ServiceWindowWorld::kCreated);
  world->host.Model().AddConnection(kConnection);
  world->host.Model().blanks[kRecord].connection = kConnection;
  blank->SetTalkSeconds(125);
  Show();
  blank->RefreshTalkInfo();
  ASSERT_FALSE(form->LocalPhonesEdit()->isEnabled());
  ASSERT_FALSE(form->TalkInfoLabel()->text().isEmpty());

  int32_t rc = -1;
  ASSERT_TRUE(DispatchFormMessage(0, PTM_FORM_HIDE, nullptr, &rc));
  BlockBuilder show = BlockBuilder::ToModule(PTM_FORM_SHOW);
  ASSERT_TRUE(DispatchFormMessage(0, PTM_FORM_SHOW, show.Data(), &rc));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(form->OrderNoLabel()->text(), QString());
  EXPECT_EQ(form->DateLabel()->text(), QString());
  EXPECT_EQ(form->PaymentTypeLabel()->text(), ToQString("Служебный2"));
  EXPECT_EQ(form->SourceSign()->Code(), 0);
  for (QLineEdit* field : {form->LocalPhonesEdit(), form->DestPhonesEdit(), form->ChannelAEdit(),
                           form->ChannelBEdit()}) {
    EXPECT_EQ(Text(field), "") << field->objectName().toStdString();
    EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
  }
  EXPECT_EQ(form->NotesList()->count(), 0);
  EXPECT_TRUE(form->NotesMemo()->toPlainText().isEmpty());
  EXPECT_TRUE(form->HistoryView()->toPlainText().isEmpty());
  EXPECT_TRUE(form->TalkInfoLabel()->text().isEmpty());
  EXPECT_TRUE(form->AccountPanel()->toPlainText().isEmpty());
  EXPECT_FALSE(form->HasBlankMenu());
}
