// TMessageForm: the module's message dialog on Win32: a dialog frame with the system's icon for
// its kind, the word-wrapped text in a STATIC and a row of push buttons, laid out by the
// dialog's rules in dialog units of its own font, with a one-second timer that ticks its
// countdown. Its rules and its countdown are the dialog's behaviour's (message_dialog.h); the
// window passes on the buttons, the keys (Escape, Enter on the focused or the default button,
// Tab between the buttons) and the timer.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/message_dialog.h"
#include "forms/window_base_win.h"

class TMessageForm : public Win32Window, protected MessageDialogView {
 public:
  TMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons, int32_t seconds,
               uint16_t timeoutResult, HWND owner);
  ~TMessageForm() override;

  // Shows it modally over its owner and answers its result.
  int32_t Run();
  // The length of one of the dialog's seconds, 1000 ms unless tests shorten it.
  static void SetSecondLengthForTests(int milliseconds);

 protected:
  void SetTitle(std::string_view title) override;
  void Close(int32_t result) override;
  bool HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PreviewKeyMessage(const MSG& message) override;

 private:
  std::unique_ptr<MessageDialogBehaviour> FBehaviour;
  std::vector<std::pair<HWND, TMessageButton>> FButtons;
  HWND FDefault = nullptr;
  HWND FOwner = nullptr;
  bool FDone = false;
  int32_t FResult = mrCancel;
};

// Shows the dialog modally over the active window and frees it: the pressed button's result,
// timeoutResult when the time ran out, mrCancel when it was closed otherwise.
int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                        int32_t seconds, uint16_t timeoutResult);
