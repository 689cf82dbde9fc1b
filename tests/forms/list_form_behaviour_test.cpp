// Tests of the drop-down list's behaviour without a display: its height by rows, its place
// beside the anchor and inside the bounds, the keys and the press while it is open, and the
// ticks of the check list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_controls.h"
#include "forms/list_form_behaviour.h"

namespace {
// The screen limits a list that has no bounds of its own; its right edge at 1024 and its top at 0
// are what the placement cases run into.
const ScreenArea kScreen{0, 0, 1024, 768};

StringList Items(int count) {
  StringList items;
  for (int i = 0; i < count; ++i) items.Add("Пункт " + std::to_string(i));
  return items;
}

// The list window on fake controls: 16-pixel rows, 269 pixels designed, every character 7
// pixels wide; its modal loop runs what the test scripts for it.
class FakeListView : public ListFormView {
 public:
  // The parts hold the addresses of the added controls, so the first list box must stay where it
  // is when the second is added.
  FakeListView() : controls("ShowListForm") {
    parts = {controls.Ref("ShowListForm"), ControlRef(&controls.Add("", "lbItems", ControlKind::ListBox)),
             ControlRef(&controls.Add("", "clbItems", ControlKind::CheckList))};
    // The check list starts hidden, so the check list test can tell that ShowChecks swapped the
    // two lists.
    controls.Get("clbItems").hidden = true;
  }
  FormControls& Controls() override { return controls; }
  const ListFormParts& Parts() const override { return parts; }
  int ItemHeight() const override { return 16; }
  int DesignedWidth() const override { return 269; }
  // The width counts bytes, so the expected widths hold only while each letter of the test's texts
  // takes one byte.
  int TextWidth(std::string_view text) const override { return 7 * int(text.size()); }
  void Place(const ScreenArea& area) override { placed = area; }
  // Plays the modal loop: the earlier result is forgotten, the behaviour is told that the window
  // is active, and the script runs once. A script that never leads to Close counts as a cancel.
  bool RunModal() override {
    closed.reset();
    behaviour->Activated();
    if (whileOpen) whileOpen(*behaviour);
    return closed.value_or(false);
  }
  // Only notes the result; the loop ends when the script returns, and the last call wins.
  void Close(bool ok) override { closed = ok; }

  FakeControls controls;
  ListFormParts parts;
  ScreenArea placed;
  std::optional<bool> closed;
  // Not owned, and set after construction because the behaviour itself needs the view first. It
  // must be set before RunModal.
  ListFormBehaviour* behaviour = nullptr;
  std::function<void(ListFormBehaviour&)> whileOpen;
};

class ListFormBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override { view.behaviour = &list; }
  FakeListView view;
  // Declared after view because it is built on it; members are created in the order of their
  // declaration.
  ListFormBehaviour list{view};
};

// The numbers after the anchor are the offset down, the offset right, the width and the height
// mode. Below the anchor the top is 250 + 22 = 272, and the panel ending at 300 leaves 28 of the
// 96 pixels. Above it the list ends 2 pixels short of the anchor: 250 - 2 - 96 = 152. For the
// anchor at 20 that would give -78, so the window starts at 0 and keeps the 18 pixels down to its
// bottom edge. The widest item gets 10 more pixels: 182 + 10 = 192.
TEST(ListPlacement, TheWindowFollowsTheArgumentsAndStaysInsideItsBounds) {
  const ScreenArea anchor{120, 250, 120, 22};
  const ScreenArea panel{100, 100, 300, 200};
  const struct {
    const char* name;
    ListPlacement at;
    int height, widest;
    ScreenArea expected;
  } cases[] = {
      {"on the screen, designed width", {std::nullopt, 10, 10, -5, 0, std::nullopt}, 48, 0, {10, 10, 269, 48}},
      {"that width", {std::nullopt, 10, 10, 200, 0, std::nullopt}, 48, 0, {10, 10, 200, 48}},
      {"the widest item", {std::nullopt, 0, 0, -1, 0, std::nullopt}, 48, 182, {0, 0, 192, 48}},
      {"-2 without an anchor: designed", {std::nullopt, 0, 0, -2, 0, std::nullopt}, 48, 0, {0, 0, 269, 48}},
      {"below the anchor, its width", {anchor, 22, 0, -2, -1, std::nullopt}, 96, 0, {120, 272, 120, 96}},
      {"near the panel's bottom: shortened, not moved", {anchor, 22, 0, -2, -1, panel}, 96, 0, {120, 272, 120, 28}},
      {"above the anchor", {anchor, 0, 0, -2, -3, std::nullopt}, 96, 0, {120, 152, 120, 96}},
      {"above the screen's top: shortened and moved down",
       {ScreenArea{50, 20, 200, 40}, 0, 0, -2, -4, std::nullopt}, 96, 0, {50, 0, 200, 18}},
      {"left of the screen: narrowed and moved right", {std::nullopt, 10, -30, 100, 0, std::nullopt}, 48, 0, {0, 10, 70, 48}},
      {"right of the screen: narrowed", {std::nullopt, 10, 1000, 100, 0, std::nullopt}, 48, 0, {1000, 10, 24, 48}},
  };
  for (const auto& c : cases) {
    const ScreenArea placed = PlaceListWindow(c.at, 269, c.height, c.widest, kScreen);
    EXPECT_EQ(std::make_tuple(placed.left, placed.top, placed.width, placed.height),
              std::make_tuple(c.expected.left, c.expected.top, c.expected.width, c.expected.height))
        << c.name;
  }
}

