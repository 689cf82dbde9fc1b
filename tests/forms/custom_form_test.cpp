// Tests of the blank window with real key events on the offscreen platform: binding and
// rebinding, read-only blanks, the confirmed commands and the host destroying a blank while
// a question is open, field navigation through exit handlers, accelerators, the history
// page, the stored view, deactivation, Esc, page turning and the keys offered to the host.
#include "forms/custom_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

#include "blank/date_stamp.h"
#include "blank/form_messages.h"
#include "messages/block_builder.h"
#include "protocol/message_codes.h"
#include "forms/message_form.h"
#include "forms/source_sign.h"
#include "protocol/window_messages.h"
#include "scoped_screen.h"
#include "support/date_time.h"
#include "support/text.h"
#include "test_blank_form.h"
#include "translation_file_fixture.h"
#include "when_modal.h"

namespace {
// Runs the blank window inside a BlankWindowWorld and checks both what it shows and what the host
// model recorded. A test typically binds a blank with Show, sends keys to the focused widget with
// Press, and then reads the model's operations, the trace or the form's exits. These records pile
// up, so a test empties them just before the step it judges. A question opened by a key runs
// inside Press, so the WhenModal action that answers it must be set up before the key is sent.
constexpr tPTHandle kRecordA = 500, kRecordB = 510;
const TDateTime kOrderTime = EncodeDateTime(2005, 8, 10, 14, 5, 0, 0);

// The name must be the object name of a button in the dialog, such as OK or Cancel. The click is
// synchronous: the button's handlers have run when this returns.
void ClickButton(QWidget* dialog, const char* name) {
  dialog->findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

class BlankWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<BlankWindowWorld>();
    form = world->form.get();
    blank = world->AddBlank(kRecordA, 12, kOrderTime, true, &handle);
  }
  void TearDown() override {
    // The second length is static and outlives the window, so the short one set by the archive
    // test must not reach later tests.
    TMessageForm::SetSecondLengthForTests(1000);
    world.reset();
  }

  // Binds as the host's Show message does, and makes the window the active one.
  void Show(tRMTBlank* b) {
    b->Show(0);
    if (form->isVisible()) {
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
  }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, Qt::Key(key), modifiers);
  }
  std::vector<std::string> Operations(tPTHandle record = kRecordA) {
    return world->host.Model().blanks[record].operations;
  }
  // The names of the messages to the host with these codes, in the order they were sent.
  std::vector<std::string> Told(std::initializer_list<const char*> names) {
    std::vector<std::string> told;
    for (const TraceEntry& entry : world->host.GetTrace().Entries())
      for (const char* name : names)
        if (entry.Name() == name) told.push_back(name);
    return told;
  }

  // The scale factor is the screen width over 1024, so at this width the window stands unscaled.
  // The screen is made before the world and outlives it.
  ScopedScreen screen{1024, 768, 96};
  std::unique_ptr<BlankWindowWorld> world;
  TestBlankForm* form = nullptr;
  TestBlank* blank = nullptr;
  tPTHandle handle = 0;
};

TEST_F(BlankWindowTest, BindingFillsTheHeaderAndShowsTheWindow) {
  Show(blank);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CurrentBlank(), blank);
  EXPECT_EQ(blank->Form(), form);
  EXPECT_EQ(blank->ShowCount(), 1);
  EXPECT_EQ(form->OrderNoLabel()->text(), QStringLiteral("12"));
  EXPECT_EQ(form->DateLabel()->text(), QStringLiteral("10.08.2005 14:05"));
  EXPECT_EQ(form->PaymentTypeLabel()->text(), ToQString("Тестовый"));
  EXPECT_EQ(form->windowTitle(), ToQString("Тестовый"));
  // Each update section opened while the header was filled has been closed again.
  EXPECT_EQ(form->UpdatingCount(), 0);
  EXPECT_TRUE(form->HasBlankMenu());
  EXPECT_EQ(form->TabStrip()->currentIndex(), 0);
  EXPECT_EQ(form->focusWidget(), form->edFirst);  // the first tab stop
  // With nothing bound before, there is no blank to report hidden: the list holds the one shown
  // message.
  EXPECT_EQ(Told({"HCM_FORM_SHOWN", "HCM_FORM_HIDDEN"}), std::vector<std::string>{"HCM_FORM_SHOWN"});
}

TEST_F(BlankWindowTest, RebindingCommitsTheOldFieldThenTellsHiddenThenShown) {
  TestBlank* other = world->AddBlank(kRecordB, 13, kOrderTime, true);
  Show(blank);
  form->edSecond->setFocus();
  // Moving the focus to edSecond has just committed edFirst; without this the list would hold that
  // commit as well.
  form->exits.clear();
  world->host.GetTrace().Clear();
  Show(other);
  EXPECT_EQ(form->exits, std::vector<std::string>{"edSecond commit"});
  EXPECT_EQ(Told({"HCM_FORM_SHOWN", "HCM_FORM_HIDDEN"}),
            (std::vector<std::string>{"HCM_FORM_HIDDEN", "HCM_FORM_SHOWN"}));
  EXPECT_EQ(form->CurrentBlank(), other);
  EXPECT_EQ(blank->Form(), nullptr);
  EXPECT_EQ(form->OrderNoLabel()->text(), QStringLiteral("13"));
}

