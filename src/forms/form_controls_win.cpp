// The Win32 side of the windows' controls: each operation by the control's kind in the table,
// through the messages of its class (EDIT, STATIC, BUTTON, LISTBOX, SysTabControl32, RichEdit).
#include "forms/form_controls_win.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <stdexcept>

#include "forms/form_text_win.h"

namespace {
std::wstring windowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(size_t(std::max(0, length)) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), int(text.size()));
  text.resize(size_t(std::max(0, got)));
  return text;
}

std::wstring listText(HWND list, int i) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0);
  if (length == LB_ERR) return {};
  std::wstring text(size_t(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
  text.resize(size_t(length));
  return text;
}

std::wstring tabText(HWND tabs, int i) {
  wchar_t buffer[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 255;
  SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
  return buffer;
}

bool isList(ControlKind kind) { return kind == ControlKind::ListBox || kind == ControlKind::CheckList; }
bool isEdit(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::Memo || kind == ControlKind::RichText;
}
}  // namespace

std::string ComponentNameOf(HWND hwnd) {
  const auto* name = static_cast<const char*>(GetPropW(hwnd, kComponentNameProperty));
  return name ? std::string(name) : std::string();
}

Win32FormControls::~Win32FormControls() {
  for (const auto& [spec, font] : FFonts) DeleteObject(font);
}

Win32Control& Win32FormControls::Add(HWND hwnd, const std::string& name, ControlKind kind) {
  auto control = std::make_unique<Win32Control>();
  control->hwnd = hwnd;
  control->name = name;
  control->kind = kind;
  switch (kind) {
    case ControlKind::Edit:
    case ControlKind::Memo:
    case ControlKind::RichText:
    case ControlKind::ListBox:
    case ControlKind::CheckList:
    case ControlKind::PushButton:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
      control->tabStop = control->acceptsFocus = true;
      break;
    default:
      break;
  }
  Win32Control& added = *control;
  SetPropW(hwnd, kComponentNameProperty, HANDLE(added.name.c_str()));
  FControls[hwnd] = std::move(control);
  if (kind == ControlKind::Window) {
    FWindow = hwnd;
  } else {
    FOrder.push_back(hwnd);
  }
  return added;
}

Win32Control* Win32FormControls::Find(HWND hwnd) const {
  auto it = FControls.find(hwnd);
  return it == FControls.end() ? nullptr : it->second.get();
}

Win32Control& Win32FormControls::Get(const std::string& name) const {
  for (const auto& [hwnd, control] : FControls)
    if (control->name == name) return *control;
  throw std::out_of_range("no control " + name);
}

HWND Win32FormControls::OwnControl(HWND hwnd) const {
  for (HWND h = hwnd; h; h = GetParent(h)) {
    if (Find(h)) return h;
    if (h == FWindow) break;
  }
  return nullptr;
}

void Win32FormControls::FocusMoved(HWND hwnd) {
  if (Find(hwnd) && hwnd != FWindow) FFocused = hwnd;
}

void Win32FormControls::SetTabOrder(const std::vector<HWND>& controls) {
  auto first = std::find_first_of(FOrder.begin(), FOrder.end(), controls.begin(), controls.end());
  const size_t at = size_t(first - FOrder.begin());
  std::erase_if(FOrder, [&](HWND h) { return std::find(controls.begin(), controls.end(), h) != controls.end(); });
  FOrder.insert(FOrder.begin() + ptrdiff_t(std::min(at, FOrder.size())), controls.begin(), controls.end());
}

HFONT Win32FormControls::FontFor(const FontSpec& font, int set) {
  const std::string key = font.face + "/" + std::to_string(font.points) + "/" +
                          std::to_string(font.pixels) + (font.bold ? "b" : "");
  HFONT& made = FFonts[{key, set}];
  if (!made) {
    HDC screen = GetDC(nullptr);
    const int height = font.points > 0 ? -MulDiv(font.points, GetDeviceCaps(screen, LOGPIXELSY), 72)
                                       : -std::max(1, font.pixels);
    ReleaseDC(nullptr, screen);
    const BYTE charSetOfFont = set == 1 || set == 204 ? RUSSIAN_CHARSET : BYTE(set);
    made = CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       charSetOfFont, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, WideOf(font.face).c_str());
  }
  return made;
}

ControlKind Win32FormControls::Kind(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control ? control->kind : ControlKind::Other;
}

std::string Win32FormControls::Name(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control ? control->name : std::string();
}

