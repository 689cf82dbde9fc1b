// Tests of the drop-down list: its height by rows, placement beside the anchor and within the
// bounds, the keys and the mouse while it is open, the ticks of the check list, and a blank
// destroyed while a list is open.
#include "forms/show_list_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "forms/qt_text.h"
#include "scoped_screen.h"
#include "support/date_time.h"
#include "test_blank_form.h"

namespace {
StringList Items(int count) {
  StringList items;
  for (int i = 0; i < count; ++i) items.Add("Пункт " + std::to_string(i));
  return items;
}

// Presses keys in the list once it is open.
void WhenOpen(std::function<void(TShowListForm*)> action) {
  // The timer must be started before the list opens, because the Show calls do not return until
  // the list closes. It fires inside the list's own event loop, and that is where the action runs.
  auto* timer = new QTimer();
  timer->setInterval(2);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* list = qobject_cast<TShowListForm*>(QApplication::activeModalWidget())) {
      // Stopped before the action, so events processed while the keys are handled cannot run it a
      // second time. deleteLater is used because this lambda belongs to the timer and is still
      // running.
      timer->stop();
      timer->deleteLater();
      action(list);
    }
  });
  timer->start();
}

void Keys(TShowListForm* form, std::initializer_list<Qt::Key> keys) {
  // Sent to the visible list, since the form holds a plain list and a check list and hides one of
  // them.
  for (Qt::Key key : keys) QTest::keyClick(form->VisibleList(), key);
}

class ShowListTest : public ::testing::Test {
 protected:
  // The pixel counts below rest on this width: a row is 16 high at 1024.
  ScopedScreen screen{1024, 768, 96};
};

TEST_F(ShowListTest, HeightFollowsTheRows) {
  struct Case {
    int items;
    // One row more than the items, and at least three: 0 and 2 items both give 3 x 16 = 48, 10
    // items give 11 x 16 = 176.
    int height;
  } cases[] = {{0, 48}, {2, 48}, {10, 176}};
  for (const Case& c : cases) {
    std::unique_ptr<TShowListForm> form(CreateListForm({nullptr, 10, 10, -5, 0, nullptr},
                                                       Items(c.items), false));
    EXPECT_EQ(form->height(), c.height) << c.items;
    EXPECT_EQ(form->width(), 269);
    EXPECT_EQ(form->pos(), QPoint(10, 10));
  }
}

TEST_F(ShowListTest, WidthFitsTheWidestItem) {
  StringList items;
  items.Add("А");
  items.Add("Самый длинный пункт списка");
  std::unique_ptr<TShowListForm> form(CreateListForm({nullptr, 0, 0, -1, 0, nullptr}, items, false));
  const QFontMetrics metrics(form->Items()->font());
  // A width of -1 means the widest text, measured in the list's own font, plus 10 pixels.
  EXPECT_EQ(form->width(), metrics.horizontalAdvance(ToQString(items[1])) + 10);
}

TEST(ShowListNarrow, NarrowScreenScalesRowsAndWidth) {
  // Outside the fixture, whose screen is already 1024 wide.
  ScopedScreen narrow(800, 600, 96);
  std::unique_ptr<TShowListForm> form(
      CreateListForm({nullptr, 0, 0, -5, 0, nullptr}, Items(2), false));
  EXPECT_EQ(form->ItemHeight(), 13);  // 16 x 800 / 1024, rounded
  // The row height is rounded before it is multiplied: 3 x 13 = 39, not 3 x 12.5.
  EXPECT_EQ(form->height(), 3 * 13);
  EXPECT_EQ(form->width(), 210);  // 269 x 800 / 1024
}

