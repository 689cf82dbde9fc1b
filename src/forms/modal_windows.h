// ModalWindows: the module's own modal windows as a window's behaviour opens them: the message
// dialog and the two drop-down lists. Each toolkit gives one; each runs its own loop, in which
// the host may call in and destroy or rebind the blank (the caller checks afterwards).
#pragma once

#include <cstdint>
#include <string_view>

#include "forms/control_ref.h"
#include "forms/message_dialog_types.h"
#include "support/string_list.h"

class ModalWindows {
 public:
  virtual ~ModalWindows() = default;

  // The message dialog: the pressed button's result, timeoutResult when the seconds ran out,
  // mrCancel when it was closed otherwise.
  virtual int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                                  int32_t seconds, uint16_t timeoutResult) = 0;
  // The single-choice list beside anchor (a control of the window asking, or none for a point
  // of the screen), kept inside bounds (none: the screen); the chosen index or -1. spokenName
  // names the list for a screen reader.
  virtual int32_t ShowDropDownList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                                   const StringList& items, int32_t index, ControlRef bounds,
                                   std::string_view spokenName) = 0;
  // The check list: the items whose number is 1 ticked; on OK every number becomes 1 or 0 and
  // the answer is true, otherwise the items stay as they were.
  virtual bool ShowCheckList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                             StringList& items, ControlRef bounds, std::string_view spokenName) = 0;
};
