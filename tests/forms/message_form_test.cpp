// Tests of the message dialog: buttons, their order and roles, real key presses and timer
// ticks, scaling on narrow screens, fonts off 96 dpi, wrapping and placement, and the
// picture of the archiving confirmation for the README.
#include "forms/message_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "boundary/registration.h"
#include "forms/form_translator.h"
#include "forms/qt_text.h"
#include "scoped_screen.h"
#include "support/message_table.h"

namespace {

using FormPtr = std::unique_ptr<TMessageForm>;

// The defaults, 0 seconds and mrNone, give a dialog that does not close by itself. The returned
// pointer owns the form, so child pointers taken from it die with it.
FormPtr Create(const char* text, TMessageKind kind, TMessageButtons buttons, int32_t seconds = 0,
               uint16_t timeoutResult = mrNone) {
  return FormPtr(CreateMessageForm(text, kind, buttons, seconds, timeoutResult));
}

// Push buttons left to right.
std::vector<QPushButton*> Buttons(const QWidget& form) {
  // findChildren returns the buttons in object tree order, which says nothing about the layout, so
  // they are sorted by position.
  auto list = form.findChildren<QPushButton*>();
  std::vector<QPushButton*> v(list.begin(), list.end());
  std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  return v;
}

// Joins object names, not captions, because captions come from the message table and can change:
// Yes and No give "Yes,No".
std::string Names(const std::vector<QPushButton*>& buttons) {
  std::string s;
  for (auto* b : buttons) s += (s.empty() ? "" : ",") + b->objectName().toStdString();
  return s;
}

// Returns an empty string when no button is the default, which the tables below use as an expected
// value.
std::string DefaultName(const QWidget& form) {
  for (auto* b : form.findChildren<QPushButton*>())
    if (b->isDefault()) return b->objectName().toStdString();
  return "";
}

// The key goes where the keyboard sends it: the application's focus widget, which must be in
// the dialog (the offscreen platform activates a window when it is shown).
void Press(QWidget* form, Qt::Key key) {
  // A failed ASSERT returns from this function only. The key is then not sent, but the caller goes
  // on.
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->window(), form);
  QTest::keyClick(target, key);
}

class MessageFormTest : public ::testing::Test {
 protected:
  // Shortens the dialog's second to 5 ms, so that a 10 second timeout ends after about 50 ms.
  void SetUp() override { TMessageForm::SetSecondLengthForTests(5); }
  // Both the length of a second and the message table outlive a dialog, so they are put back for
  // the tests that follow.
  void TearDown() override {
    TMessageForm::SetSecondLengthForTests(1000);
    Messages().Reset();
  }
  // Gives a screen on which the scale is exactly 1. Tests that need another size place a second
  // ScopedScreen in an inner block.
  ScopedScreen screen_{1024, 768, 96};
};