TEST_F(ShowListTest, KeysAndMouseChooseOrCancel) {
  struct Case {
    const char* name;
    int items;
    int index;
    std::function<void(TShowListForm*)> act;
    int32_t chosen;
  } cases[] = {
      {"down, enter", 3, 1, [](TShowListForm* f) { Keys(f, {Qt::Key_Down, Qt::Key_Return}); }, 2},
      {"index outside: first", 3, 7, [](TShowListForm* f) { Keys(f, {Qt::Key_Return}); }, 0},
      {"empty list: enter cancels", 0, 0, [](TShowListForm* f) { Keys(f, {Qt::Key_Return}); }, -1},
      {"esc", 3, 1, [](TShowListForm* f) { Keys(f, {Qt::Key_Escape}); }, -1},
      {"click", 5, 0,
       [](TShowListForm* f) {
         QListWidget* list = f->Items();
         const QRect row = list->visualItemRect(list->item(3));
         // The press alone chooses the row; no release is sent. visualItemRect is in viewport
         // coordinates, so the viewport gets the click.
         QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
       },
       3},
  };
  for (const Case& c : cases) {
    WhenOpen(c.act);
    EXPECT_EQ(ShowDropDownList(nullptr, 100, 100, -1, 0, Items(c.items), c.index, nullptr),
              c.chosen)
        << c.name;
  }
}

TEST_F(ShowListTest, ListNearThePanelsBottomIsShortenedNotMoved) {
  QWidget panel;
  panel.setGeometry(100, 100, 300, 200);
  QWidget anchor(&panel);
  anchor.setGeometry(20, 150, 120, 22);
  panel.show();
  std::unique_ptr<TShowListForm> form(
      CreateListForm({&anchor, 22, 0, -2, -1, &panel}, Items(5), false));
  const QPoint top = anchor.mapToGlobal(QPoint(0, 22));
  // Five items want 96 pixels, but from 100 + 150 + 22 = 272 to the panel's last line, 299, there
  // are 28. The corners are inclusive, hence 119 for the anchor's width of 120.
  EXPECT_EQ(form->geometry(), QRect(top, QPoint(top.x() + 119, panel.mapToGlobal(QPoint(0, 199)).y())));
}

TEST_F(ShowListTest, CheckListAboveTheScreensTopIsShortenedAndMovedDown) {
  QWidget anchor;
  anchor.setGeometry(50, 20, 200, 40);
  anchor.show();
  std::unique_ptr<TShowListForm> form(
      CreateListForm({&anchor, 0, 0, -2, -3, nullptr}, Items(5), true));
  // Six rows of 16 and a gap of 2 above the anchor. With the anchor's top at 20 this is -78, so
  // the list starts at 0 and keeps 96 - 78 = 18 pixels, its bottom edge unmoved.
  const int top = anchor.mapToGlobal(QPoint(0, 0)).y() - 96 - 2;
  ASSERT_LT(top, 0);
  EXPECT_TRUE(form->Items()->isHidden());
  EXPECT_FALSE(form->CheckItems()->isHidden());
  EXPECT_EQ(form->geometry(), QRect(anchor.mapToGlobal(QPoint(0, 0)).x(), 0, 200, 96 + top));
}

TEST_F(ShowListTest, CheckListKeepsTheTicksUnlessConfirmed) {
  struct Case {
    Qt::Key close;
    bool confirmed;
    // Down and Space tick the second row. Escape leaves even the 7 as it was, while Return writes
    // the tick back as 1.
    std::vector<int64_t> ticks;
  } cases[] = {{Qt::Key_Escape, false, {1, 7, 1}}, {Qt::Key_Return, true, {1, 1, 1}}};
  for (const Case& c : cases) {
    StringList items = Items(3);
    items.SetData(0, 1);
    items.SetData(1, 7);  // anything but 1 is unticked
    items.SetData(2, 1);
    WhenOpen([&](TShowListForm* f) { Keys(f, {Qt::Key_Down, Qt::Key_Space, c.close}); });
    EXPECT_EQ(ShowCheckList(nullptr, 0, 0, 200, 0, items, nullptr), c.confirmed);
    std::vector<int64_t> ticks;
    for (size_t i = 0; i < items.Count(); ++i) ticks.push_back(items.Data(i));
    EXPECT_EQ(ticks, c.ticks);
  }
}

