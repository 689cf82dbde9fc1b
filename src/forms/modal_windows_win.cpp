/*
 * Runs a nested message loop for a modal window and remembers which windows are in one, so that
 * IsModuleModalWindow can tell. The class at the end turns control references into window handles
 * and passes each request to the free function of the same name; the spoken names are dropped on
 * the way.
 */
#include "forms/modal_windows_win.h"

#include <set>
#include <vector>

#include "forms/form_controls_win.h"
#include "forms/message_form_win.h"
#include "forms/show_list_form_win.h"

namespace {
std::set<HWND>& openModals() {
  static std::set<HWND> open;
  return open;
}
}  // namespace

bool IsModuleModalWindow(HWND hwnd) { return hwnd && openModals().count(hwnd) > 0; }

void RunModalLoop(HWND window, HWND owner, const bool& done) {
  openModals().insert(window);
  std::vector<HWND> disabled;
  for (HWND o = owner; o; o = GetWindow(o, GW_OWNER)) {
    // A window that was disabled already, say by an outer modal loop, is not recorded and so stays
    // disabled afterwards.
    if (!IsWindowEnabled(o)) continue;
    EnableWindow(o, FALSE);
    disabled.push_back(o);
  }
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  MSG msg;
  while (!done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owners are enabled before the window hides; were they still disabled, Windows would pass
  // the activation to some other window.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it) EnableWindow(*it, TRUE);
  ShowWindow(window, SW_HIDE);
  openModals().erase(window);
}

namespace {
class Win32ModalWindows : public ModalWindows {
 public:
  int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                          int32_t seconds, uint16_t timeoutResult) override {
    return ::ShowMessageForm(text, kind, buttons, seconds, timeoutResult);
  }
  int32_t ShowDropDownList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                           const StringList& items, int32_t index, ControlRef bounds,
                           std::string_view) override {
    return ::ShowDropDownList(HwndOf(anchor), dy, dx, width, heightMode, items, index, HwndOf(bounds));
  }
  bool ShowCheckList(ControlRef anchor, int dy, int dx, int width, int heightMode, StringList& items,
                     ControlRef bounds, std::string_view) override {
    return ::ShowCheckList(HwndOf(anchor), dy, dx, width, heightMode, items, HwndOf(bounds));
  }
};
}  // namespace

ModalWindows& Win32Modals() {
  static Win32ModalWindows modals;
  return modals;
}