TEST_F(BlankWindowTest, ArchivedAndAnnulledBlanksAreReadOnlyAndEscOnlyUnbinds) {
  struct Case {
    int32_t status;
    uint8_t sign;
    QColor colour;
  } cases[] = {{bsArchived, 0x34, Qt::blue}, {bsAnnulled, 0xFD, Qt::red}};
  for (const Case& c : cases) {
    // Adding the status gives each case a host record of its own, so the operations read below
    // cannot come from the other case.
    TestBlank* readOnly = world->AddBlank(kRecordB + c.status, 20, kOrderTime, false);
    readOnly->SetStatus(c.status);
    Show(readOnly);
    EXPECT_FALSE(form->Header()->isEnabled());
    EXPECT_FALSE(form->MainFieldsPage()->isEnabled());
    EXPECT_FALSE(form->AddFieldsPage()->isEnabled());
    EXPECT_TRUE(form->HistoryPage()->isEnabled());
    EXPECT_TRUE(form->TabStrip()->isEnabled());
    for (QAction* action : form->BlankMenu()->actions()) {
      // Separators carry no command. Every other action must be both disabled and invisible, as
      // the check on the next line fails when either still holds.
      if (action->isSeparator()) continue;
      EXPECT_FALSE(action->isEnabled() || action->isVisible()) << action->objectName().toStdString();
    }
    EXPECT_EQ(form->SourceSign()->Code(), c.sign);
    EXPECT_EQ(form->SourceSign()->Colour(), c.colour);
    Press(Qt::Key_End);  // the menu's shortcut is off
    EXPECT_TRUE(Operations(kRecordB + c.status).empty());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->CurrentBlank(), nullptr);
  }
  // The same key on an editable blank raises this count to 1, as the next test shows; here both
  // Esc presses must leave it alone.
  EXPECT_EQ(world->host.Model().sessions[BlankWindowWorld::kSession].returnedToQueue, 0);
}

TEST_F(BlankWindowTest, EscOnAnEditableBlankReturnsItToTheQueue) {
  Show(blank);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(world->host.Model().sessions[BlankWindowWorld::kSession].returnedToQueue, 1);
}

TEST_F(BlankWindowTest, ArchiveAsksAndOnlyOkArchives) {
  // Shortens the question's countdown so that the first case can wait for it to run out.
  TMessageForm::SetSecondLengthForTests(5);
  Show(blank);
  // Left alone, the question times out: nothing happens.
  QString question;
  // The action reads the text and presses nothing, so Press returns only after the countdown has
  // closed the question. It may capture the local by reference because it runs inside that Press.
  WhenModal([&](QWidget* dialog) { question = dialog->findChild<QLabel*>("Message")->text(); });
  Press(Qt::Key_End);
  EXPECT_EQ(question, ToQString("Архивировать бланк?"));
  EXPECT_TRUE(Operations().empty());
  EXPECT_EQ(form->CurrentBlank(), blank);  // the question did not count as leaving the window
  WhenModal([](QWidget* dialog) { ClickButton(dialog, "Cancel"); });
  Press(Qt::Key_End);
  EXPECT_TRUE(Operations().empty());
  WhenModal([](QWidget* dialog) { ClickButton(dialog, "OK"); });
  Press(Qt::Key_End);
  // The list holds one entry after three presses of End, so neither the question that timed out
  // nor the cancelled one reached the host.
  EXPECT_EQ(Operations(), std::vector<std::string>{"archive"});
}

TEST_F(BlankWindowTest, BlankDestroyedWhileTheQuestionIsOpenGetsNothingMore) {
  Show(blank);
  bool hiddenInTheDestroy = false;
  WhenModal([&](QWidget* dialog) {
    world->host.GetTrace().Clear();
    ObjectManager->ReleaseHandle(handle);  // what the host's destroy message does
    for (const TraceEntry& entry : world->host.GetTrace().Entries())
      hiddenInTheDestroy = hiddenInTheDestroy || std::string(entry.Name()) == "HCM_FORM_HIDDEN";
    world->host.GetTrace().Clear();
    ClickButton(dialog, "OK");
  });
  Press(Qt::Key_End);
  EXPECT_TRUE(Operations().empty());
  EXPECT_EQ(ObjectManager->FindObject(handle), nullptr);
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_FALSE(form->isVisible());
  // The blank ended inside the destroy, its window going away then; after it not even the
  // operator's number that archiving asks first.
  EXPECT_TRUE(hiddenInTheDestroy);
  std::vector<std::string> told;
  for (const TraceEntry& entry : world->host.GetTrace().Entries()) told.emplace_back(entry.Name());
  EXPECT_EQ(told, std::vector<std::string>{});
}