// A press outside the list, on the window it opened from or anywhere else, and another
// window taking the activation, close it as Esc does: nothing is chosen, the ticks stay,
// and the press goes no further.
TEST_F(ShowListTest, AClickOutsideOrAnotherWindowActivatedClosesItAsEsc) {
  QWidget opener;
  opener.setGeometry(100, 100, 400, 300);
  QWidget anchor(&opener);
  anchor.setGeometry(20, 20, 120, 22);
  QPushButton beneath(QStringLiteral("OK"), &opener);
  beneath.setGeometry(20, 200, 100, 30);
  int pressed = 0;
  QObject::connect(&beneath, &QPushButton::pressed, [&] { ++pressed; });
  // A window of the host's own, shown while the list is open, as a question of its own.
  QWidget other;
  other.setWindowModality(Qt::ApplicationModal);
  other.setGeometry(600, 100, 200, 100);
  opener.show();
  opener.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));

  struct Case {
    const char* name;
    std::function<void(TShowListForm*)> act;
  };
  std::vector<Case> cases = {
      // Through the window system, as the pointer does: a press on the button beneath.
      {"press on the window beneath",
       [&](TShowListForm*) {
         QTest::mousePress(opener.windowHandle(), Qt::LeftButton, {}, QPoint(30, 210));
       }},
      {"click on the window beneath",
       [&](TShowListForm*) {
         QTest::mouseClick(opener.windowHandle(), Qt::LeftButton, {}, QPoint(30, 210));
       }},
      // As the window system says it when another program takes the activation.
      {"another program activated",
       [&](TShowListForm*) { emit qApp->focusWindowChanged(nullptr); }},
  };
  // An X server gives the open list the keyboard: no other window of the program takes the
  // activation meanwhile.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    cases.push_back({"another window activated", [&](TShowListForm*) {
                       other.show();
                       other.activateWindow();
                       EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
                     }});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WhenOpen([&](TShowListForm* f) {
      Keys(f, {Qt::Key_Down});
      c.act(f);
    });
    EXPECT_EQ(ShowDropDownList(&anchor, 22, 0, -2, -1, Items(3), 0, nullptr), -1);
    StringList items = Items(3);
    WhenOpen([&](TShowListForm* f) {
      Keys(f, {Qt::Key_Space});
      c.act(f);
    });
    EXPECT_FALSE(ShowCheckList(&anchor, 0, 0, -2, -3, items, nullptr));
    EXPECT_EQ(items.Data(0), 0);
    EXPECT_EQ(pressed, 0);
    other.hide();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
  }
  // The window it opened from taking the activation back keeps it open.
  WhenOpen([&](TShowListForm* f) {
    opener.activateWindow();
    QApplication::processEvents();
    Keys(f, {Qt::Key_Down, Qt::Key_Return});
  });
  EXPECT_EQ(ShowDropDownList(&anchor, 22, 0, -2, -1, Items(3), 0, nullptr), 1);
}

TEST_F(ShowListTest, BlankDestroyedWhileTheListIsOpenGetsNothingMore) {
  BlankWindowWorld world;
  tPTHandle handle = 0;
  TestBlank* blank = world.AddBlank(500, 3, EncodeDate(2026, 12, 15), true, &handle);
  blank->Show(0);
  WhenOpen([&](TShowListForm* f) {
    // Released from within the list's event loop, while ShowDropDownList is still waiting below.
    ObjectManager->ReleaseHandle(handle);
    // Cleared after the release, so the trace holds just what is sent from then on.
    world.host.GetTrace().Clear();
    Keys(f, {Qt::Key_Return});
  });
  // As a field's handler does: after the list, the blank is asked about only if it is
  // still the one shown.
  const int32_t chosen = ShowDropDownList(world.form->edFirst, 22, 0, -2, -1, Items(3), 0,
                                          world.form->MainPanel());
  // The list outlives the blank and still returns the row chosen, so the caller has to ask
  // StillShows before using it.
  EXPECT_EQ(chosen, 0);
  EXPECT_FALSE(world.form->StillShows(blank));
  EXPECT_EQ(world.form->CurrentBlank(), nullptr);
  EXPECT_FALSE(world.form->isVisible());
  for (const TraceEntry& entry : world.host.GetTrace().Entries())
    EXPECT_NE(entry.handle, tPTHandle(500)) << entry.ToText();
}
}  // namespace
