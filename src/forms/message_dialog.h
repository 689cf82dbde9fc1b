// The module's message dialog, whatever toolkit shows it: the captions it copies from the
// message table, the title and icon by kind, the buttons in their fixed order with the default
// and cancel roles, the layout in dialog units of its font, the font's size on narrow screens,
// and the countdown that ends it with the caller's result (MessageDialogBehaviour).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/key_press.h"
#include "forms/message_dialog_types.h"

struct MessageButtonRow {
  const char* name;  // the button's component name
  int entry;         // its caption's message-table entry
  TModalResult result;
};
// By TMessageButton, which is also the order of the buttons on the dialog.
const MessageButtonRow& MessageButtonRowOf(TMessageButton button);

// Copies the dialog's captions (message table entries 50 to 66) afresh, as every new dialog
// does, so that a table changed by translation shows from the next dialog on.
void CopyMessageCaptions();
// One of the copied entries 50 to 66.
const std::string& MessageCaption(int entry);

// A kind outside the table has neither a title entry nor an icon: it is shown as mkCustom
// (the application's title, no icon) rather than read past the captions.
TMessageKind KnownKind(TMessageKind kind);
bool HasIcon(TMessageKind kind);
// The kind's title from the copied captions; mkCustom's is the host application's, which the
// toolkit knows.
std::string KindTitle(TMessageKind kind);
// Enter presses OK, else Yes, else Retry; Escape presses Cancel, else No, else OK; a role whose
// button is not in the set goes to no button.
std::optional<TMessageButton> DefaultButtonOf(TMessageButtons buttons);
std::optional<TMessageButton> CancelButtonOf(TMessageButtons buttons);
// The buttons of the set, in their order.
std::vector<TMessageButton> ButtonsOf(TMessageButtons buttons);

// The font's size in points: Round(11 x scale), half to even.
int MessageFontPoints(double scale);

// Where everything goes, in pixels, from dialog units of the dialog's font (the average
// letter's width and the font's height): the icon and the text side by side, the buttons
// centred in a row beneath, every button as wide as the others.
struct MessageDialogLayout {
  int hMargin, vMargin, hSpacing, vSpacing;
  int buttonWidth, buttonHeight, buttonSpacing;
  int textWidth, textHeight;
  int blockWidth, blockHeight;  // icon and text
  int groupWidth;               // the buttons
  int clientWidth, clientHeight;
  int textLeft;                 // the text's left edge; its top is vMargin
  int buttonsLeft, buttonsTop;  // the first button's place
};
inline constexpr int kMessageIconSize = 32;
// The text measured with word breaks and tabs expanded in MessageTextWidth(screenWidth).
MessageDialogLayout LayOutMessageDialog(int unitWidth, int unitHeight, int textWidth,
                                        int textHeight, bool icon, TMessageButtons buttons);
inline int MessageTextWidth(int screenWidth) { return screenWidth / 2; }

// What a toolkit's dialog shows of the countdown and how it ends.
class MessageDialogView {
 public:
  virtual ~MessageDialogView() = default;
  virtual void SetTitle(std::string_view title) = 0;
  // Ends the dialog's modal loop with the result.
  virtual void Close(int32_t result) = 0;
};

class MessageDialogBehaviour {
 public:
  // seconds <= 0: no timeout; timeoutResult: what the dialog ends with when they run out.
  MessageDialogBehaviour(MessageDialogView& view, TMessageButtons buttons, int32_t seconds,
                         uint16_t timeoutResult, std::string title);

  // The title, with the seconds left while the dialog counts down to its timeout result.
  std::string Title() const;
  int32_t SecondsLeft() const { return FSecondsLeft; }
  uint16_t TimeoutResult() const { return FTimeoutResult; }

  // Once a second from the moment the dialog shows: the count goes down, and at 0 the dialog
  // ends with the timeout result (a result of 0 is none: the dialog stays).
  void Tick();
  // A button closes the dialog with its result; Help (no result) keeps it open.
  void ButtonPressed(TMessageButton button);
  // Escape belongs to the cancel button alone: with none it does nothing, and the dialog
  // closes only by a button, the close box or the timer. True consumes the key.
  bool KeyDown(const KeyPress& key);

 private:
  MessageDialogView& FView;
  TMessageButtons FButtons;
  int32_t FSecondsLeft;
  uint16_t FTimeoutResult;
  std::string FTitle;
};
