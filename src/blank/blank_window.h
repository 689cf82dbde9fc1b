// tBlankWindow: what a blank asks of the window that shows it. The window layer
// implements it; the blank model builds and is tested without a display.
//
// The contract between a blank and its window, so that the window never points at a freed
// blank:
// - Binding another blank, or nil, first commits the input of the blank bound now into it,
//   then tells that blank SetForm(nil). Hiding the window unbinds its blank.
// - Unbinding a blank that is being freed is the window's duty whenever that blank is bound,
//   visible or not: the blank's Ending (run while the whole blank, its payment type's part
//   included, still stands) asks the window to unbind it, so its last input is committed into
//   the blank's own fields.
// - PT_Finalize has the window let its blank go before it frees the objects and the window.
// - The window's handlers that drive a blank, and its modal loops, hold a tReentrantScope, and
//   after a call-out or a modal loop ask the blank IsDestroyed() before they touch it again.
#pragma once

#include <cstdint>
#include <string>

class tRMTBlank;

class tBlankWindow {
 public:
  virtual ~tBlankWindow() = default;

  // The blank bound to the window now, or nil.
  virtual tRMTBlank* CurrentBlank() const = 0;
  virtual bool IsWindowVisible() const = 0;
  // Above 0 while the window fills its controls from the blank.
  virtual int UpdatingCount() const = 0;
  // The window's handle as the host knows it (32 bits).
  virtual uint32_t WindowHandle() const = 0;

  // Binds a blank (nil unbinds and hides the window).
  virtual void SetBlank(tRMTBlank* blank) = 0;
  virtual void HideWindow() = 0;
  virtual void FocusField(int mode) = 0;
  // Stores the focused control's text into the bound blank.
  virtual void CommitInput() = 0;
  virtual void RefreshAll() = 0;
  virtual void ShowSourceSign() = 0;
  virtual void UpdateEnabledState() = 0;
  // Refreshes the information about the talk, for a window that shows one.
  virtual void RefreshTalkInfo() {}
  // The blank's information text changed while the blank is shown, for a window that keeps
  // or shows it.
  virtual void KeepInfoText(const std::string&) {}
};