// With rows of 16 pixels the height is one row more than the items and at least three rows: ten
// items give 11 * 16 = 176, while none and two both give 48.
TEST_F(ListFormBehaviourTest, HeightFollowsTheRowsAndTheWindowPlacesItself) {
  const struct {
    int items, height;
  } cases[] = {{0, 48}, {2, 48}, {10, 176}};
  for (const auto& c : cases) {
    list.Prepare({std::nullopt, 10, 10, -5, 0, std::nullopt}, Items(c.items), kScreen);
    EXPECT_EQ(view.placed.height, c.height) << c.items;
    // The same window is prepared three times, so this also shows that the items are replaced:
    // were they added, the last round would find 12 and not 10.
    EXPECT_EQ(view.controls.Get("lbItems").items.size(), size_t(c.items));
  }
  StringList items;
  items.Add("А");
  items.Add("Самый длинный пункт");
  list.Prepare({std::nullopt, 0, 0, -1, 0, std::nullopt}, items, kScreen);
  // The longer text has 19 characters of 7 pixels, and 10 more are added: 143.
  EXPECT_EQ(view.placed.width, 7 * 19 + 10);
}

// Each case opens a list, acts on it while it is open and checks the index returned, with -1 for a
// cancel. A starting index outside the list, such as 7 of 3, falls back to 0, but an empty list
// has nothing to choose, so even Enter gives -1.
TEST_F(ListFormBehaviourTest, KeysAndThePressChooseOrCancel) {
  const KeyPress down{vk::kDown}, enter{vk::kReturn}, escape{vk::kEscape};
  const struct {
    const char* name;
    int items;
    int32_t index;
    std::function<void(ListFormBehaviour&, FakeListView&)> act;
    int32_t chosen;
  } cases[] = {
      {"enter", 3, 1, [&](ListFormBehaviour& l, FakeListView&) { l.KeyDown(enter); }, 1},
      {"index outside: the first", 3, 7, [&](ListFormBehaviour& l, FakeListView&) { l.KeyDown(enter); }, 0},
      {"empty list: enter cancels", 0, 0, [&](ListFormBehaviour& l, FakeListView&) { l.KeyDown(enter); }, -1},
      {"esc", 3, 1, [&](ListFormBehaviour& l, FakeListView&) { l.KeyDown(escape); }, -1},
      {"the press on an item", 5, 0,
       [](ListFormBehaviour& l, FakeListView& v) {
         // The list box has already moved its selection when the press is reported, so the script
         // sets the index before it calls ItemPressed.
         v.controls.Get("lbItems").index = 3;
         l.ItemPressed();
       },
       3},
      {"other keys are the list's", 3, 0,
       [&](ListFormBehaviour& l, FakeListView&) { EXPECT_FALSE(l.KeyDown(down)); }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case keeps the selection and the result of one from reaching the next.
    FakeListView fresh;
    ListFormBehaviour behaviour(fresh);
    fresh.behaviour = &behaviour;
    // The script refers to this round's case and window, which is enough because it runs only
    // inside the ShowDropDown call below.
    fresh.whileOpen = [&](ListFormBehaviour& l) { c.act(l, fresh); };
    EXPECT_EQ(behaviour.ShowDropDown({std::nullopt, 100, 100, -1, 0, std::nullopt}, Items(c.items),
                                     c.index, kScreen),
              c.chosen);
  }
}

// The script ticks the middle item in both cases and only the closing key differs. Escape leaves
// the caller's numbers as they were, even the 7, which is not turned into 0; Enter writes the
// ticks back, so the 7 becomes 1.
TEST_F(ListFormBehaviourTest, TheCheckListKeepsTheTicksUnlessConfirmed) {
  const struct {
    uint16_t close;
    bool confirmed;
    std::vector<int64_t> ticks;
  } cases[] = {{vk::kEscape, false, {1, 7, 1}}, {vk::kReturn, true, {1, 1, 1}}};
  for (const auto& c : cases) {
    FakeListView fresh;
    ListFormBehaviour behaviour(fresh);
    fresh.behaviour = &behaviour;
    StringList items = Items(3);
    items.SetData(0, 1);
    items.SetData(1, 7);  // anything but 1 is unticked
    items.SetData(2, 1);
    fresh.whileOpen = [&](ListFormBehaviour& l) {
      FakeControl& checks = fresh.controls.Get("clbItems");
      EXPECT_FALSE(checks.hidden);
      EXPECT_TRUE(fresh.controls.Get("lbItems").hidden);
      // The 7 is shown as unticked, so the tick set on the next line is a real change.
      EXPECT_EQ(checks.checks, (std::vector<bool>{true, false, true}));
      checks.checks[1] = true;
      l.KeyDown({c.close});
    };
    EXPECT_EQ(behaviour.ShowChecks({std::nullopt, 0, 0, 200, 0, std::nullopt}, items, kScreen), c.confirmed);
    std::vector<int64_t> ticks;
    for (size_t i = 0; i < items.Count(); ++i) ticks.push_back(items.Data(i));
    EXPECT_EQ(ticks, c.ticks);
  }
}
}  // namespace
