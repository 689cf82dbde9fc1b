// FormControls: what a toolkit does for the windows' behaviour with the controls of one window:
// their kind and place, whether they are enabled and shown, their texts, lists and ticks, the
// focus and the window's focus order, and their fonts. Each toolkit implements it once (Qt for
// Linux, Win32 for the DLL), and every window's behaviour is written against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control_ref.h"
#include "forms/screen_metrics.h"

// The kinds of control the windows' behaviour tells apart.
enum class ControlKind {
  Other,
  Window,     // a top-level window
  Container,  // a panel or page that holds other controls
  Label,
  Edit,       // a single-line or masked edit
  Memo,       // a multi-line edit
  RichText,   // a read-only formatted view
  ListBox,
  CheckList,  // a list with a check box per item
  PushButton,
  RadioButton,
  CheckBox,
  GroupBox,
  TabStrip,
  Pages,      // the page control under a tab strip
};

// Why a control gets the focus, where a toolkit tells the control.
enum class FocusReason { Tab, Backtab, Shortcut, Mouse, Other };

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A font as the screen rules see it: its face, and its size in points or (points 0) in pixels.
struct FontSpec {
  std::string face;
  int points = 0;
  int pixels = 0;
  bool bold = false;
  bool operator==(const FontSpec&) const = default;
};

class FormControls {
 public:
  virtual ~FormControls() = default;

  virtual ControlKind Kind(ControlRef c) const = 0;
  // The component name the translation file addresses it by.
  virtual std::string Name(ControlRef c) const = 0;
  // The controls placed directly on it, in the order they were made.
  virtual std::vector<ControlRef> Children(ControlRef parent) const = 0;
  // Whether c is area or lies inside it.
  virtual bool Contains(ControlRef area, ControlRef c) const = 0;
  // The window's controls in the order Tab walks them, whether they take the focus or not.
  virtual std::vector<ControlRef> FocusOrder() const = 0;
  // Tab reaches it (when it is shown and enabled).
  virtual bool IsTabStop(ControlRef c) const = 0;
  // It can hold the focus at all (by Tab, a click or the window).
  virtual bool AcceptsFocus(ControlRef c) const = 0;

  // It and every control it lies in are enabled.
  virtual bool IsEnabled(ControlRef c) const = 0;
  virtual void SetEnabled(ControlRef c, bool enabled) = 0;
  // It and every control it lies in are shown, the window included.
  virtual bool IsVisible(ControlRef c) const = 0;
  // It was hidden itself (whether or not its window shows).
  virtual bool IsHidden(ControlRef c) const = 0;
  virtual void SetVisible(ControlRef c, bool visible) = 0;
  // An edit or memo that shows its text without taking input.
  virtual bool IsReadOnly(ControlRef c) const = 0;
  // A multi-line memo that keeps Tab (tab) or Enter (!tab) for itself.
  virtual bool MemoWants(ControlRef c, bool tab) const = 0;

  // Windows-1251. An edit's text as it shows (a masked edit with its literals and blanks); a
  // memo's lines joined by CR LF; a label's, button's or group box's caption.
  virtual std::string Text(ControlRef c) const = 0;
  virtual void SetText(ControlRef c, std::string_view text) = 0;
  virtual bool IsModified(ControlRef c) const = 0;
  virtual void SetModified(ControlRef c, bool modified) = 0;
  // The caret at a place of the text (at most its end), nothing selected.
  virtual void PlaceCaret(ControlRef c, size_t position) = 0;

  // The window's control with the focus, or none.
  virtual ControlRef Focused() const = 0;
  virtual void Focus(ControlRef c, FocusReason reason) = 0;

  // A list's items, a tab strip's tabs.
  virtual std::vector<std::string> Items(ControlRef c) const = 0;
  virtual void SetItems(ControlRef c, const std::vector<std::string>& items) = 0;
  // A list's selected item, a tab strip's or page control's current one; -1 for none.
  virtual int ItemIndex(ControlRef c) const = 0;
  // -1 selects none.
  virtual void SetItemIndex(ControlRef c, int index) = 0;
  virtual bool IsChecked(ControlRef c, int index) const = 0;
  virtual void SetChecked(ControlRef c, int index, bool checked) = 0;

  // The control a label's accelerator gives the focus to, or none.
  virtual ControlRef FocusControlOf(ControlRef label) const = 0;
  // What an accelerator does to a button: a push button is clicked, a radio button checked, a
  // check box toggled.
  virtual void Press(ControlRef c) = 0;

  // Its client area on the screen.
  virtual ScreenArea ScreenRect(ControlRef c) const = 0;

  // What a screen reader says for it; a change is announced.
  virtual void SetSpokenName(ControlRef c, std::string_view name) = 0;
  virtual void SetSpokenDescription(ControlRef c, std::string_view description) = 0;

  virtual FontSpec Font(ControlRef c) const = 0;
  virtual void SetFont(ControlRef c, const FontSpec& font) = 0;
};
