// The drop-down list's sizes and place, its keys, and what each call answers.
#include "forms/list_form_behaviour.h"

#include <algorithm>
#include <string>
#include <vector>

#include "boundary/object_manager.h"

ScreenArea PlaceListWindow(const ListPlacement& at, int designedWidth, int height, int widest,
                           const ScreenArea& screen) {
  int left = at.dx, top = at.dy;
  if (at.anchor) {
    left += at.anchor->left;
    top += at.anchor->top;
  }
  int width = designedWidth;
  if (at.width >= 0) {
    width = at.width;
  } else if (at.width == -2 && at.anchor) {
    width = at.anchor->width;
  }
  if (at.anchor && (at.heightMode == -3 || at.heightMode == -4)) top -= height + 2;
  if (at.width == -1) width = widest + 10;  // the window has no border to add
  const ScreenArea bounds = at.bounds.value_or(screen);
  if (top < bounds.top) {
    height -= bounds.top - top;
    top = bounds.top;
  }
  if (left < bounds.left) {
    width -= bounds.left - left;
    left = bounds.left;
  }
  const int boundsBottom = bounds.top + bounds.height;
  const int boundsRight = bounds.left + bounds.width;
  if (top + height > boundsBottom) height = boundsBottom - top;
  if (left + width > boundsRight) width = boundsRight - left;
  return {left, top, std::max(0, width), std::max(0, height)};
}

void ListFormBehaviour::UseCheckList() {
  FView.Controls().SetVisible(FView.Parts().items, false);
  FView.Controls().SetVisible(FView.Parts().checkItems, true);
}

ControlRef ListFormBehaviour::VisibleList() const {
  const FormControls& c = FView.Controls();
  if (!c.IsHidden(FView.Parts().items)) return FView.Parts().items;
  if (!c.IsHidden(FView.Parts().checkItems)) return FView.Parts().checkItems;
  return {};
}

int ListFormBehaviour::SetListItems(const StringList* items) {
  const ControlRef list = VisibleList();
  if (!list) return FView.Controls().ScreenRect(FView.Parts().window).height;
  std::vector<std::string> texts;
  if (items) texts.assign(items->begin(), items->end());
  FView.Controls().SetItems(list, texts);
  return FView.ItemHeight() * std::max(3, int(texts.size()) + 1);
}

int32_t ListFormBehaviour::GetSelectedIndex() const {
  const ControlRef list = VisibleList();
  return list ? FView.Controls().ItemIndex(list) : -1;
}

void ListFormBehaviour::Prepare(const ListPlacement& at, const StringList& items,
                                const ScreenArea& screen) {
  const int height = SetListItems(&items);
  int widest = 0;
  if (at.width == -1)
    for (const std::string& item : items) widest = std::max(widest, FView.TextWidth(item));
  FView.Place(PlaceListWindow(at, FView.DesignedWidth(), height, widest, screen));
}

void ListFormBehaviour::Activated() {
  const ControlRef list = VisibleList();
  if (list && !FView.Controls().Items(list).empty() && GetSelectedIndex() < 0)
    FView.Controls().SetItemIndex(list, 0);
}

void ListFormBehaviour::Confirm() {
  FResultIndex = GetSelectedIndex();
  FView.Close(FResultIndex >= 0);
}

bool ListFormBehaviour::KeyDown(const KeyPress& key) {
  switch (key.code) {
    case vk::kReturn:
      Confirm();
      return true;
    case vk::kEscape:
      FView.Close(false);
      return true;
    default:
      return false;
  }
}

void ListFormBehaviour::ItemPressed() {
  FResultIndex = GetSelectedIndex();
  FView.Close(true);
}

namespace {
// Runs the list's own loop; the host may call in meanwhile.
bool runModal(ListFormView& view) {
  tReentrantScope scope;
  return view.RunModal();
}
}  // namespace

int32_t ListFormBehaviour::ShowDropDown(const ListPlacement& at, const StringList& items,
                                        int32_t index, const ScreenArea& screen) {
  Prepare(at, items, screen);
  if (index >= 0 && size_t(index) < items.Count()) FView.Controls().SetItemIndex(FView.Parts().items, index);
  return runModal(FView) ? FResultIndex : -1;
}

bool ListFormBehaviour::ShowChecks(const ListPlacement& at, StringList& items,
                                   const ScreenArea& screen) {
  UseCheckList();
  Prepare(at, items, screen);
  const ControlRef list = FView.Parts().checkItems;
  FormControls& c = FView.Controls();
  for (size_t i = 0; i < items.Count(); ++i)
    if (items.Data(i) == 1) c.SetChecked(list, int(i), true);
  if (!runModal(FView)) return false;
  const size_t shown = c.Items(list).size();
  for (size_t i = 0; i < shown && i < items.Count(); ++i)
    items.SetData(i, c.IsChecked(list, int(i)) ? 1 : 0);
  return true;
}
