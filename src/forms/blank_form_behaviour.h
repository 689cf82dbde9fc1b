// BlankFormBehaviour: what the blank window does, whatever toolkit shows it: binding and
// unbinding its blank, the header, enabling by the blank's state, the source sign, the
// history page, the stored-blank view, the commands of the blank menu and their questions,
// the keyboard (menu shortcuts, Tab and Enter through the exit handlers, Alt accelerators,
// Esc, the menu key, the keys offered to the host), page turning, and what the window tells
// the host when it is shown, hidden, activated or left. A payment type's window derives from
// it and overrides the virtual operations; a toolkit's view (BlankFormView) shows it.
//
// Every handler here that drives a blank holds a reentrant scope: the host may destroy the
// blank while the window calls out or runs a modal loop, and the blank then stays readable
// until the handler returns. Code that goes on after such a call asks StillShows first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blank/blank_commands.h"
#include "forms/blank_form_view.h"
#include "forms/exit_handler.h"
#include "forms/key_press.h"

class tBlankHistory;
class tBlankWindow;
class tRMTBlank;
class tRMTSession;

class BlankFormBehaviour {
 public:
  // window: the blank window the blanks are bound to (SetForm), which forwards to this.
  BlankFormBehaviour(tBlankWindow& window, BlankFormView& view);
  virtual ~BlankFormBehaviour();
  BlankFormBehaviour(const BlankFormBehaviour&) = delete;
  BlankFormBehaviour& operator=(const BlankFormBehaviour&) = delete;

  // The creation handler's part, once the view's controls exist: the view blank, empty
  // controls, the first page, the payment type's name in the header and the title.
  virtual void Create();
  // The window is being freed: what is still bound is only let go, so that nothing is
  // committed or told to the host from a window being freed; events are ignored from now on.
  void LetGo();
  bool Destroying() const { return FDestroying; }

  // What the blank and the host's messages ask of the window (tBlankWindow, tFormInstance).
  tRMTBlank* CurrentBlank() const { return FBlank; }
  int UpdatingCount() const { return FUpdating; }
  bool IsWindowVisible() const;
  void SetBlank(tRMTBlank* blank);
  // Hides the window; a blank still bound to a hidden window is let go too.
  void Hide();
  void ShowStored(const uint8_t* data, int32_t length);
  // The screen point of the main panel's client point (3, 3).
  void GetOrigin(int32_t& x, int32_t& y);
  virtual void FocusField(int mode);
  virtual void CommitInput();
  void RefreshAll();
  void ShowSourceSign();
  virtual void UpdateEnabledState();
  virtual void RefreshTalkInfo() {}
  virtual void KeepInfoText(const std::string&) {}

  // The bound blank's session, or nil.
  tRMTSession* BlankSession() const;
  void SetUpdating(int n) { FUpdating = n < 0 ? 0 : n; }
  bool IsLoading() const { return FLoading > 0; }
  // One handler per control; registering again replaces it. False for an empty handler.
  bool RegisterExitHandler(ControlRef control, ExitHandler handler);
  // Runs the control's handler (its errors swallowed) and clears LastFocused when it was
  // this control.
  void FireExitHandler(ControlRef control, TExitReason reason, ControlRef& param);
  // True while the window still shows this blank and the host has not destroyed it: what
  // code checks after a modal loop or a call-out before it touches the blank again.
  bool StillShows(const tRMTBlank* blank) const;

  tRMTBlank* ViewBlank() const { return FViewBlank.get(); }
  ControlRef LastFocused() const { return FLastFocused; }
  bool HasBlankMenu() const { return FMenuActive; }
  // Whether what the operator types into the control can reach it: enabled, and not an edit
  // made read-only (which still takes the focus, to be read).
  bool TakesInput(ControlRef control) const;

  // Virtual operations a payment type's window overrides.
  virtual tRMTBlank* CreateViewBlank();
  virtual void DoActivated();
  virtual bool IsEditModified(ControlRef control) const;
  virtual void ClearControls();
  virtual void ShowHistory(const tBlankHistory& history);
  virtual void LoadFields();
  virtual void ResetFields() {}
  virtual void RefreshForm();
  virtual void UpdateMenu() {}
  void CmdArchive() { RunCommand(tBlankCommand::Archive); }
  void CmdAnnul() { RunCommand(tBlankCommand::Annul); }
  void CmdPostpone() { RunCommand(tBlankCommand::Postpone); }
  void CmdExecute() { RunCommand(tBlankCommand::Execute); }
  void CmdDuplicate() { RunCommand(tBlankCommand::Duplicate); }
  void RunCommand(tBlankCommand command);

