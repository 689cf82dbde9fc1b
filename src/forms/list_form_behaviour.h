// ListFormBehaviour: what the drop-down list does, whatever toolkit shows it: which list is in
// use, its items and the rows the window is high, its place beside the anchor and inside its
// bounds, the keys and the press that choose or cancel, and the results of ShowDropDownList
// (one choice) and ShowCheckList (ticks).
#pragma once

#include <cstdint>
#include <optional>

#include "forms/key_press.h"
#include "forms/list_form_view.h"
#include "support/string_list.h"

// Where the list opens, in screen pixels. With an anchor (its client area on the screen),
// (dx, dy) is a point in it, else on the screen. width >= 0: that width; -2 with an anchor: the
// anchor's; -1: the widest item; else the designed one. heightMode -3 or -4 with an anchor
// opens the list above the point. The window stays inside bounds (none: the screen):
// shortened, and moved down or right only at the top or left.
struct ListPlacement {
  std::optional<ScreenArea> anchor;
  int dy = 0;
  int dx = 0;
  int width = 0;
  int heightMode = 0;
  std::optional<ScreenArea> bounds;
};

// The window's rectangle for a list of `height` pixels (the rows) whose widest item is
// `widest` pixels and whose designed width is designedWidth, on `screen`.
ScreenArea PlaceListWindow(const ListPlacement& at, int designedWidth, int height, int widest,
                           const ScreenArea& screen);

class ListFormBehaviour {
 public:
  explicit ListFormBehaviour(ListFormView& view) : FView(view) {}

  // The check list in place of the single-choice list.
  void UseCheckList();
  // lbItems when it shows, else clbItems when it shows, else none.
  ControlRef VisibleList() const;
  // Fills the visible list with the items (none: cleared); answers the window's height:
  // item height x (items + 1), at least 3 rows. Nothing happens without a visible list.
  int SetListItems(const StringList* items);
  // The visible list's selected index; -1 when none or no list is visible.
  int32_t GetSelectedIndex() const;
  int32_t ResultIndex() const { return FResultIndex; }

  // Fills and places the window as both calls do first.
  void Prepare(const ListPlacement& at, const StringList& items, const ScreenArea& screen);
  // The window became the active one: the visible list selects its first item when it has
  // items and none is selected.
  void Activated();
  // A key reaches the window before its lists; true consumes it: Enter confirms (OK with an
  // item selected, else Cancel), Esc cancels.
  bool KeyDown(const KeyPress& key);
  // The left button pressed on the single-choice list (which selected the item under it).
  void ItemPressed();

  // Shown modally with `index` selected when in range; the chosen index or -1.
  int32_t ShowDropDown(const ListPlacement& at, const StringList& items, int32_t index,
                       const ScreenArea& screen);
  // Shown modally with the items numbered 1 ticked; on OK every number becomes 1 or 0.
  bool ShowChecks(const ListPlacement& at, StringList& items, const ScreenArea& screen);

 private:
  void Confirm();

  ListFormView& FView;
  int32_t FResultIndex = -1;
};