TEST_F(BlankWindowTest, TabShiftTabAndEnterRunTheExitHandlers) {
  using Field = QLineEdit* TestBlankForm::*;
  // The handler names edThird in the first two cases, but only Enter follows it: Tab still goes to
  // edSecond, the next field. With no target named, Enter moves as Tab does.
  struct Case {
    const char* name;
    Field start;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool handlerChoosesThird;
    Field expected;
  } cases[] = {
      {"tab", &TestBlankForm::edFirst, Qt::Key_Tab, Qt::NoModifier, true,
       &TestBlankForm::edSecond},
      {"enter, handler chooses", &TestBlankForm::edFirst, Qt::Key_Return, Qt::NoModifier, true,
       &TestBlankForm::edThird},
      {"enter", &TestBlankForm::edFirst, Qt::Key_Return, Qt::NoModifier, false,
       &TestBlankForm::edSecond},
      {"shift+tab", &TestBlankForm::edSecond, Qt::Key_Backtab, Qt::ShiftModifier, false,
       &TestBlankForm::edFirst},
  };
  Show(blank);
  for (const Case& c : cases) {
    (form->*c.start)->setFocus();
    form->enterTarget = c.handlerChoosesThird ? form->edThird : nullptr;
    // Focusing the start field may itself commit the field left by the previous case, so the list
    // is emptied after it.
    form->exits.clear();
    Press(c.key, c.modifiers);
    EXPECT_EQ(form->focusWidget(), form->*c.expected) << c.name;
    // One entry in all: the handler runs as navigate before the move, and the loss of focus that
    // follows must not run it again as commit.
    EXPECT_EQ(form->exits,
              std::vector<std::string>{(form->*c.start)->objectName().toStdString() + " navigate"})
        << c.name;
    EXPECT_EQ(form->LastFocused(), form->*c.expected) << c.name;
  }
  // Moving on by other means commits the field left; a memo keeps its Tab.
  form->exits.clear();
  // The last case, Shift+Tab, left the focus on edFirst, which is why that is the field committed
  // here.
  form->edNotes->setFocus();
  EXPECT_EQ(form->exits, std::vector<std::string>{"edFirst commit"});
  Press(Qt::Key_Tab);
  EXPECT_EQ(form->focusWidget(), form->edNotes);
  EXPECT_EQ(form->edNotes->toPlainText(), QStringLiteral("\t"));
}

TEST_F(BlankWindowTest, AltDigitMovesToTheLabelledFieldAfterTheExitHandler) {
  Show(blank);
  form->edSecond->setFocus();
  form->exits.clear();
  // The 7 is the marked character of the caption "&7.Дата", and that label's buddy is edDate. The
  // move counts as navigation, so edSecond's handler runs as navigate and not as commit.
  Press(Qt::Key_7, Qt::AltModifier);
  EXPECT_EQ(form->focusWidget(), form->edDate);
  EXPECT_EQ(form->exits, std::vector<std::string>{"edSecond navigate"});
  // A character no caption has moves nothing and is not offered to the host.
  form->exits.clear();
  world->host.Model().offeredKeys.clear();
  Press(Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(form->focusWidget(), form->edDate);
  EXPECT_TRUE(form->exits.empty());
  EXPECT_TRUE(world->host.Model().offeredKeys.empty());
}

TEST_F(BlankWindowTest, AltCharactersPressCheckToggleAndEnterGroups) {
  Show(blank);
  struct Case {
    const char* name;
    char16_t letter;  // lower case, as the keyboard types it
  } cases[] = {
      {"button", u'п'},
      {"radio", u'с'},
      {"check box", u'у'},
      {"group box: its first control", u'а'},
      {"label of a disabled field: nothing moves", u'в'},
  };
  for (const Case& c : cases) {
    // Each case starts from edFirst. Coming back from edParty after the group box case adds
    // nothing to exits, because edParty has no exit handler registered.
    form->edFirst->setFocus();
    // A Russian layout's letter key: Qt names it by the upper-case letter.
    const QChar letter(c.letter);
    // The event carries the key in upper case and the text in lower case: for the button the key
    // is П (0x041F) and the text п (0x043F). The window must match the caption "&Проверить" from
    // these.
    QKeyEvent press(QEvent::KeyPress, letter.toUpper().unicode(), Qt::AltModifier, QString(letter));
    QApplication::sendEvent(form->focusWidget(), &press);
    if (c.letter == u'а') {
      EXPECT_EQ(form->focusWidget(), form->edParty) << c.name;
    } else {
      // Pressing, selecting and toggling act on the control without taking the focus from the
      // field being edited.
      EXPECT_EQ(form->focusWidget(), form->edFirst) << c.name;
    }
  }
  EXPECT_EQ(form->checkClicks, 1);
  EXPECT_TRUE(form->rbUrgent->isChecked());
  EXPECT_TRUE(form->cbNotify->isChecked());
  // Only the group box and the label moved the focus, each after the field's handler.
  EXPECT_EQ(form->exits, (std::vector<std::string>{"edFirst navigate"}));
}

TEST_F(BlankWindowTest, ActivationAsksTheHostFirst) {
  Show(blank);
  EXPECT_EQ(form->activations, 1);
  world->host.Model().activateCheck = 1;  // the host keeps the window from being activated
  QWidget other;
  other.show();
  other.activateWindow();
  // The other window's activation has unbound and hidden the form, so the Show below goes through
  // binding and activation anew, this time with the host refusing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  Show(blank);
  EXPECT_EQ(form->activations, 1);
}

// The history view's lines, and those of them in bold.
struct HistoryLines {
  std::vector<QString> lines, bold;
  bool operator==(const HistoryLines&) const = default;
};
HistoryLines ShownHistory(const QPlainTextEdit* view) {
  HistoryLines shown;
  for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
    shown.lines.push_back(b.text());
    if (b.begin().fragment().charFormat().fontWeight() == QFont::Bold) shown.bold.push_back(b.text());
  }
  return shown;
}