  // What the view passes on.
  // A key pressed in receiver (the focused control, or the window), before the control sees
  // it; true consumes it.
  bool PreviewKey(ControlRef receiver, const KeyPress& key);
  // The focus went to a control of the window.
  void FocusChanged(ControlRef now);
  // The window was shown or hidden by the program (not by the window system alone).
  void Shown();
  void Hidden();
  void Activated();
  // Another window became the active one; the module's own modal windows opened from this
  // one do not count, and the view does not pass them on.
  void Deactivated();
  // A window message the host sent to the window's handle.
  void WindowMessage(uint32_t message, int32_t wParam);
  // The context menu asked for at a point of the screen.
  void ContextMenu(int x, int y);
  // A click on a control that does not take the focus itself (a payment type's arrows).
  virtual void ControlClicked(ControlRef) {}
  // The operator moved the focus into a control or out of it (not another window's taking
  // or giving back the activation).
  virtual void ControlEntered(ControlRef) {}
  virtual void ControlLeft(ControlRef) {}
  // A control is gone; nothing may refer to it any more.
  void ControlDestroyed(ControlRef control);

 protected:
  // A payment type's keys of its own controls, seen after the blank menu's shortcuts and
  // before Tab, Enter, Alt and the keys offered to the host; true consumes the key.
  virtual bool FieldKey(ControlRef receiver, const KeyPress& key);
  // Keys that a payment type's control keeps for itself, ahead of the blank menu's shortcuts
  // and the host (a view scrolling by PgUp and PgDn, say); true passes the key to it.
  virtual bool ControlKeepsKey(ControlRef receiver, const KeyPress& key);

  FormControls& Controls() const { return FView.Controls(); }
  BlankFormView& View() const { return FView; }
  const BlankFormParts& Parts() const { return FView.Parts(); }
  tBlankWindow& Window() const { return FWindow; }
  // Shown with its window and enabled.
  bool Usable(ControlRef control) const;
  // The next control after `from` in the window's focus order (before it, backward) that is
  // a tab stop and passes accept, wrapping around; none when only `from` would.
  template <typename Accept>
  ControlRef NextTabStop(ControlRef from, bool forward, Accept accept) const;
  // Focuses the first control of the area (the window or a page) that takes Tab.
  void FocusFirstControl(ControlRef area);
  // Every control of the window, each once, the window's own children first.
  template <typename Visit>
  void ForEachControl(Visit visit) const;

 private:
  // The window with no blank bound: empty fields, a header with only the payment type's
  // name, no history, no menu, and the pages as a new window has them, the first in front.
  void ShowNoBlank();
  void ClearHistoryView();
  void SetReadOnlyLook(bool readOnly);
  void ShowMenuState(bool enabled);
  void SelectFirstTab();
  // Turns the pages as the host's page-turn message asks; the keyboard follows to the page.
  void TurnPage(int32_t wParam);
  void PopupBlankMenu(int x, int y);
  void SetHeader(const std::string& orderNo, const std::string& date, const std::string& name);

  bool MenuShortcut(const KeyPress& key);
  bool NavigateKey(const KeyPress& key);
  bool AltCharacter(char character);
  bool HandleAccelerator(ControlRef parent, char character, ControlRef& target);
  bool FormKey(const KeyPress& key);

  tBlankWindow& FWindow;
  BlankFormView& FView;
  tRMTBlank* FBlank = nullptr;
  int FUpdating = 0;
  // Above 0 while the fields are being filled from the blank: a commit then (the host
  // unbinding or rebinding the window from inside a call-out of the load) would store the
  // half-filled fields into the blank.
  int FLoading = 0;
  std::unique_ptr<tRMTBlank> FViewBlank;
  std::map<ControlRef, ExitHandler> FExitHandlers;
  ControlRef FLastFocused;
  bool FMenuActive = false;
  // The menu's items are enabled (and shown) unless the blank is read-only.
  bool FMenuItemsEnabled = true;
  bool FDestroying = false;
  // The history lines the view shows (when FHistoryShown), and the day of its last heading.
  std::vector<std::string> FShownHistory;
  bool FHistoryShown = false;
  int FShownHeadingDay = 0;

};

template <typename Accept>
ControlRef BlankFormBehaviour::NextTabStop(ControlRef from, bool forward, Accept accept) const {
  const std::vector<ControlRef> order = Controls().FocusOrder();
  const size_t count = order.size();
  size_t at = count;
  for (size_t i = 0; i < count; ++i)
    if (order[i] == from) at = i;
  // A control outside the order (the window itself) starts the walk at its beginning.
  for (size_t step = 1; step <= count; ++step) {
    size_t i = 0;
    if (at == count) {
      i = forward ? step - 1 : count - step;
    } else {
      i = forward ? (at + step) % count : (at + count - step) % count;
    }
    const ControlRef c = order[i];
    if (c == from) break;
    if (Controls().IsTabStop(c) && accept(c)) return c;
  }
  return {};
}

template <typename Visit>
void BlankFormBehaviour::ForEachControl(Visit visit) const {
  std::vector<ControlRef> pending = Controls().Children(Parts().window);
  for (size_t i = 0; i < pending.size(); ++i) {
    visit(pending[i]);
    const std::vector<ControlRef> inner = Controls().Children(pending[i]);
    pending.insert(pending.end(), inner.begin(), inner.end());
  }
}
