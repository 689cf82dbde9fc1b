// The message dialog on Win32 (the system's stock icons by number: exclamation 32515, hand
// 32513, asterisk 32516, question 32514): measured in its own font with GDI and laid out by the dialog's
// rules; the title counts the seconds down.
#include "forms/message_form_win.h"

#include <algorithm>

#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "forms/font_rules.h"
#include "forms/form_text_win.h"
#include "forms/keys_win.h"
#include "forms/modal_windows_win.h"
#include "forms/screen_metrics.h"

namespace {
// Timer numbers belong to the window they are set on, so 1 cannot clash with a timer of another
// window.
constexpr UINT_PTR kCloseTimer = 1;
// Shared by all dialogs of the module and read when Run starts the timer, so a change made while a
// dialog is up leaves its countdown as it was.
int secondLength = 1000;

LPCWSTR iconOf(TMessageKind kind) {
  switch (kind) {
    case mkError:
      return MAKEINTRESOURCEW(32513);
    case mkInformation:
      return MAKEINTRESOURCEW(32516);
    case mkConfirmation:
      return MAKEINTRESOURCEW(32514);
    default:
      return MAKEINTRESOURCEW(32515);
  }
}

// The host application's title: its main window's.
std::string applicationTitle() {
  // The zeroed buffer is the answer for no host window or an empty title. GetWindowTextW counts
  // the closing null in its 255, so at most 254 characters of a longer title are kept.
  HWND host = reinterpret_cast<HWND>(uintptr_t(ApplicationWindow()));
  wchar_t title[256] = {};
  if (host) GetWindowTextW(host, title, 255);
  return Cp1251Of(title);
}
}  // namespace

void TMessageForm::SetSecondLengthForTests(int milliseconds) { secondLength = milliseconds; }