std::vector<ControlRef> Win32FormControls::Children(ControlRef parent) const {
  std::vector<ControlRef> children;
  for (HWND h = GetWindow(HwndOf(parent), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (Find(h)) children.push_back(RefOf(h));
  return children;
}

bool Win32FormControls::Contains(ControlRef area, ControlRef c) const {
  return area == c || IsChild(HwndOf(area), HwndOf(c));
}

std::vector<ControlRef> Win32FormControls::FocusOrder() const {
  std::vector<ControlRef> order;
  for (HWND h : FOrder) order.push_back(RefOf(h));
  return order;
}

bool Win32FormControls::IsTabStop(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control && control->tabStop;
}

bool Win32FormControls::AcceptsFocus(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control && control->acceptsFocus;
}

bool Win32FormControls::IsEnabled(ControlRef c) const {
  for (HWND h = HwndOf(c); h; h = GetParent(h)) {
    if (!IsWindowEnabled(h)) return false;
    if (h == FWindow) break;
  }
  return HwndOf(c) != nullptr;
}

void Win32FormControls::SetEnabled(ControlRef c, bool enabled) {
  HWND h = HwndOf(c);
  if (!h || bool(IsWindowEnabled(h)) == enabled) return;
  // The focus moves on first: a disabled control would keep it, where nothing types.
  if (!enabled && FFocused && (FFocused == h || IsChild(h, FFocused))) {
    EnableWindow(h, FALSE);
    MoveFocusOnIfLost();
    return;
  }
  EnableWindow(h, enabled);
}

bool Win32FormControls::IsVisible(ControlRef c) const { return IsWindowVisible(HwndOf(c)); }

bool Win32FormControls::IsHidden(ControlRef c) const {
  return !(GetWindowLongPtrW(HwndOf(c), GWL_STYLE) & WS_VISIBLE);
}

void Win32FormControls::SetVisible(ControlRef c, bool visible) {
  HWND h = HwndOf(c);
  if (bool(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) == visible) return;
  ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
  if (!visible) MoveFocusOnIfLost();
}

void Win32FormControls::MoveFocusOnIfLost() {
  if (!FFocused || (IsEnabled(RefOf(FFocused)) && !IsHidden(RefOf(FFocused)))) return;
  const auto at = std::find(FOrder.begin(), FOrder.end(), FFocused);
  const size_t from = size_t(at - FOrder.begin());
  for (size_t step = 1; step < FOrder.size(); ++step) {
    HWND next = FOrder[(from + step) % FOrder.size()];
    if (IsTabStop(RefOf(next)) && IsEnabled(RefOf(next)) && IsWindowVisible(next)) {
      Focus(RefOf(next), FocusReason::Tab);
      return;
    }
  }
  FFocused = nullptr;
}

bool Win32FormControls::IsReadOnly(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control && isEdit(control->kind) && (GetWindowLongPtrW(control->hwnd, GWL_STYLE) & ES_READONLY);
}

bool Win32FormControls::MemoWants(ControlRef c, bool tab) const {
  const Win32Control* control = Find(HwndOf(c));
  if (!control || (control->kind != ControlKind::Memo && control->kind != ControlKind::RichText)) return false;
  return tab ? control->wantsTab : control->wantsEnter;
}

std::string Win32FormControls::Text(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  if (!control || isList(control->kind) || control->kind == ControlKind::TabStrip) return {};
  return Cp1251Of(windowText(control->hwnd));
}

void Win32FormControls::SetText(ControlRef c, std::string_view text) {
  const Win32Control* control = Find(HwndOf(c));
  if (!control || isList(control->kind) || control->kind == ControlKind::TabStrip) return;
  SetWindowTextW(control->hwnd, WideOf(text).c_str());
  if (isEdit(control->kind)) SendMessageW(control->hwnd, EM_SETMODIFY, FALSE, 0);
}

bool Win32FormControls::IsModified(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control && isEdit(control->kind) && SendMessageW(control->hwnd, EM_GETMODIFY, 0, 0) != 0;
}

void Win32FormControls::SetModified(ControlRef c, bool modified) {
  const Win32Control* control = Find(HwndOf(c));
  if (control && isEdit(control->kind)) SendMessageW(control->hwnd, EM_SETMODIFY, modified, 0);
}

void Win32FormControls::PlaceCaret(ControlRef c, size_t position) {
  const Win32Control* control = Find(HwndOf(c));
  if (!control || !isEdit(control->kind)) return;
  const int at = int(std::min<size_t>(position, size_t(GetWindowTextLengthW(control->hwnd))));
  SendMessageW(control->hwnd, EM_SETSEL, WPARAM(at), LPARAM(at));
}

ControlRef Win32FormControls::Focused() const { return RefOf(FFocused); }

// A toolkit gives the focus only to a control that is enabled. A window that is not the
// active one only records it, and its control gets it with the activation: user32 would
// activate the window for it.
void Win32FormControls::Focus(ControlRef c, FocusReason) {
  HWND h = HwndOf(c);
  if (!Find(h) || !IsEnabled(c)) return;
  FFocused = h;
  if (GetActiveWindow() == FWindow && GetFocus() != h) SetFocus(h);
}

std::vector<std::string> Win32FormControls::Items(ControlRef c) const {
  std::vector<std::string> items;
  const Win32Control* control = Find(HwndOf(c));
  if (!control) return items;
  if (isList(control->kind)) {
    const LRESULT count = SendMessageW(control->hwnd, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) items.push_back(Cp1251Of(listText(control->hwnd, i)));
  } else if (control->kind == ControlKind::TabStrip) {
    const LRESULT count = SendMessageW(control->hwnd, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) items.push_back(Cp1251Of(tabText(control->hwnd, i)));
  }
  return items;
}

void Win32FormControls::SetItems(ControlRef c, const std::vector<std::string>& items) {
  Win32Control* control = Find(HwndOf(c));
  if (!control) return;
  if (isList(control->kind)) {
    SendMessageW(control->hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageW(control->hwnd, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
      SendMessageW(control->hwnd, LB_ADDSTRING, 0, LPARAM(WideOf(item).c_str()));
    control->checks.assign(items.size(), false);
    SendMessageW(control->hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control->hwnd, nullptr, TRUE);
  } else if (control->kind == ControlKind::TabStrip) {
    while (SendMessageW(control->hwnd, TCM_GETITEMCOUNT, 0, 0) > LRESULT(items.size()))
      SendMessageW(control->hwnd, TCM_DELETEITEM, WPARAM(items.size()), 0);
    const LRESULT count = SendMessageW(control->hwnd, TCM_GETITEMCOUNT, 0, 0);
    for (size_t i = 0; i < items.size(); ++i) {
      std::wstring text = WideOf(items[i]);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      SendMessageW(control->hwnd, LRESULT(i) < count ? TCM_SETITEMW : TCM_INSERTITEMW, WPARAM(i), LPARAM(&item));
    }
  }
}

int Win32FormControls::ItemIndex(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  if (!control) return -1;
  if (isList(control->kind)) return int(SendMessageW(control->hwnd, LB_GETCURSEL, 0, 0));
  if (control->kind == ControlKind::TabStrip) return int(SendMessageW(control->hwnd, TCM_GETCURSEL, 0, 0));
  if (control->kind == ControlKind::Pages) return control->currentPage;
  return -1;
}

void Win32FormControls::ShowPage(Win32Control& pages, int index) {
  pages.currentPage = index;
  for (size_t i = 0; i < pages.pageList.size(); ++i)
    ShowWindow(pages.pageList[i], int(i) == index ? SW_SHOWNA : SW_HIDE);
}

void Win32FormControls::SetItemIndex(ControlRef c, int index) {
  Win32Control* control = Find(HwndOf(c));
  if (!control) return;
  if (isList(control->kind)) {
    SendMessageW(control->hwnd, LB_SETCURSEL, WPARAM(index), 0);
  } else if (control->kind == ControlKind::TabStrip) {
    SendMessageW(control->hwnd, TCM_SETCURSEL, WPARAM(index), 0);
    if (Win32Control* pages = Find(control->pages)) ShowPage(*pages, ItemIndex(c));
  } else if (control->kind == ControlKind::Pages) {
    ShowPage(*control, index);
  }
}

bool Win32FormControls::IsChecked(ControlRef c, int index) const {
  const Win32Control* control = Find(HwndOf(c));
  return control && index >= 0 && size_t(index) < control->checks.size() && control->checks[size_t(index)];
}

void Win32FormControls::SetChecked(ControlRef c, int index, bool checked) {
  Win32Control* control = Find(HwndOf(c));
  if (!control || index < 0 || size_t(index) >= control->checks.size()) return;
  control->checks[size_t(index)] = checked;
  InvalidateRect(control->hwnd, nullptr, FALSE);
}

ControlRef Win32FormControls::FocusControlOf(ControlRef label) const {
  const Win32Control* control = Find(HwndOf(label));
  return control ? RefOf(control->focusControl) : ControlRef();
}

void Win32FormControls::Press(ControlRef c) {
  const Win32Control* control = Find(HwndOf(c));
  if (!control) return;
  switch (control->kind) {
    case ControlKind::RadioButton:
      SendMessageW(control->hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::CheckBox: {
      const LRESULT state = SendMessageW(control->hwnd, BM_GETCHECK, 0, 0);
      SendMessageW(control->hwnd, BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    }
    default:
      SendMessageW(GetParent(control->hwnd), WM_COMMAND,
                   MAKEWPARAM(GetDlgCtrlID(control->hwnd), BN_CLICKED), LPARAM(control->hwnd));
  }
}

ScreenArea Win32FormControls::ScreenRect(ControlRef c) const {
  RECT client{};
  GetClientRect(HwndOf(c), &client);
  POINT origin{0, 0};
  ClientToScreen(HwndOf(c), &origin);
  return {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
}

void Win32FormControls::SetSpokenName(ControlRef c, std::string_view name) {
  if (Win32Control* control = Find(HwndOf(c))) control->spokenName = name;
}

void Win32FormControls::SetSpokenDescription(ControlRef c, std::string_view description) {
  if (Win32Control* control = Find(HwndOf(c))) control->spokenDescription = description;
}

FontSpec Win32FormControls::Font(ControlRef c) const {
  const Win32Control* control = Find(HwndOf(c));
  return control ? control->font : FontSpec();
}

void Win32FormControls::SetFont(ControlRef c, const FontSpec& font) {
  Win32Control* control = Find(HwndOf(c));
  if (!control) return;
  control->font = font;
  control->hfont = FontFor(font, charSet);
  SendMessageW(control->hwnd, WM_SETFONT, WPARAM(control->hfont), TRUE);
}