TEST_F(BlankWindowTest, HistoryOfTwoDaysHasTwoBoldHeadings) {
  blank->History().Add("первая", EncodeDateTime(2026, 12, 14, 9, 30, 5, 0));
  blank->History().Add("вторая", EncodeDateTime(2026, 12, 14, 23, 59, 59, 0));
  blank->History().Add("третья", EncodeDateTime(2026, 12, 15, 0, 0, 1, 0));
  Show(blank);
  const std::vector<QString> expected = {
      ToQString("14 Декабрь 2026"), ToQString("    09:30:05 первая"),
      ToQString("    23:59:59 вторая"), ToQString("15 Декабрь 2026"),
      ToQString("    00:00:01 третья")};
  const HistoryLines shown = ShownHistory(form->HistoryView());
  EXPECT_EQ(shown.lines, expected);
  EXPECT_EQ(shown.bold, (std::vector<QString>{expected[0], expected[3]}));
  EXPECT_EQ(form->HistoryView()->textCursor().position(),
            form->HistoryView()->document()->characterCount() - 1);
}

// A refresh appends what was added at the history's end and fills the view anew for any other
// change; either way the view shows what a window shown the history at once shows.
TEST_F(BlankWindowTest, AHistoryThatChangesBetweenRefreshesShowsAsAWholeFill) {
  struct Change {
    const char* text;
    TDateTime time;
  };
  const std::vector<std::vector<Change>> steps = {
      {{"принят", EncodeDateTime(2026, 12, 14, 9, 30, 5, 0)}},
      {{"вызов A", EncodeDateTime(2026, 12, 14, 9, 31, 0, 0)},
       {"вызов B", EncodeDateTime(2026, 12, 14, 9, 32, 0, 0)}},
      {{"полночь", EncodeDateTime(2026, 12, 15, 0, 0, 1, 0)}},         // a new day's heading
      {{"раньше", EncodeDateTime(2026, 12, 14, 9, 30, 30, 0)}},        // into the middle
      {{"позже", EncodeDateTime(2026, 12, 16, 8, 0, 0, 0)}},           // after the refill
  };
  Show(blank);
  QPlainTextEdit* view = form->HistoryView();
  for (const std::vector<Change>& step : steps) {
    for (const Change& change : step) blank->History().Add(change.text, change.time);
    blank->Refresh();
    const HistoryLines refreshed = ShownHistory(view);
    blank->Hide();
    Show(blank);
    EXPECT_EQ(refreshed, ShownHistory(view)) << "after adding " << step.front().text;
    EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);
  }
  EXPECT_EQ(ShownHistory(view).bold.size(), 3u);
}

TEST_F(BlankWindowTest, ARefreshLeavesTheHistoryWhereTheOperatorMovedUntilItChanges) {
  // TDateTime counts days, so i / 86400.0 sets the entries one second apart, from 14:05:00 to
  // 14:05:39 of the same day.
  for (int i = 0; i < 40; ++i)
    blank->History().Add("запись " + std::to_string(i), kOrderTime + i / 86400.0);
  Show(blank);
  QPlainTextEdit* view = form->HistoryView();
  view->moveCursor(QTextCursor::Start);
  blank->Refresh();
  EXPECT_EQ(view->textCursor().position(), 0);
  // One day later than the order time, so the entry is the newest. A changed history is filled in
  // again and the view goes to its end, giving up the position the operator chose.
  blank->History().Add("новая", kOrderTime + 1);
  blank->Refresh();
  EXPECT_TRUE(view->toPlainText().contains(ToQString("новая")));
  EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);
}

