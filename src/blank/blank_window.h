// tBlankWindow: what a blank asks of the window that shows it. The window layer
// implements it; the blank model builds and is tested without a display.
#pragma once

#include <cstdint>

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
};