TEST_F(MessageFormTest, ButtonsComeInTheirOwnOrderWithDefaultAndCancelRoles) {
  struct Case {
    TMessageButtons set;
    const char* order;
    const char* defaultButton;
    const char* cancelButton;
  };
  // The order in which a set is written does not matter; the buttons come out in one fixed order.
  // OK is preferred as default, then Yes, then Retry. Cancel is preferred for Escape, then No.
  // With Abort and Ignore alone there is neither. 0x07FF sets the eleven low bits, one per button,
  // and 0xF800 only the bits above them.
  const Case cases[] = {
      {MessageButtons({mbCancel, mbOK}), "OK,Cancel", "OK", "Cancel"},
      {MessageButtons({mbNo, mbYes}), "Yes,No", "Yes", "No"},
      {MessageButtons({mbIgnore, mbRetry, mbAbort}), "Abort,Retry,Ignore", "Retry", ""},
      {MessageButtons({mbYes, mbOK, mbNo}), "Yes,No,OK", "OK", "No"},
      {MessageButtons({mbAbort, mbIgnore}), "Abort,Ignore", "", ""},
      {0, "", "", ""},
      {0xF800, "", "", ""},  // bits above Help stand for no button
      {0x07FF, "Yes,No,OK,Cancel,Abort,Retry,Ignore,All,NoToAll,YesToAll,Help", "OK", "Cancel"},
  };
  for (const Case& c : cases) {
    FormPtr form = Create("?", mkConfirmation, c.set);
    const auto buttons = Buttons(*form);
    EXPECT_EQ(Names(buttons), c.order) << std::hex << c.set;
    EXPECT_EQ(DefaultName(*form), c.defaultButton) << std::hex << c.set;
    // CancelButton returns null when no button in the set takes that role.
    const std::string cancel =
        form->CancelButton() ? form->CancelButton()->objectName().toStdString() : "";
    EXPECT_EQ(cancel, c.cancelButton) << std::hex << c.set;
    for (size_t i = 1; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->size(), buttons[0]->size()) << "one width for every caption";
      EXPECT_EQ(buttons[i]->y(), buttons[0]->y());
      // The distance between the first two buttons is the measure for the rest, so the row is
      // evenly spaced. The loop starts at 1 and is skipped for empty and single-button rows.
      EXPECT_EQ(buttons[i]->x() - buttons[i - 1]->x(), buttons[1]->x() - buttons[0]->x());
    }
    if (!buttons.empty()) {
      const int left = buttons.front()->x();
      const int right = form->width() - (buttons.back()->x() + buttons.back()->width());
      // One pixel of difference is allowed, because an odd amount of free space cannot be split
      // evenly.
      EXPECT_LE(std::abs(left - right), 1) << "the row is centred";
    }
  }
}

TEST_F(MessageFormTest, CaptionsAndTitlesComeFromTheTableAtEachConstruction) {
  FormPtr all = Create("?", mkWarning, 0x07FF);
  const char* expected[] = {"Да",           "Нет",         "OK",         "Отмена",
                            "Прервать",     "Повтор",      "Пропустить", "Все",
                            "Нет для всех", "Да для всех", "&Справка"};
  const auto buttons = Buttons(*all);
  // Stops before the loop can index past the eleven expected captions.
  ASSERT_EQ(buttons.size(), 11u);
  for (size_t i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(buttons[i]->text(), ToQString(expected[i])) << i;

  struct Kind {
    TMessageKind kind;
    const char* title;
  };
  for (const Kind& k :
       {Kind{mkWarning, "ВНИМАНИЕ !"}, Kind{mkError, "ОШИБКА !!"},
        Kind{mkInformation, "Информация"}, Kind{mkConfirmation, "Подтвердите .."}}) {
    FormPtr form = Create("?", k.kind, 0);
    EXPECT_EQ(form->windowTitle(), ToQString(k.title)) << int(k.kind);
    EXPECT_NE(form->findChild<QLabel*>("Image"), nullptr) << int(k.kind);
  }
  // A custom dialog takes its title from the application's display name, so the name has to be set
  // before the form is created.
  QGuiApplication::setApplicationDisplayName("Workstation");
  FormPtr custom = Create("?", mkCustom, 0);
  EXPECT_EQ(custom->windowTitle(), "Workstation");
  EXPECT_EQ(custom->findChild<QLabel*>("Image"), nullptr);

  // Entry 57 is the Cancel caption and entry 50 the warning title. The change shows in the dialog
  // created next, while the one built at the top of the test keeps its old caption.
  SetMessageText(57, "Стоп");
  SetMessageText(50, "Осторожно");
  FormPtr next = Create("?", mkWarning, MessageButtons({mbOK, mbCancel}));
  EXPECT_EQ(next->findChild<QPushButton*>("Cancel")->text(), ToQString("Стоп"));
  EXPECT_EQ(next->windowTitle(), ToQString("Осторожно"));
  EXPECT_EQ(all->findChild<QPushButton*>("Cancel")->text(), ToQString("Отмена"));
}

// Shows the dialog through ShowMessageForm and acts on it once it runs modally and has
// the focus; a loaded machine may take a while to get there, so it is polled for.
int32_t ShowAnd(TMessageButtons buttons, const std::function<void(TMessageForm*)>& act) {
  // ShowMessageForm does not return until the dialog closes, so the action has to come from a
  // timer that fires inside the dialog's own event loop. The captured references stay valid
  // because this function is still waiting then.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&poll, &act] {
    auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
    // Being modal is not enough: Press needs a focus widget in the active window, so a tick that
    // comes too early just waits for the next one.
    if (!form || QApplication::activeWindow() != form || !QApplication::focusWidget()) return;
    // Stopped before acting, so that a later tick cannot run the action a second time while the
    // dialog is still open.
    poll.stop();
    act(form);
  });
  poll.start();
  return ShowMessageForm("Архивировать бланк?", mkWarning, buttons, 10, mrCancel);
}

