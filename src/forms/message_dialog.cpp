// The message dialog's captions, roles, layout and countdown.
#include "forms/message_dialog.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "support/message_table.h"

namespace {
constexpr int kFirstEntry = 50;  // entries 50 to 66: kind titles, then button captions
constexpr int kEntryCount = 17;

// Module-wide copies of entries 50 to 66, refreshed by every new dialog.
std::array<std::string, kEntryCount>& captions() {
  static std::array<std::string, kEntryCount> copies;
  return copies;
}

constexpr MessageButtonRow kButtonRows[kMessageButtonCount] = {
    {"Yes", 54, mrYes},           {"No", 55, mrNo},       {"OK", 56, mrOk},
    {"Cancel", 57, mrCancel},     {"Abort", 61, mrAbort}, {"Retry", 62, mrRetry},
    {"Ignore", 63, mrIgnore},     {"All", 64, mrAll},     {"NoToAll", 65, mrNoToAll},
    {"YesToAll", 66, mrYesToAll}, {"Help", 58, mrNone},
};

int mulDiv(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

std::optional<TMessageButton> inSet(TMessageButtons set, TMessageButton button) {
  return HasButton(set, button) ? std::optional(button) : std::nullopt;
}
}  // namespace

const MessageButtonRow& MessageButtonRowOf(TMessageButton button) { return kButtonRows[button]; }

void CopyMessageCaptions() {
  for (int k = 0; k < kEntryCount; ++k) captions()[k] = MessageText(kFirstEntry + k);
}

const std::string& MessageCaption(int entry) {
  static const std::string none;
  return entry >= kFirstEntry && entry < kFirstEntry + kEntryCount ? captions()[entry - kFirstEntry]
                                                                    : none;
}

TMessageKind KnownKind(TMessageKind kind) { return kind <= mkCustom ? kind : mkCustom; }

bool HasIcon(TMessageKind kind) { return KnownKind(kind) != mkCustom; }

std::string KindTitle(TMessageKind kind) {
  kind = KnownKind(kind);
  return kind == mkCustom ? std::string() : MessageCaption(kFirstEntry + kind);
}

std::optional<TMessageButton> DefaultButtonOf(TMessageButtons set) {
  return inSet(set, HasButton(set, mbOK) ? mbOK : HasButton(set, mbYes) ? mbYes : mbRetry);
}

std::optional<TMessageButton> CancelButtonOf(TMessageButtons set) {
  return inSet(set, HasButton(set, mbCancel) ? mbCancel : HasButton(set, mbNo) ? mbNo : mbOK);
}

std::vector<TMessageButton> ButtonsOf(TMessageButtons set) {
  std::vector<TMessageButton> buttons;
  for (int b = 0; b < kMessageButtonCount; ++b)
    if (HasButton(set, TMessageButton(b))) buttons.push_back(TMessageButton(b));
  return buttons;
}

int MessageFontPoints(double scale) { return static_cast<int>(std::nearbyint(11 * scale)); }

MessageDialogLayout LayOutMessageDialog(int unitWidth, int unitHeight, int textWidth,
                                        int textHeight, bool icon, TMessageButtons buttons) {
  MessageDialogLayout l{};
  l.hMargin = mulDiv(8, unitWidth, 4);
  l.vMargin = mulDiv(8, unitHeight, 8);
  l.hSpacing = mulDiv(10, unitWidth, 4);
  l.vSpacing = mulDiv(10, unitHeight, 8);
  l.buttonWidth = mulDiv(50, unitWidth, 4);
  l.buttonHeight = mulDiv(14, unitHeight, 8);
  l.buttonSpacing = mulDiv(4, unitWidth, 4);
  l.textWidth = textWidth;
  l.textHeight = textHeight;
  l.blockWidth = textWidth;
  l.blockHeight = textHeight;
  if (icon) {
    l.blockWidth += kMessageIconSize + l.hSpacing;
    l.blockHeight = std::max(l.blockHeight, kMessageIconSize);
  }
  const int count = int(ButtonsOf(buttons).size());
  l.groupWidth = count == 0 ? 0 : count * l.buttonWidth + (count - 1) * l.buttonSpacing;
  l.clientWidth = std::max(l.blockWidth, l.groupWidth) + 2 * l.hMargin;
  l.clientHeight = l.blockHeight + l.buttonHeight + l.vSpacing + 2 * l.vMargin;
  l.textLeft = l.blockWidth - l.textWidth + l.hMargin;
  l.buttonsLeft = (l.clientWidth - l.groupWidth) / 2;
  l.buttonsTop = l.blockHeight + l.vMargin + l.vSpacing;
  return l;
}

MessageDialogBehaviour::MessageDialogBehaviour(MessageDialogView& view, TMessageButtons buttons,
                                               int32_t seconds, uint16_t timeoutResult,
                                               std::string title)
    : FView(view),
      FButtons(buttons),
      FSecondsLeft(seconds),
      FTimeoutResult(timeoutResult),
      FTitle(std::move(title)) {}

std::string MessageDialogBehaviour::Title() const {
  if (FSecondsLeft > 0 && FTimeoutResult != mrNone)
    return FTitle + " (" + std::to_string(FSecondsLeft) + " с)";
  return FTitle;
}

void MessageDialogBehaviour::Tick() {
  if (FSecondsLeft <= 0) return;
  --FSecondsLeft;
  FView.SetTitle(Title());
  if (FSecondsLeft == 0 && FTimeoutResult != mrNone) FView.Close(FTimeoutResult);
}

void MessageDialogBehaviour::ButtonPressed(TMessageButton button) {
  const TModalResult result = MessageButtonRowOf(button).result;
  // The host lends the module no help system: Help only keeps the dialog open.
  if (result != mrNone) FView.Close(result);
}

bool MessageDialogBehaviour::KeyDown(const KeyPress& key) {
  if (key.code != vk::kEscape || key.shift != 0) return false;
  if (const std::optional<TMessageButton> cancel = CancelButtonOf(FButtons)) ButtonPressed(*cancel);
  return true;
}
