// The drop-down list on Win32: made at its designed size, translated and scaled, placed by its
// behaviour, and run modally over the window it opens from.
#include "forms/show_list_form_win.h"

#include <algorithm>
#include <cmath>

#include "boundary/object_manager.h"
#include "forms/form_text_win.h"
#include "forms/form_translator_win.h"
#include "forms/keys_win.h"
#include "forms/modal_windows_win.h"
#include "forms/screen_metrics.h"

namespace {
constexpr int kClientWidth = 269, kClientHeight = 207;
constexpr int kItemHeight = 16, kFontPixels = 13;

ScreenArea screenArea() {
  const ScreenMetrics screen = ScreenMetrics::Current();
  return {0, 0, screen.width, screen.height};
}

std::optional<ScreenArea> areaOf(HWND hwnd) {
  if (!hwnd) return std::nullopt;
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return ScreenArea{origin.x, origin.y, client.right, client.bottom};
}

HWND ownerOf(HWND anchor) { return anchor ? GetAncestor(anchor, GA_ROOT) : GetActiveWindow(); }
}  // namespace

TShowListForm::TShowListForm(HWND owner) : FOwner(owner) {
  const double scale = ScreenMetrics::Current().DesignScale();
  auto scaled = [scale](int pixels) { return std::max(1, int(std::lround(pixels * scale))); };
  FItemHeight = scaled(kItemHeight);
  FDesignedWidth = scaled(kClientWidth);
  CreateTopLevel("ShowListForm", WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, FDesignedWidth,
                 scaled(kClientHeight), owner);
  const RECT fill{0, 0, FDesignedWidth, scaled(kClientHeight)};
  FItems = CreateControl(FHwnd, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, "lbItems",
                         ControlKind::ListBox, fill);
  FCheckItems = CreateControl(FHwnd, L"LISTBOX",
                              LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL,
                              "clbItems", ControlKind::CheckList, fill);
  ShowWindow(FCheckItems, SW_HIDE);
  for (HWND list : {FItems, FCheckItems}) {
    FControls.SetFont(RefOf(list), FontSpec{"Courier New", 0, scaled(kFontPixels), false});
    SendMessageW(list, LB_SETITEMHEIGHT, 0, FItemHeight);
  }
  FParts = {RefOf(FHwnd), RefOf(FItems), RefOf(FCheckItems)};
  TranslateWindow(*this, "ShowListForm");
}

int TShowListForm::TextWidth(std::string_view text) const {
  HDC dc = GetDC(FItems);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(FItems, WM_GETFONT, 0, 0)));
  const std::wstring wide = WideOf(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(FItems, dc);
  return size.cx;
}

void TShowListForm::Place(const ScreenArea& area) {
  SetWindowPos(FHwnd, nullptr, area.left, area.top, area.width, area.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(FHwnd, &client);
  for (HWND list : {FItems, FCheckItems}) MoveWindow(list, 0, 0, client.right, client.bottom, TRUE);
}

bool TShowListForm::RunModal() {
  FDone = false;
  FOk = false;
  RunModalLoop(FHwnd, FOwner, FDone);
  return FOk;
}

void TShowListForm::Close(bool ok) {
  FOk = ok;
  FDone = true;
}

void TShowListForm::Toggle(int index) {
  if (index < 0) return;
  FControls.SetChecked(RefOf(FCheckItems), index, !FControls.IsChecked(RefOf(FCheckItems), index));
}

bool TShowListForm::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_ACTIVATE:
      if (hwnd != FHwnd) return false;
      if (LOWORD(wParam) != WA_INACTIVE) {
        FBehaviour.Activated();
        if (ControlRef list = FBehaviour.VisibleList()) {
          FControls.Focus(list, FocusReason::Other);
          SetFocus(HwndOf(list));
        }
      } else if (!FDone) {
        Close(false);  // another window took the activation
      }
      result = 0;
      return true;
    case WM_CLOSE:
      Close(false);
      result = 0;
      return true;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(FItemHeight);
      result = TRUE;
      return true;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->hwndItem != FCheckItems || item->itemID == UINT(-1)) return false;
      const bool selected = item->itemState & ODS_SELECTED;
      FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      RECT box = item->rcItem;
      box.right = box.left + (box.bottom - box.top);
      InflateRect(&box, -2, -2);
      DrawFrameControl(item->hDC, &box, DFC_BUTTON,
                       DFCS_BUTTONCHECK | (FControls.IsChecked(RefOf(FCheckItems), int(item->itemID)) ? DFCS_CHECKED : 0));
      const std::string text = FControls.Items(RefOf(FCheckItems)).at(item->itemID);
      const std::wstring wide = WideOf(text);
      RECT area = item->rcItem;
      area.left += (area.bottom - area.top) + 2;
      SetBkMode(item->hDC, TRANSPARENT);
      SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      DrawTextW(item->hDC, wide.c_str(), int(wide.size()), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

// A press of the left button on the single-choice list selects the item under it and
// confirms; on the check list it selects and ticks it.
bool TShowListForm::HandleControlMessage(HWND control, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  if (message != WM_LBUTTONDOWN || (control != FItems && control != FCheckItems)) return false;
  const LRESULT hit = SendMessageW(control, LB_ITEMFROMPOINT, 0, lParam);
  const int index = HIWORD(hit) == 0 ? int(LOWORD(hit)) : -1;
  if (index >= 0) SendMessageW(control, LB_SETCURSEL, WPARAM(index), 0);
  if (control == FItems) {
    FBehaviour.ItemPressed();
  } else {
    Toggle(index);
  }
  result = 0;
  return true;
}

// The window sees the keys before its lists: Enter and Esc are the behaviour's; Space ticks
// the check list's current item; the rest is the lists' own.
bool TShowListForm::PreviewKeyMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return msg.message == WM_SYSCHAR;
  const KeyPress key = KeyPressOfMessage(msg);
  if (FBehaviour.KeyDown(key)) return true;
  if (key.code == vk::kSpace && FBehaviour.VisibleList() == RefOf(FCheckItems)) {
    Toggle(FControls.ItemIndex(RefOf(FCheckItems)));
    return true;
  }
  return false;
}

int32_t ShowDropDownList(HWND anchor, int dy, int dx, int width, int heightMode,
                         const StringList& items, int32_t index, HWND bounds) {
  TShowListForm form(ownerOf(anchor));
  return form.Behaviour().ShowDropDown({areaOf(anchor), dy, dx, width, heightMode, areaOf(bounds)},
                                       items, index, screenArea());
}

bool ShowCheckList(HWND anchor, int dy, int dx, int width, int heightMode, StringList& items, HWND bounds) {
  TShowListForm form(ownerOf(anchor));
  return form.Behaviour().ShowChecks({areaOf(anchor), dy, dx, width, heightMode, areaOf(bounds)},
                                     items, screenArea());
}