TEST_F(MessageFormTest, KeysAndButtonsGiveTheirResults) {
  // ShowAnd asks for a 10 second timeout with mrCancel. At 5 ms per second it could fire before
  // the action and pass for a press of Escape.
  TMessageForm::SetSecondLengthForTests(1000);  // no timeout may interfere here
  struct Case {
    TMessageButtons set;
    std::function<void(TMessageForm*)> act;
    int32_t result;
    const char* what;
  };
  // Each helper returns an action to be run later, once the dialog has the focus; nothing is
  // pressed or clicked while the table is being built.
  auto key = [](Qt::Key k) { return [k](TMessageForm* f) { Press(f, k); }; };
  auto click = [](const char* name) {
    return [name](TMessageForm* f) {
      QTest::mouseClick(f->findChild<QPushButton*>(name), Qt::LeftButton);
    };
  };
  const TMessageButtons okCancel = MessageButtons({mbOK, mbCancel});
  const TMessageButtons yesNo = MessageButtons({mbYes, mbNo});
  const TMessageButtons ari = MessageButtons({mbAbort, mbRetry, mbIgnore});
  const Case cases[] = {
      {okCancel, key(Qt::Key_Return), mrOk, "Enter on OK/Cancel"},
      {okCancel, key(Qt::Key_Enter), mrOk, "keypad Enter on OK/Cancel"},
      {okCancel, key(Qt::Key_Escape), mrCancel, "Escape on OK/Cancel"},
      {yesNo, key(Qt::Key_Return), mrYes, "Enter on Yes/No"},
      {yesNo, key(Qt::Key_Escape), mrNo, "Escape on Yes/No"},
      {ari, key(Qt::Key_Return), mrRetry, "Enter on Abort/Retry/Ignore"},
      {ari, click("Abort"), mrAbort, "click Abort"},
      {ari,
       [](TMessageForm* f) {
         // Abort, Retry and Ignore include neither Cancel nor No, so Escape has no button to stand
         // for and the dialog must stay open until Ignore is clicked.
         Press(f, Qt::Key_Escape);
         EXPECT_TRUE(f->isVisible()) << "no button answers Escape";
         QTest::mouseClick(f->findChild<QPushButton*>("Ignore"), Qt::LeftButton);
       },
       mrIgnore, "Escape, then Ignore"},
      {MessageButtons({mbHelp, mbOK}),
       [](TMessageForm* f) {
         QTest::mouseClick(f->findChild<QPushButton*>("Help"), Qt::LeftButton);
         EXPECT_TRUE(f->isVisible()) << "Help does not close";
         // The close box gives mrCancel even though this set has no Cancel button.
         f->close();
       },
       mrCancel, "Help, then the close box"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowAnd(c.set, c.act), c.result) << c.what;
}

TEST_F(MessageFormTest, TimerClosesAfterItsTicksWithTheTimeoutResult) {
  struct Case {
    TMessageButtons set;
    int32_t seconds;
    uint16_t timeoutResult;
    int actAtTick;  // 0: never
    std::function<void(TMessageForm*)> act;
    int32_t result;
    int ticks;
    const char* what;
  };
  auto closeBox = [](TMessageForm* f) { f->close(); };
  auto enter = [](TMessageForm* f) { Press(f, Qt::Key_Return); };
  const TMessageButtons okCancel = MessageButtons({mbOK, mbCancel});
  // The timer keeps ticking in dialogs that have no timeout, which is why those rows can act at
  // tick 6, 3 or 5. Zero seconds, negative seconds and a timeout result of mrNone each mean
  // waiting for the user; the last row passes its 2 seconds and is still open at tick 5.
  const Case cases[] = {
      {okCancel, 10, mrCancel, 0, nullptr, mrCancel, 10, "OK/Cancel, 10 s -> 2"},
      {0, 3, mrNo, 0, nullptr, mrNo, 3, "no buttons, 3 s -> 7"},
      {okCancel, 10, mrCancel, 4, enter, mrOk, 4, "Enter before the time is up"},
      {MessageButtons({mbOK}), 0, mrCancel, 6, closeBox, mrCancel, 6, "0 s waits"},
      {0, -5, mrOk, 3, closeBox, mrCancel, 3, "negative seconds wait"},
      {okCancel, 2, mrNone, 5, enter, mrOk, 5, "a timeout result of 0 keeps it open"},
  };
  for (const Case& c : cases) {
    FormPtr form(CreateMessageForm("?", mkWarning, c.set, c.seconds, c.timeoutResult));
    auto* timer = form->findChild<QTimer*>("CloseTimer");
    ASSERT_NE(timer, nullptr);
    int ticks = 0;
    // Connected before exec, so the first tick is counted too. The tick that closes the dialog
    // also counts, hence 10 ticks for 10 seconds.
    QObject::connect(timer, &QTimer::timeout, [&] {
      ++ticks;
      if (ticks == c.actAtTick) c.act(form.get());
    });
    EXPECT_EQ(form->exec(), c.result) << c.what;
    EXPECT_EQ(ticks, c.ticks) << c.what;
    // The timer has to stop with the dialog, or ticks would keep reaching a form that has already
    // given its answer.
    EXPECT_FALSE(timer->isActive()) << c.what;
  }
}

// A dialog that answers by itself says in its title how many seconds are left.
TEST_F(MessageFormTest, TheTitleCountsTheSecondsDown) {
  FormPtr form(CreateMessageForm("?", mkWarning, MessageButtons({mbOK, mbCancel}), 3, mrCancel));
  // Takes the part before " (", which is the plain title without the countdown.
  const QString title = form->windowTitle().section(QStringLiteral(" ("), 0, 0);
  std::vector<QString> titles{form->windowTitle()};
  // Qt calls slots in the order they were connected. This one was connected after the form was
  // built, so the title it records is already the updated one.
  QObject::connect(form->findChild<QTimer*>("CloseTimer"), &QTimer::timeout,
                   [&] { titles.push_back(form->windowTitle()); });
  EXPECT_EQ(form->exec(), mrCancel);
  // Written as UTF-16 because narrow literals in these tests hold Windows-1251 bytes.
  const QString seconds = QString::fromUtf16(u" с)");
  // Three seconds give four titles: 3 at creation, 2 and 1 after the first two ticks, and the bare
  // title after the third, when the time is up.
  EXPECT_EQ(titles, (std::vector<QString>{title + " (3" + seconds, title + " (2" + seconds,
                                          title + " (1" + seconds, title}));
  FormPtr waiting(CreateMessageForm("?", mkWarning, MessageButtons({mbOK}), 0, mrCancel));
  EXPECT_EQ(waiting->windowTitle(), title) << "no countdown without a timeout";
}

TEST_F(MessageFormTest, NarrowScreensScaleTheFontAndTheDialogUnits) {
  struct Case {
    int width;
    int points;
    double scale;
  };
  // The scale is the width divided by 1024 and never exceeds 1. The font is 11 points times the
  // scale, rounded: 640 gives 0.625 and 6.875, so 7; 800 gives 0.78125 and about 8.6, so 9; 1600
  // stays at 11.
  const Case cases[] = {{640, 7, 0.625}, {800, 9, 800.0 / 1024}, {1024, 11, 1.0}, {1600, 11, 1.0}};
  int wideButtonHeight = 0;
  for (const Case& c : cases) {
    ScopedScreen screen(c.width, 768, 96);
    FormPtr form = Create("?", mkWarning, MessageButtons({mbOK}));
    EXPECT_EQ(form->font().pointSize(), c.points) << c.width;
    EXPECT_EQ(form->font().family().toStdString(), "MS Sans Serif") << c.width;
    EXPECT_TRUE(form->font().bold());
    EXPECT_DOUBLE_EQ(form->ScaleFactor(), c.scale) << c.width;
    // The dialog records character set 204 by itself; no translation has run here.
    EXPECT_EQ(form->property(kCharSetProperty).toInt(), 204);
    const int buttonHeight = form->findChild<QPushButton*>("OK")->height();
    if (c.width == 1024) wideButtonHeight = buttonHeight;
  }
  ScopedScreen narrow(800, 600, 96);
  // The temporary form lives until the end of the full expression, so its button may be measured
  // here, but a pointer to it must not be kept.
  EXPECT_LT(Create("?", mkWarning, MessageButtons({mbOK}))->findChild<QPushButton*>("OK")->height(),
            wideButtonHeight);
}

TEST_F(MessageFormTest, At120DpiEveryFontBecomesArialOfTheSameSize) {
  for (int dpi : {96, 120}) {
    ScopedScreen screen(1024, 768, dpi);
    FormPtr form = Create("?", mkWarning, MessageButtons({mbOK, mbCancel}));
    const std::string family = dpi == 96 ? "MS Sans Serif" : "Arial";
    std::vector<QWidget*> widgets{form.get()};
    // findChildren returns descendants only, so the form itself was put in the list first.
    for (QWidget* w : form->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
      EXPECT_EQ(w->font().family().toStdString(), family)
          << dpi << " " << w->objectName().toStdString();
      // The point size stays at 11 for both resolutions: the font scale follows the screen width,
      // which is 1024 in both, and not the dpi.
      EXPECT_EQ(w->font().pointSize(), 11) << dpi << " " << w->objectName().toStdString();
    }
  }
}

TEST_F(MessageFormTest, LongTextWrapsAtHalfTheScreenAndTheDialogGrowsDown) {
  std::string longText;
  // Forty times 18 characters make 720, far more than fits on one line of half the screen.
  for (int i = 0; i < 40; ++i) longText += "Длинное сообщение ";
  for (int width : {1024, 800}) {
    ScopedScreen screen(width, 768, 96);
    FormPtr shortForm = Create("Коротко", mkWarning, MessageButtons({mbOK}));
    FormPtr longForm = Create(longText.c_str(), mkWarning, MessageButtons({mbOK}));
    auto* label = longForm->findChild<QLabel*>("Message");
    auto* image = longForm->findChild<QLabel*>("Image");
    const int lineHeight = label->fontMetrics().height();
    EXPECT_LE(label->width(), width / 2) << width;
    // A wrapped line may end short by the word that no longer fitted. The longest word here has
    // nine letters, so a slack of 12 average characters covers it while still catching a label
    // that wraps much too early.
    EXPECT_GT(label->width(), width / 2 - 12 * label->fontMetrics().averageCharWidth()) << width;
    EXPECT_GE(label->height(), 4 * lineHeight) << width;
    // If the label were given a different width from the one used for measuring, the text would
    // wrap differently and its last lines could be cut off.
    EXPECT_EQ(label->heightForWidth(label->width()), label->height())
        << "the label shows the text as it was measured";
    // The picture's distance from the left edge is also the margin expected to the right of the
    // text.
    const int margin = image->x();
    EXPECT_EQ(longForm->width(), label->x() + label->width() + margin) << "grows no wider";
    EXPECT_GT(longForm->height(), shortForm->height() + 2 * lineHeight);
    EXPECT_EQ(shortForm->findChild<QLabel*>("Message")->height(), lineHeight);
    for (auto* b : Buttons(*longForm)) EXPECT_GE(b->y(), label->y() + label->height());
  }
}

TEST_F(MessageFormTest, FrameIsCentredInTheScreensAvailableArea) {
  struct Case {
    std::optional<ScreenArea> available;
    QPoint centre;
  };
  // The area is left, top, width and height, and the centre is left plus half the width and top
  // plus half the height: 64 + 1216 / 2 = 672 and 30 + 994 / 2 = 527. Without an available area
  // the whole 1280 by 1024 screen counts.
  const Case cases[] = {
      {std::nullopt, {640, 512}},
      {ScreenArea{0, 0, 1280, 984}, {640, 492}},       // a task bar below
      {ScreenArea{64, 30, 1216, 994}, {672, 527}},     // docks left and above
      {ScreenArea{1280, 0, 1280, 1024}, {1920, 512}},  // a second screen to the right
  };
  for (const Case& c : cases) {
    ScopedScreen screen(1280, 1024, 96, c.available);
    FormPtr form = Create("Архивировать бланк?", mkWarning, MessageButtons({mbOK, mbCancel}));
    form->show();
    // Both rectangles are read while the window is shown, because the frame's size is known only
    // once the platform has drawn it.
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    form->hide();
    // If the frame and the client area were equal, the checks below could not tell which of the
    // two is centred.
    ASSERT_NE(frame, client) << "the platform draws a frame";
    EXPECT_EQ(frame.x(), c.centre.x() - frame.width() / 2) << c.centre.x();
    EXPECT_EQ(frame.y(), c.centre.y() - frame.height() / 2) << c.centre.y();
    EXPECT_TRUE(form->minimumSize() == form->maximumSize()) << "fixed frame";
  }
}

TEST_F(MessageFormTest, UnknownKindIsShownAsCustom) {
  QGuiApplication::setApplicationDisplayName("Workstation");
  // Values outside the named kinds must fall back to the custom look: the application's name as
  // title and no picture.
  for (int k : {5, 7, 16, 17, 200, 255}) {
    FormPtr form = Create("?", static_cast<TMessageKind>(k), MessageButtons({mbOK}));
    EXPECT_EQ(form->windowTitle(), "Workstation") << k;
    EXPECT_EQ(form->findChild<QLabel*>("Image"), nullptr) << k;
  }
}

TEST_F(MessageFormTest, HostWindowThatCannotBeReachedLeavesTheDialogWithoutParent) {
  QWidget host;
  // winId creates the native window, so there is a real id to pass although the host is never
  // shown.
  SetApplicationWindow(static_cast<uint32_t>(host.winId()));
  // The offscreen platform cannot wrap another window by its id; the dialog still works.
  FormPtr form = Create("?", mkWarning, MessageButtons({mbOK}), 1, mrOk);
  // The host id is shared state, so it is cleared before any check; the form above was already
  // created with it set.
  SetApplicationWindow(0);
  // One shortened second ends the dialog with mrOk, which shows that it still runs modally and
  // times out.
  EXPECT_EQ(form->exec(), mrOk);
  FormPtr plain = Create("?", mkWarning, MessageButtons({mbOK}));
  plain->show();
  // windowHandle returns null until the native window exists, so the form has to be shown first.
  EXPECT_EQ(plain->windowHandle()->transientParent(), nullptr);
}

// Renders the archiving confirmation as the blank window asks it; with PT_WRITE_DOCS_PNG set
// to a path the picture is saved there (the README shows docs/confirm_archive.png).
TEST_F(MessageFormTest, ArchiveConfirmationRendersOffscreen) {
  FormPtr form =
      Create("Архивировать бланк?", mkWarning, MessageButtons({mbOK, mbCancel}), 10, mrCancel);
  form->show();
  const QImage image = form->grab().toImage();
  form->hide();
  // The label's rectangle is used below as pixel coordinates, which holds only if the picture has
  // one pixel for each unit of the form.
  ASSERT_EQ(image.size(), form->size());
  const QRect textRect = form->findChild<QLabel*>("Message")->geometry();
  // The corner pixel stands for the background; pixels in the text area that differ from it count
  // as drawn.
  const QRgb background = image.pixel(0, 0);
  int inked = 0;
  for (int y = textRect.top(); y <= textRect.bottom(); ++y)
    for (int x = textRect.left(); x <= textRect.right(); ++x)
      inked += image.pixel(x, y) != background;
  // Asks for more drawn pixels than one full row of the label holds, so a single stray line would
  // not pass for text.
  EXPECT_GT(inked, textRect.width()) << "the text was drawn";
  // Without the variable nothing is written, so an ordinary test run leaves the documentation
  // picture alone.
  if (const char* path = std::getenv("PT_WRITE_DOCS_PNG")) {
    EXPECT_TRUE(image.save(path, "PNG")) << path;
  }
}

}  // namespace