// Builds the whole window hidden: the frame first, because its device context and font are needed
// to measure the text, then the size, the controls and last the behaviour. Run shows it.
TMessageForm::TMessageForm(std::string_view text, TMessageKind askedKind, TMessageButtons buttons,
                           int32_t seconds, uint16_t timeoutResult, HWND owner)
    : FOwner(owner) {
  CopyMessageCaptions();
  const TMessageKind kind = KnownKind(askedKind);
  const ScreenMetrics screen = ScreenMetrics::Current();
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  CreateTopLevel("TMessageForm", style, exStyle, 100, 100, owner);
  FControls.Find(FHwnd)->background = Rgb{240, 240, 240};
  FControls.charSet = 204;
  const FontSpec font{"MS Sans Serif", MessageFontPoints(screen.DesignScale()), 0, true};
  FControls.SetFont(RefOf(FHwnd), font);
  // The text is measured in the same font that the label and the buttons get below; with another
  // one the label could wrap at other words and outgrow its place.
  HFONT hfont = FControls.FontFor(font, 204);

  // Dialog units of the font, and the text measured with word breaks and tabs expanded.
  HDC dc = GetDC(FHwnd);
  HGDIOBJ old = SelectObject(dc, hfont);
  SIZE letters{};
  // The average letter width is the extent of the 52 letters divided by 52, fraction dropped: an
  // extent of 370 gives 7. With the font's height it makes the units the layout is reckoned in.
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring message = WideOf(text);
  // The right edge goes in as the width to wrap at. DT_CALCRECT draws nothing and writes back the
  // size the text needs; as left and top are 0, right and bottom are then its width and height.
  // DT_NOPREFIX matches the label's SS_NOPREFIX, so an ampersand is measured and shown as itself.
  RECT measured{0, 0, MessageTextWidth(screen.width), 0};
  DrawTextW(dc, message.c_str(), int(message.size()), &measured,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  // The context gets its former font back before it is released, so it does not go back with ours
  // still selected.
  SelectObject(dc, old);
  ReleaseDC(FHwnd, dc);
  const MessageDialogLayout l = LayOutMessageDialog(letters.cx / 52, metrics.tmHeight, measured.right,
                                                    measured.bottom, HasIcon(kind), buttons);

  // The layout gives the client area; AdjustWindowRectEx adds caption and borders, moving left and
  // top below zero, so the outer size is the difference of the edges. Halves are whole numbers: in
  // an area 1920 wide from 0, a window 401 wide starts at 960 - 200 = 760.
  RECT frame{0, 0, l.clientWidth, l.clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const ScreenArea area = screen.Available();
  SetWindowPos(FHwnd, nullptr, area.left + area.width / 2 - w / 2, area.top + area.height / 2 - h / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);

  if (HasIcon(kind)) {
    HWND image = CreateControl(FHwnd, L"STATIC", SS_ICON, "Image", ControlKind::Other,
                               {l.hMargin, l.vMargin, l.hMargin + kMessageIconSize, l.vMargin + kMessageIconSize});
    // An icon loaded with no module handle is the system's shared one, so nobody here destroys it.
    SendMessageW(image, STM_SETICON, WPARAM(LoadIconW(nullptr, iconOf(kind))), 0);
  }
  HWND label = CreateControl(FHwnd, L"STATIC", SS_LEFT | SS_NOPREFIX, "Message",
                             ControlKind::Label,
                             {l.textLeft, l.vMargin, l.textLeft + l.textWidth, l.vMargin + l.textHeight});
  SetWindowTextW(label, message.c_str());
  FControls.SetFont(RefOf(label), font);

  const std::optional<TMessageButton> defaultButton = DefaultButtonOf(buttons);
  int x = l.buttonsLeft;
  for (const TMessageButton bit : ButtonsOf(buttons)) {
    const MessageButtonRow& row = MessageButtonRowOf(bit);
    // A set without a default button leaves the optional empty, which equals no bit: every button
    // is then a plain one and FDefault stays null.
    HWND button = CreateControl(FHwnd, L"BUTTON", WS_TABSTOP | (bit == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                row.name, ControlKind::PushButton,
                                {x, l.buttonsTop, x + l.buttonWidth, l.buttonsTop + l.buttonHeight},
                                MessageCaption(row.entry));
    FControls.SetFont(RefOf(button), font);
    FButtons.emplace_back(button, bit);
    if (bit == defaultButton) FDefault = button;
    x += l.buttonWidth + l.buttonSpacing;
  }
  // Made last: until FBehaviour is set, HandleMessage passes on every message that creating the
  // window and its controls sends. An unknown kind has already become mkCustom and so takes the
  // host's title.
  FBehaviour.reset(new MessageDialogBehaviour(*this, buttons, seconds, timeoutResult,
                                              kind == mkCustom ? applicationTitle() : KindTitle(kind)));
  SetTitle(FBehaviour->Title());
  AdaptFontsToDpi(FControls, RefOf(FHwnd), false, ScreenMetrics::CachedLogicalDpiX());
}

TMessageForm::~TMessageForm() {
  if (FHwnd) KillTimer(FHwnd, kCloseTimer);
}

void TMessageForm::SetTitle(std::string_view title) { SetWindowTextW(FHwnd, WideOf(title).c_str()); }

// Only records the result; the window stays up until the handler that called this returns and
// RunModalLoop looks at FDone again.
void TMessageForm::Close(int32_t result) {
  FResult = result;
  FDone = true;
}

// The countdown runs from the moment the dialog shows; the focus starts on the default button.
int32_t TMessageForm::Run() {
  // FDone is never set back, so a form runs once. If the loop ends without Close, as on WM_QUIT,
  // FResult still holds its initial mrCancel.
  SetTimer(FHwnd, kCloseTimer, UINT(secondLength), nullptr);
  if (FDefault) FControls.Focus(RefOf(FDefault), FocusReason::Other);
  RunModalLoop(FHwnd, FOwner, FDone);
  KillTimer(FHwnd, kCloseTimer);
  return FResult;
}

bool TMessageForm::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!FBehaviour) return false;
  switch (message) {
    case WM_TIMER:
      if (wParam != kCloseTimer) return false;
      FBehaviour->Tick();
      result = 0;
      return true;
    case WM_COMMAND:
      // Buttons are told apart by the window handle in lParam, not by a control number.
      if (HIWORD(wParam) != BN_CLICKED) return false;
      for (const auto& [button, bit] : FButtons)
        if (button == reinterpret_cast<HWND>(lParam)) FBehaviour->ButtonPressed(bit);
      result = 0;
      return true;
    case WM_ACTIVATE:
      // Without a dialog manager nobody else returns the focus to the control that had it when the
      // window becomes active again. The answer stays false, so the usual handling follows.
      if (hwnd == FHwnd && LOWORD(wParam) != WA_INACTIVE)
        if (ControlRef focused = FControls.Focused()) SetFocus(HwndOf(focused));
      return false;
    case WM_CLOSE:
      // Answering true keeps the message from the default procedure, which would destroy the
      // window while Run still uses it.
      Close(mrCancel);
      result = 0;
      return true;
    default:
      return false;
  }
}

// No dialog manager runs the dialog: Escape is its behaviour's, Enter presses the focused
// button (the default one when the focus is elsewhere), Tab and Shift+Tab go round the buttons.
bool TMessageForm::PreviewKeyMessage(const MSG& msg) {
  if (msg.message == WM_SYSCHAR) return true;
  if (msg.message != WM_KEYDOWN || !FBehaviour) return false;
  const KeyPress key = KeyPressOfMessage(msg);
  if (FBehaviour->KeyDown(key)) return true;
  const HWND focused = GetFocus();
  auto at = std::find_if(FButtons.begin(), FButtons.end(), [focused](const auto& b) { return b.first == focused; });
  // Enter is claimed even when there is no button to press; with a modifier set in key.shift it is
  // left alone.
  if (key.code == vk::kReturn && key.shift == 0) {
    if (at != FButtons.end()) {
      FBehaviour->ButtonPressed(at->second);
    } else if (FDefault) {
      for (const auto& [button, bit] : FButtons)
        if (button == FDefault) FBehaviour->ButtonPressed(bit);
    }
    return true;
  }
  if (key.code == vk::kTab && !FButtons.empty()) {
    const size_t n = FButtons.size();
    // Both directions wrap round, and adding n first keeps the unsigned index from going below 0.
    // With three buttons, Tab leads from 2 to 0 and Shift+Tab from 0 to (0 + 3 - 1) % 3 = 2. With
    // the focus elsewhere, Tab takes the first and Shift+Tab the last.
    size_t i = at == FButtons.end() ? 0 : size_t(at - FButtons.begin());
    i = key.Shift() ? (i + n - 1) % n : (at == FButtons.end() ? 0 : (i + 1) % n);
    FControls.Focus(RefOf(FButtons[i].first), FocusReason::Tab);
    SetFocus(FButtons[i].first);
    return true;
  }
  return false;
}

int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                        int32_t seconds, uint16_t timeoutResult) {
  // Asked before the form exists, since showing the form makes it the active window.
  // GetActiveWindow knows only this thread's windows, hence the fallback to the host's.
  HWND owner = GetActiveWindow();
  if (!owner) owner = reinterpret_cast<HWND>(uintptr_t(ApplicationWindow()));
  TMessageForm form(text, kind, buttons, seconds, timeoutResult, owner);
  // The dialog's own loop lets the host send messages meanwhile: an object it destroys then is
  // freed only when the code that opened the dialog has returned.
  tReentrantScope scope;
  return form.Run();
}
