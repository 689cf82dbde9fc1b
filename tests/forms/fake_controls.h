// FakeControls: a window's controls held in memory, for the tests of the windows' behaviour
// without a display. Controls are made by name under a parent; the focus order is the order
// they were made in (or one a test sets), the focus moves on from a control that is disabled
// or hidden, as a toolkit moves it, and a page control shows only its current page.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/form_controls.h"

struct FakeControl {
  std::string name;
  ControlKind kind = ControlKind::Other;
  FakeControl* parent = nullptr;
  std::vector<FakeControl*> children;
  bool enabled = true;
  bool hidden = false;
  bool readOnly = false;
  bool tabStop = false;
  bool acceptsFocus = false;
  bool wantsTab = false;    // a memo that keeps Tab
  bool wantsEnter = false;  // a memo that keeps Enter
  std::string text;
  bool modified = false;
  size_t caret = 0;
  std::vector<std::string> items;
  int index = -1;
  std::vector<bool> checks;
  FakeControl* focusControl = nullptr;  // a label's
  FakeControl* pages = nullptr;         // the page control a tab strip turns
  bool checked = false;                 // a radio button's or check box's
  int presses = 0;                      // a push button's
  ScreenArea rect;                      // on the screen
  std::string spokenName, spokenDescription;
  FontSpec font;
};

class FakeControls : public FormControls {
 public:
  explicit FakeControls(const std::string& windowName);

  // A control of the kind under parent ("" the window); edits, memos, lists and buttons are
  // tab stops. rect is relative to the parent's.
  FakeControl& Add(const std::string& parent, const std::string& name, ControlKind kind,
                   ScreenArea rect = {}, const std::string& text = {});
  FakeControl& Get(const std::string& name) const;
  FakeControl& Window() const { return *FWindow; }
  ControlRef Ref(const std::string& name) const { return ControlRef(&Get(name)); }
  static FakeControl& Of(ControlRef c) { return *static_cast<FakeControl*>(const_cast<void*>(c.Address())); }
  // The focused control's name, "" for none.
  std::string FocusedName() const { return FFocused ? FFocused->name : std::string(); }
  void SetTabOrder(const std::vector<std::string>& names);
  // Typing into a control: its text, marked modified (as a toolkit marks it), the caret at its end.
  void Type(const std::string& name, const std::string& text);
  // Called whenever the focus moves to a control, as a toolkit reports it.
  std::function<void(ControlRef)> onFocus;

  ControlKind Kind(ControlRef c) const override { return Of(c).kind; }
  std::string Name(ControlRef c) const override { return Of(c).name; }
  std::vector<ControlRef> Children(ControlRef parent) const override;
  bool Contains(ControlRef area, ControlRef c) const override;
  std::vector<ControlRef> FocusOrder() const override;
  bool IsTabStop(ControlRef c) const override { return Of(c).tabStop; }
  bool AcceptsFocus(ControlRef c) const override { return Of(c).acceptsFocus; }
  bool IsEnabled(ControlRef c) const override;
  void SetEnabled(ControlRef c, bool enabled) override;
  bool IsVisible(ControlRef c) const override;
  bool IsHidden(ControlRef c) const override { return Of(c).hidden; }
  void SetVisible(ControlRef c, bool visible) override;
  bool IsReadOnly(ControlRef c) const override { return Of(c).readOnly; }
  bool MemoWants(ControlRef c, bool tab) const override;
  std::string Text(ControlRef c) const override { return Of(c).text; }
  void SetText(ControlRef c, std::string_view text) override;
  bool IsModified(ControlRef c) const override { return Of(c).modified; }
  void SetModified(ControlRef c, bool modified) override { Of(c).modified = modified; }
  void PlaceCaret(ControlRef c, size_t position) override;
  ControlRef Focused() const override { return ControlRef(FFocused); }
  void Focus(ControlRef c, FocusReason reason) override;
  std::vector<std::string> Items(ControlRef c) const override { return Of(c).items; }
  void SetItems(ControlRef c, const std::vector<std::string>& items) override;
  int ItemIndex(ControlRef c) const override { return Of(c).index; }
  void SetItemIndex(ControlRef c, int index) override;
  bool IsChecked(ControlRef c, int index) const override;
  void SetChecked(ControlRef c, int index, bool checked) override;
  ControlRef FocusControlOf(ControlRef label) const override { return ControlRef(Of(label).focusControl); }
  void Press(ControlRef c) override;
  ScreenArea ScreenRect(ControlRef c) const override;
  void SetSpokenName(ControlRef c, std::string_view name) override { Of(c).spokenName = name; }
  void SetSpokenDescription(ControlRef c, std::string_view d) override { Of(c).spokenDescription = d; }
  FontSpec Font(ControlRef c) const override { return Of(c).font; }
  void SetFont(ControlRef c, const FontSpec& font) override { Of(c).font = font; }

 private:
  // The focus leaves a control that can no longer hold it for the next that can.
  void MoveFocusOnIfLost();

  std::deque<FakeControl> FControls;
  std::map<std::string, FakeControl*> FByName;
  std::vector<FakeControl*> FOrder;
  FakeControl* FWindow = nullptr;
  FakeControl* FFocused = nullptr;
};