TEST_F(BlankWindowTest, StoredBlankShowsOnlyItsHistoryWithoutMenu) {
  // Key 1 is the order number that the header shows as 77, and H.Count tells how many H. lines
  // follow.
  const std::string text = "1=77\r\n2=" + DateToStamp(kOrderTime) +
                           "\r\nH.Count=2\r\nH.0=H2005081014\r\nH.1=I0500принят\r\n";
  // The size is one more than the text's length, so the closing zero is passed along with the
  // text.
  form->ShowStored(reinterpret_cast<const uint8_t*>(text.c_str()), int32_t(text.size() + 1));
  EXPECT_TRUE(form->isVisible());
  // Stored data is shown through the window's own view blank, not through the blank that SetUp
  // entered for the host's record.
  EXPECT_EQ(form->CurrentBlank(), form->ViewBlank());
  EXPECT_TRUE(form->ViewBlank()->ViewOnly());
  EXPECT_EQ(form->OrderNoLabel()->text(), QStringLiteral("77"));
  EXPECT_FALSE(form->HasBlankMenu());
  EXPECT_FALSE(form->Header()->isEnabled());
  EXPECT_FALSE(form->MainFieldsPage()->isEnabled());
  EXPECT_FALSE(form->AddFieldsPage()->isEnabled());
  EXPECT_TRUE(form->HistoryPage()->isEnabled());
  EXPECT_TRUE(form->HistoryView()->toPlainText().contains(ToQString("принят")));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  // With no menu End must ask nothing; no action is set up here that would answer a question.
  Press(Qt::Key_End);
  Press(Qt::Key_Escape);  // no menu: Esc only unbinds
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(world->host.Model().sessions[BlankWindowWorld::kSession].returnedToQueue, 0);
}

// The host binds a blank of its own while it is told the window shows stored data: that
// blank keeps its menu and editable fields.
TEST_F(BlankWindowTest, ABlankTheHostBindsWhileStoredDataShowsStaysEditable) {
  bool bound = false;
  world->host.Script(HCM_FORM_SHOWN, [&](tPTHandle, BlockView&) {
    // Showing the blank sends HCM_FORM_SHOWN again and so re-enters this script; without the flag
    // it would bind again at each level.
    if (!bound) {
      bound = true;
      // This binding takes place while ShowStored is still running. When the script returns,
      // ShowStored must not put its view-only state on the blank that has taken the window over.
      blank->Show(0);
    }
    return true;
  });
  const std::string text = "1=77\r\nH.Count=0\r\n";
  form->ShowStored(reinterpret_cast<const uint8_t*>(text.c_str()), int32_t(text.size() + 1));
  ASSERT_TRUE(bound);
  EXPECT_EQ(form->CurrentBlank(), blank);
  EXPECT_TRUE(form->HasBlankMenu());
  EXPECT_TRUE(form->Header()->isEnabled());
  EXPECT_TRUE(form->MainFieldsPage()->isEnabled());
}

TEST_F(BlankWindowTest, WindowMessagesShowStoredDataHideAndAnswerTheOrigin) {
  int32_t rc = -1;
  BlockBuilder stored = BlockBuilder::ToModule(PTM_FORM_SHOW);
  stored.PutArea("data", std::string("1=31\r\nH.Count=0\r\n") + '\0');
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_SHOW, stored.Data(), &rc));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(uint32_t(stored.Int("window")), form->WindowHandle());
  EXPECT_EQ(form->CurrentBlank(), form->ViewBlank());
  EXPECT_EQ(form->OrderNoLabel()->text(), QStringLiteral("31"));

  // Hiding needs no parameter block, so a null one is accepted, and it unbinds the view blank as
  // well as hiding the window.
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_HIDE, nullptr, &rc));
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);

  BlockBuilder empty = BlockBuilder::ToModule(PTM_FORM_SHOW);  // no data: the empty window
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_SHOW, empty.Data(), &rc));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(uint32_t(empty.Int("window")), form->WindowHandle());

  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  EXPECT_TRUE(DispatchFormMessage(0, PTM_FORM_GET_ORIGIN, origin.Data(), &rc));
  const QPoint expected = form->MainPanel()->mapToGlobal(QPoint(3, 3));
  EXPECT_EQ(QPoint(int(origin.Int("x")), int(origin.Int("y"))), expected);
  // The stored data and the empty window each count as shown, and the single PTM_FORM_HIDE between
  // them as hidden. The blank from SetUp was not bound in this test.
  EXPECT_EQ(world->host.Model().formShown, 2);
  EXPECT_EQ(world->host.Model().formHidden, 1);
}

