/*
 * Holds a window's control tree in memory, so that form logic can be tested through the
 * FormControls interface without a display. Controls are found by name or through a ControlRef
 * that wraps the address of the FakeControl itself. Three structures share those addresses: the
 * parent and child links, the name map and the focus order. Changes to enabled state, visibility
 * or item index end in MoveFocusOnIfLost, which passes the focus on through Focus and so reports
 * it to onFocus. The window comes first, and a parent must be added before its children.
 */
#include "fake_controls.h"

#include <algorithm>
#include <stdexcept>

FakeControls::FakeControls(const std::string& windowName) {
  // FControls is a deque because adding at its end leaves earlier elements in place; a vector
  // could move them and break every stored pointer.
  FControls.push_back({});
  FWindow = &FControls.back();
  FWindow->name = windowName;
  FWindow->kind = ControlKind::Window;
  // IsVisible is false for every control until a test shows the window.
  FWindow->hidden = true;
  FByName[windowName] = FWindow;
}

// An unknown parent throws from Get before anything is added. A repeated name makes the map point
// to the newer control, while the older one stays in the tree and the focus order.
FakeControl& FakeControls::Add(const std::string& parent, const std::string& name,
                               ControlKind kind, ScreenArea rect, const std::string& text) {
  FakeControl* owner = parent.empty() ? FWindow : &Get(parent);
  FControls.push_back({});
  FakeControl& c = FControls.back();
  c.name = name;
  c.kind = kind;
  c.parent = owner;
  c.rect = rect;
  c.text = text;
  switch (kind) {
    case ControlKind::Edit:
    case ControlKind::Memo:
    case ControlKind::RichText:
    case ControlKind::ListBox:
    case ControlKind::CheckList:
    case ControlKind::PushButton:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
      c.tabStop = c.acceptsFocus = true;
      break;
    default:
      break;
  }
  owner->children.push_back(&c);
  // Labels and panels enter the order too; the walk in MoveFocusOnIfLost skips them by tabStop.
  FOrder.push_back(&c);
  if (!name.empty()) FByName[name] = &c;
  return c;
}

FakeControl& FakeControls::Get(const std::string& name) const {
  auto it = FByName.find(name);
  if (it == FByName.end()) throw std::out_of_range("no control " + name);
  return *it->second;
}

void FakeControls::SetTabOrder(const std::vector<std::string>& names) {
  std::vector<FakeControl*> ordered;
  for (const std::string& name : names) ordered.push_back(&Get(name));
  // The named controls keep the place of the first of them, in the given order.
  auto first = std::find_first_of(FOrder.begin(), FOrder.end(), ordered.begin(), ordered.end());
  // Nothing before this place is named, so it still holds after the erase: A B C D with names D, B
  // gives place 1, leaves A C, and ends as A D B C.
  const size_t at = size_t(first - FOrder.begin());
  std::erase_if(FOrder, [&](FakeControl* c) {
    return std::find(ordered.begin(), ordered.end(), c) != ordered.end();
  });
  FOrder.insert(FOrder.begin() + ptrdiff_t(std::min(at, FOrder.size())), ordered.begin(), ordered.end());
}

void FakeControls::Type(const std::string& name, const std::string& text) {
  FakeControl& c = Get(name);
  c.text += text;
  c.modified = true;
  c.caret = c.text.size();
}

std::vector<ControlRef> FakeControls::Children(ControlRef parent) const {
  std::vector<ControlRef> children;
  for (FakeControl* c : Of(parent).children) children.emplace_back(c);
  return children;
}

// A control counts as contained in itself.
bool FakeControls::Contains(ControlRef area, ControlRef c) const {
  for (const FakeControl* p = &Of(c); p; p = p->parent)
    if (p == &Of(area)) return true;
  return false;
}

std::vector<ControlRef> FakeControls::FocusOrder() const {
  std::vector<ControlRef> order;
  for (FakeControl* c : FOrder) order.emplace_back(c);
  return order;
}

bool FakeControls::IsEnabled(ControlRef c) const {
  for (const FakeControl* p = &Of(c); p; p = p->parent)
    if (!p->enabled) return false;
  return true;
}

bool FakeControls::IsVisible(ControlRef c) const {
  // Each ancestor must be shown as well. Under a page control only the child whose position equals
  // index passes, so index 1 shows the second page added and -1 shows none.
  for (const FakeControl* p = &Of(c); p; p = p->parent) {
    if (p->hidden) return false;
    const FakeControl* owner = p->parent;
    if (owner && owner->kind == ControlKind::Pages &&
        (owner->index < 0 || size_t(owner->index) >= owner->children.size() ||
         owner->children[size_t(owner->index)] != p))
      return false;
  }
  return true;
}

