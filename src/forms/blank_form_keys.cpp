// The blank window sees every key before its controls: the blank menu's shortcuts, Tab and
// Enter moving between fields through their exit handlers, Alt accelerators, Esc, the menu
// key, and the keys offered to the host (a memo's own Tab and Enter too).
#include "blank/rmt_blank.h"
#include "boundary/object_manager.h"
#include "forms/blank_form_behaviour.h"
#include "forms/blank_menu.h"
#include "proxies/host_services.h"
#include "support/text.h"

namespace {
bool captionHas(const std::string& caption, char character) {
  for (size_t i = caption.find('&'); i != std::string::npos && i + 1 < caption.size();
       i = caption.find('&', i + 2)) {
    if (UpperChar(caption[i + 1]) == character) return true;
  }
  return false;
}
}  // namespace

bool BlankFormBehaviour::FieldKey(ControlRef, const KeyPress&) { return false; }
bool BlankFormBehaviour::ControlKeepsKey(ControlRef, const KeyPress&) { return false; }

bool BlankFormBehaviour::PreviewKey(ControlRef receiver, const KeyPress& key) {
  if (FDestroying) return false;
  tReentrantScope scope;
  if (ControlKeepsKey(receiver, key)) return false;
  if (MenuShortcut(key)) return true;
  if (FieldKey(receiver, key)) return true;
  // Tab or Enter that a memo keeps (or that finds no control to leave) goes on as any key:
  // the host is offered it first.
  if ((key.code == vk::kTab || key.code == vk::kReturn) && !key.Alt() && !key.Ctrl() &&
      NavigateKey(key))
    return true;
  // Alt with a character is the window's accelerator; Alt with a function key is the host's,
  // as with the other shift states.
  if (key.Alt() && key.code != vk::kAlt && !key.FunctionKey()) {
    AltCharacter(key.character);
    return true;
  }
  return FormKey(key);
}

bool BlankFormBehaviour::MenuShortcut(const KeyPress& key) {
  if (!FMenuActive || !FMenuItemsEnabled) return false;
  for (const BlankMenuItem& item : BlankMenuItems()) {
    if (item.key == key.code && item.shift == key.shift) {
      RunCommand(item.command);
      return true;
    }
  }
  return false;
}

bool BlankFormBehaviour::NavigateKey(const KeyPress& key) {
  const ControlRef active = Controls().Focused();
  const bool tab = key.code == vk::kTab;
  if (!active || !Controls().IsEnabled(active) || Controls().MemoWants(active, tab)) return false;
  FLastFocused = {};
  ControlRef param;
  FireExitHandler(active, erNavigate, param);
  bool forward = true;
  if (tab) {
    param = {};  // only Enter may choose the next control
    forward = !key.Shift();
  }
  const FocusReason reason = forward ? FocusReason::Tab : FocusReason::Backtab;
  if (Usable(param) && Controls().Contains(Parts().window, param)) {
    Controls().Focus(param, reason);
    return true;
  }
  const ControlRef next = NextTabStop(active, forward, [this](ControlRef c) { return Usable(c); });
  if (next) Controls().Focus(next, reason);
  return true;
}

bool BlankFormBehaviour::AltCharacter(char character) {
  if (character == 0) return false;
  ControlRef target;
  HandleAccelerator(Parts().window, character, target);
  if (!target) return false;
  const ControlRef active = Controls().Focused();
  if (Usable(active)) {
    ControlRef param = active;
    FireExitHandler(active, erNavigate, param);
  }
  if (Usable(target)) Controls().Focus(target, FocusReason::Shortcut);
  return true;
}

// Walks the controls in order and stops at the first whose caption has the accelerator;
// target gets the control that is to take the focus, when there is one.
bool BlankFormBehaviour::HandleAccelerator(ControlRef parent, char character, ControlRef& target) {
  FormControls& c = Controls();
  for (const ControlRef control : c.Children(parent)) {
    switch (c.Kind(control)) {
      case ControlKind::Label: {
        if (!captionHas(c.Text(control), character)) continue;
        const ControlRef focus = c.FocusControlOf(control);
        if (Usable(focus)) target = focus;
        return true;
      }
      case ControlKind::PushButton:
      case ControlKind::RadioButton:
      case ControlKind::CheckBox:
        if (!captionHas(c.Text(control), character)) continue;
        if (Usable(control)) c.Press(control);
        return true;
      case ControlKind::GroupBox:
        if (!captionHas(c.Text(control), character)) continue;
        if (Usable(control)) {
          for (const ControlRef inner : c.Children(control)) {
            if (c.AcceptsFocus(inner) && Usable(inner)) {
              target = inner;
              break;
            }
          }
        }
        return true;
      default:
        if (Usable(control) && HandleAccelerator(control, character, target)) return true;
    }
  }
  return false;
}

bool BlankFormBehaviour::FormKey(const KeyPress& key) {
  switch (key.code) {
    case vk::kPause:
    case vk::kApps:
      if (FBlank) {
        const ScreenArea header = Controls().ScreenRect(Parts().header);
        PopupBlankMenu(header.left, header.top + header.height - 1);
      }
      return true;
    case vk::kAlt:
      return true;
    case vk::kEscape:
      SetBlank(nullptr);
      return true;
    default:
      break;
  }
  uint16_t code = key.code;
  if (code == 0) return false;
  if (key.FunctionKey() && HostKey(code, key.shift)) return true;
  if (!key.Alt() && HostKey(code, key.shift)) return true;
  return false;
}