// Shown without data after a blank or stored data went, the window shows nothing of either:
// no order number, date, sign or history, no menu, and its pages as a new window has them.
TEST_F(BlankWindowTest, TheEmptyWindowShowsNothingOfWhatItShowedBefore) {
  const std::string stored = "1=77\r\n2=" + DateToStamp(kOrderTime) +
                             "\r\nH.Count=2\r\nH.0=H2005081014\r\nH.1=I0500принят\r\n";
  // The form and the blank come in as parameters because the loop replaces the whole world, and
  // pointers captured here would still name the old one.
  const auto showStored = [&stored](TestBlankForm& f, TestBlank*) {
    f.ShowStored(reinterpret_cast<const uint8_t*>(stored.c_str()), int32_t(stored.size() + 1));
  };
  const auto showBlank = [](TestBlankForm&, TestBlank* b) {
    b->History().Add("принят", kOrderTime);
    b->Show(0);
  };
  const struct {
    const char* name;
    std::function<void(TestBlankForm&, TestBlank*)> show;
  } cases[] = {{"a blank", showBlank}, {"stored data", showStored}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case a new world, so that nothing the first case showed can be taken for a
    // leftover of the second. The world of the last case is ended by the fixture's own TearDown.
    TearDown();
    SetUp();
    c.show(*form, blank);
    // The window must really have shown something first, or the checks for empty labels below
    // would prove nothing.
    ASSERT_FALSE(form->OrderNoLabel()->text().isEmpty());
    ASSERT_FALSE(form->HistoryView()->toPlainText().isEmpty());
    // Leaves the window on the history page, so that going back to a new window's page is also put
    // to the test.
    form->TabStrip()->setCurrentIndex(2);
    int32_t rc = -1;
    ASSERT_TRUE(DispatchFormMessage(0, PTM_FORM_HIDE, nullptr, &rc));
    BlockBuilder empty = BlockBuilder::ToModule(PTM_FORM_SHOW);
    ASSERT_TRUE(DispatchFormMessage(0, PTM_FORM_SHOW, empty.Data(), &rc));

    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CurrentBlank(), nullptr);
    EXPECT_EQ(form->OrderNoLabel()->text(), QString());
    EXPECT_EQ(form->DateLabel()->text(), QString());
    EXPECT_EQ(form->SourceSign()->Code(), 0);
    EXPECT_TRUE(form->HistoryView()->toPlainText().isEmpty());
    EXPECT_FALSE(form->HasBlankMenu());
    // A newly built window supplies the expected state, so the caption, page and enabled parts
    // need no copies of their defaults here.
    TestBlankForm fresh;
    EXPECT_EQ(form->PaymentTypeLabel()->text(), fresh.PaymentTypeLabel()->text());
    EXPECT_EQ(form->TabStrip()->currentIndex(), fresh.TabStrip()->currentIndex());
    EXPECT_EQ(form->Pages()->currentIndex(), fresh.Pages()->currentIndex());
    const auto parts = [](TfmCustomMTF& f) {
      return std::vector<QWidget*>{f.MainPanel(),     f.Header(),      f.MainFieldsPage(),
                                   f.AddFieldsPage(), f.HistoryPage(), f.TabStrip(), f.Pages()};
    };
    const std::vector<QWidget*> shown = parts(*form), created = parts(fresh);
    // Both lists come from the same lambda, so equal indices name the same part of the two
    // windows.
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(shown[i]->isEnabled(), created[i]->isEnabled()) << shown[i]->objectName().toStdString();
  }
}

TEST_F(BlankWindowTest, MenuShortcutsRunTheirCommands) {
  constexpr tPTHandle kCall = 700;
  world->host.Model().AddCall(kCall);
  world->host.Model().sessions[BlankWindowWorld::kSession].selectedCall = kCall;
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* question;  // nullptr: none asked
    const char* operation;
  } cases[] = {
      {Qt::Key_Insert, Qt::NoModifier, "Создать дубль бланка?", "duplicate"},
      {Qt::Key_Delete, Qt::NoModifier, "Аннулировать заказ?", "annul"},
      {Qt::Key_Home, Qt::NoModifier, "Отложить заказ?", "postpone"},
      {Qt::Key_PageUp, Qt::NoModifier, nullptr, "execute"},
  };
  for (const Case& c : cases) {
    // Each command gets a blank and a record of its own, as a command may change what its blank
    // allows next. The key's last two digits tell them apart: Insert is 16777222, which gives
    // record 510 + 22 = 532.
    TestBlank* fresh = world->AddBlank(kRecordB + c.key % 100, 40, kOrderTime, true);
    Show(fresh);
    QString asked;
    // Execute asks nothing, so no watch is started for it; one left running could answer a
    // question of a later test.
    if (c.question) {
      WhenModal([&](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("Message")->text();
        ClickButton(dialog, "OK");
      });
    }
    Press(c.key, c.modifiers);
    EXPECT_EQ(asked, c.question ? ToQString(c.question) : QString()) << c.operation;
    EXPECT_EQ(Operations(kRecordB + c.key % 100), std::vector<std::string>{c.operation});
  }
  Show(blank);
  Press(Qt::Key_PageDown, Qt::ControlModifier);  // attach the selected call as party B
  EXPECT_EQ(world->host.Model().sessions[BlankWindowWorld::kSession].attachedCalls,
            (std::vector<std::pair<tPTHandle, char>>{{kCall, 'B'}}));
}

