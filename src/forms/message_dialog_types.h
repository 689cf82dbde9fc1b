// The vocabulary of the module's message dialog: kinds, buttons as bits of a 16-bit set, and
// the dialog results (the Windows dialog-result numbers the callers compare with).
#pragma once

#include <cstdint>
#include <initializer_list>

enum TMessageKind : uint8_t { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };

// Bit numbers in TMessageButtons; the dialog lays its buttons out in this order.
enum TMessageButton : uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
};
inline constexpr int kMessageButtonCount = 11;

using TMessageButtons = uint16_t;

constexpr TMessageButtons MessageButtons(std::initializer_list<TMessageButton> buttons) {
  TMessageButtons set = 0;
  for (TMessageButton b : buttons) set = static_cast<TMessageButtons>(set | (1u << b));
  return set;
}
constexpr bool HasButton(TMessageButtons set, TMessageButton b) { return (set >> b) & 1u; }

// 0 means no result: a button with it does not close the dialog.
enum TModalResult : uint16_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};