void FakeControls::SetEnabled(ControlRef c, bool enabled) {
  Of(c).enabled = enabled;
  MoveFocusOnIfLost();
}

void FakeControls::SetVisible(ControlRef c, bool visible) {
  Of(c).hidden = !visible;
  if (&Of(c) != FWindow) MoveFocusOnIfLost();
}

void FakeControls::MoveFocusOnIfLost() {
  // This reads the control's own hidden flag, since IsVisible would also be false whenever the
  // window is hidden.
  if (!FFocused || (IsEnabled(ControlRef(FFocused)) && !FFocused->hidden)) return;
  const auto at = std::find(FOrder.begin(), FOrder.end(), FFocused);
  const size_t from = size_t(at - FOrder.begin());
  // The search wraps round: from place 3 of 5 it tries 4, 0, 1, 2. If none qualifies, the focus is
  // cleared without calling onFocus.
  for (size_t step = 1; step < FOrder.size(); ++step) {
    FakeControl* next = FOrder[(from + step) % FOrder.size()];
    const ControlRef ref(next);
    if (next->tabStop && IsEnabled(ref) && !next->hidden) {
      Focus(ref, FocusReason::Tab);
      return;
    }
  }
  FFocused = nullptr;
}

bool FakeControls::MemoWants(ControlRef c, bool tab) const {
  const FakeControl& memo = Of(c);
  if (memo.kind != ControlKind::Memo && memo.kind != ControlKind::RichText) return false;
  return tab ? memo.wantsTab : memo.wantsEnter;
}

void FakeControls::SetText(ControlRef c, std::string_view text) {
  FakeControl& control = Of(c);
  control.text = text;
  control.modified = false;
  control.caret = 0;
}

void FakeControls::PlaceCaret(ControlRef c, size_t position) {
  FakeControl& control = Of(c);
  control.caret = std::min(position, control.text.size());
}

// A toolkit gives the focus only to a control that is enabled.
void FakeControls::Focus(ControlRef c, FocusReason) {
  FakeControl* control = &Of(c);
  if (!IsEnabled(c) || control == FFocused) return;
  FFocused = control;
  // FFocused is already set here, so a handler that asks for the focused control gets the new one.
  if (onFocus) onFocus(c);
}

void FakeControls::SetItems(ControlRef c, const std::vector<std::string>& items) {
  FakeControl& control = Of(c);
  control.items = items;
  // One check per item, all cleared; IsChecked and SetChecked take their range from this list.
  control.checks.assign(items.size(), false);
  control.index = -1;
}

void FakeControls::SetItemIndex(ControlRef c, int index) {
  FakeControl& control = Of(c);
  const bool list = control.kind == ControlKind::ListBox || control.kind == ControlKind::CheckList;
  // Kinds without counted items get a large bound instead. With three items, index 3 becomes -1.
  const int count = list || control.kind == ControlKind::TabStrip ? int(control.items.size()) : 1 << 20;
  control.index = index >= 0 && index < count ? index : -1;
  if (control.pages) control.pages->index = control.index;
  MoveFocusOnIfLost();
}

bool FakeControls::IsChecked(ControlRef c, int index) const {
  const FakeControl& control = Of(c);
  return index >= 0 && size_t(index) < control.checks.size() && control.checks[size_t(index)];
}

void FakeControls::SetChecked(ControlRef c, int index, bool checked) {
  FakeControl& control = Of(c);
  if (index >= 0 && size_t(index) < control.checks.size()) control.checks[size_t(index)] = checked;
}

void FakeControls::Press(ControlRef c) {
  FakeControl& control = Of(c);
  if (control.kind == ControlKind::RadioButton) {
    control.checked = true;
  } else if (control.kind == ControlKind::CheckBox) {
    control.checked = !control.checked;
  } else {
    ++control.presses;
  }
}

ScreenArea FakeControls::ScreenRect(ControlRef c) const {
  ScreenArea area = Of(c).rect;
  // Only left and top are shifted: a field at left 5 in a panel at 10 in a window at 100 gives
  // 115.
  for (const FakeControl* p = Of(c).parent; p; p = p->parent) {
    area.left += p->rect.left;
    area.top += p->rect.top;
  }
  return area;
}