TEST_F(BlankWindowTest, PauseOpensTheBlankMenuUnderTheHeader) {
  Show(blank);
  Press(Qt::Key_Pause);
  // The menu opens without waiting for a choice: Press has returned and it is still on the screen.
  // The test has to hide it itself.
  ASSERT_TRUE(form->BlankMenu()->isVisible());
  EXPECT_EQ(form->BlankMenu()->pos(),
            form->Header()->mapToGlobal(form->Header()->rect().bottomLeft()));
  form->BlankMenu()->hide();
}

TEST_F(BlankWindowTest, DeactivationUnbindsAndHides) {
  Show(blank);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->CurrentBlank(), nullptr);
  EXPECT_EQ(world->host.Model().formHidden, 1);
}

TEST_F(BlankWindowTest, HostEventTurnsPagesWrappingAround) {
  Show(blank);
  struct Step {
    int32_t wParam;
    int page;
  } steps[] = {{0, 1}, {0, 2}, {0, 0}, {1, 2}, {7, 1}};
  for (const Step& s : steps) {
    QMetaObject::invokeMethod(form, kWindowMessageSlot, Qt::QueuedConnection,
                              Q_ARG(quint32, WM_NEXTPAGE), Q_ARG(qint32, s.wParam));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TabStrip()->currentIndex(), s.page);
    EXPECT_EQ(form->Pages()->currentIndex(), s.page);
  }
}

TEST_F(BlankWindowTest, KeysAreOfferedToTheHost) {
  Show(blank);
  ExchangeModel& model = world->host.Model();
  Press(Qt::Key_F5);  // declined: offered once as an F key and once more as any key
  EXPECT_EQ(model.offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{116, 0}, {116, 0}}));
  model.offeredKeys.clear();
  // From here on the host takes F5. That is why the later checks list 116 once per press, where
  // the declined F5 above was offered twice.
  model.keys[116] = {116, true};
  Press(Qt::Key_F5, Qt::ShiftModifier);  // the Shift key goes first, as any key
  EXPECT_EQ(model.offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{16, 1}, {116, 1}}));
  model.offeredKeys.clear();
  model.keys[65] = {65, true};  // a letter the host takes never reaches the field
  Press(Qt::Key_A);
  EXPECT_EQ(model.offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{65, 0}}));
  EXPECT_TRUE(form->edFirst->text().isEmpty());
  Press(Qt::Key_B);
  // The declined letter reaches the field, and it stands alone there because the A before it was
  // taken.
  EXPECT_EQ(form->edFirst->text(), QStringLiteral("b"));
  // Alt with a function key is offered like the other shift states (the Alt key itself is
  // the window's); a letter of the Russian layout is the key it lies on (Ф on A, Ж on ;).
  model.offeredKeys.clear();
  Press(Qt::Key_F5, Qt::AltModifier);
  EXPECT_EQ(model.offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{116, 2}}));
  model.offeredKeys.clear();
  for (const char16_t letter : {u'Ф', u'Ж'}) {
    // As Qt gives a letter of that layout: its character as the key (no test helper knows it).
    QWidget* target = form->focusWidget() ? form->focusWidget() : form;
    QKeyEvent press(QEvent::KeyPress, letter, Qt::NoModifier, QString(QChar(letter)));
    QApplication::sendEvent(target, &press);
  }
  EXPECT_EQ(model.offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{65, 0}, {186, 0}}));
}

// A key goes out as the key it is, with the shift state beside it: Shift+1 as 1, Shift+8 as
// 8, the keypad's digits and operators apart from the main block's, the punctuation keys.
TEST_F(BlankWindowTest, OfferedKeysCarryTheKeysOwnCode) {
  Show(blank);
  ExchangeModel& model = world->host.Model();
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    uint16_t code;
    int32_t shift;
  } cases[] = {
      {Qt::Key_Exclam, Qt::ShiftModifier, '1', 1},
      {Qt::Key_Asterisk, Qt::ShiftModifier, '8', 1},
      {Qt::Key_Asterisk, Qt::KeypadModifier, 106, 0},
      {Qt::Key_5, Qt::KeypadModifier, 101, 0},
      {Qt::Key_Plus, Qt::KeypadModifier, 107, 0},
      {Qt::Key_Minus, Qt::KeypadModifier, 109, 0},
      {Qt::Key_Period, Qt::KeypadModifier, 110, 0},
      {Qt::Key_Slash, Qt::KeypadModifier | Qt::ControlModifier, 111, 4},
      {Qt::Key_Equal, Qt::NoModifier, 187, 0},
      {Qt::Key_Plus, Qt::ShiftModifier, 187, 1},
      {Qt::Key_BracketLeft, Qt::NoModifier, 219, 0},
      {Qt::Key_Apostrophe, Qt::NoModifier, 222, 0},
      {Qt::Key_Backslash, Qt::NoModifier, 220, 0},
      {Qt::Key_QuoteLeft, Qt::NoModifier, 192, 0},
      {Qt::Key_Question, Qt::ShiftModifier, 191, 1},
  };
  for (const auto& c : cases) {
    model.offeredKeys.clear();
    Press(c.key, c.modifiers);
    ASSERT_FALSE(model.offeredKeys.empty()) << std::hex << c.key;
    EXPECT_EQ(model.offeredKeys.back(), std::make_pair(c.code, c.shift)) << std::hex << c.key;
  }
}

// A memo keeps the Enter and Tab it wants, but the host is offered them first, as any key.
TEST_F(BlankWindowTest, EnterAndTabInAMemoAreOfferedToTheHostFirst) {
  Show(blank);
  ExchangeModel& model = world->host.Model();
  form->edNotes->setFocus();
  model.offeredKeys.clear();
  Press(Qt::Key_Return);
  Press(Qt::Key_Tab);
  EXPECT_EQ(model.offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{13, 0}, {9, 0}}));
  EXPECT_EQ(form->edNotes->toPlainText(), QStringLiteral("\n\t"));
  // Taken by the host, they reach the memo no more.
  model.keys[13] = {13, true};
  model.keys[9] = {9, true};
  Press(Qt::Key_Return);
  Press(Qt::Key_Tab);
  EXPECT_EQ(form->edNotes->toPlainText(), QStringLiteral("\n\t"));
  EXPECT_EQ(form->focusWidget(), form->edNotes);
  // Enter in a field moves on through its exit handler and is not offered.
  form->edFirst->setFocus();
  model.offeredKeys.clear();
  Press(Qt::Key_Return);
  EXPECT_TRUE(model.offeredKeys.empty());
  EXPECT_EQ(form->focusWidget(), form->edSecond);
}

TEST_F(BlankWindowTest, SourceSignFollowsTheSession) {
  Show(blank);
  EXPECT_EQ(form->SourceSign()->Code(), 0xF7);
  EXPECT_EQ(form->SourceSign()->Colour(), QColor(Qt::black));
}

TEST_F(BlankWindowTest, OriginIsThePanelsPointThreeThree) {
  Show(blank);
  int32_t x = 0, y = 0;
  form->GetOrigin(x, y);
  const QPoint expected = form->MainPanel()->mapToGlobal(QPoint(3, 3));
  EXPECT_EQ(QPoint(x, y), expected);
  // The panel starts at the window's own corner: the origin is the window's position plus 3 each
  // way, with no frame or margin between.
  EXPECT_EQ(QPoint(x, y), form->pos() + QPoint(3, 3));
}

class BlankWindowTranslationTest : public TranslationFileFixture {};

TEST_F(BlankWindowTranslationTest, TheWindowsSectionNamesItsComponents) {
  // The section bears the name of the base window although the form here is a TestBlankForm. Keys
  // name a component and its property, and the Tabs list is in page order, so its third name
  // belongs to tab 2.
  Write("[fmCustomMTF]\r\n"
        "tbsPages.Tabs=Main,Extra,History\r\n"
        "miArchivate.Caption=To archive\r\n"
        "lblNo.Caption=No.\r\n");
  // Must be set before the world is made, because building the world builds the window and nothing
  // afterwards asks it to translate its captions.
  TranslationFileName = path_;
  ScopedScreen screen(1024, 768, 96);
  BlankWindowWorld world;
  TfmCustomMTF& form = *world.form;
  EXPECT_EQ(form.TabStrip()->tabText(2), QStringLiteral("History"));
  EXPECT_EQ(form.MenuAction(tBlankCommand::Archive)->text(), QStringLiteral("To archive"));
  EXPECT_EQ(form.findChild<QLabel*>("lblNo")->text(), QStringLiteral("No."));
}

TEST(BlankWindowLayout, NarrowScreenScalesTheWindow) {
  // Must come before the world, as the window is built and sized inside it. The factor is 800 /
  // 1024 = 0.78125.
  ScopedScreen narrow(800, 600, 96);
  BlankWindowWorld world;
  EXPECT_DOUBLE_EQ(world.form->ScaleFactor(), 800.0 / 1024);
  EXPECT_EQ(world.form->size(), QSize(343, 408));
  // The drop shadow: the panel's far corners are cut away.
  EXPECT_FALSE(world.form->mask().contains(QPoint(world.form->width() - 1, 0)));
  // Both points lie in the rightmost column, x = 342: the top one is cut away, while 20 pixels
  // down the shadow itself reaches that column.
  EXPECT_TRUE(world.form->mask().contains(QPoint(world.form->width() - 1, 20)));
}
}  // namespace
