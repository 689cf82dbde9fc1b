// The blank window on Win32: its native controls at their designed sizes, what its behaviour
// shows (the title, the sign, the history as Windows-1251 RTF, the menu's items) and what
// user32 tells it (activated or left, the focus moving, a tab chosen, the host's page turn,
// the context menu, the keys before the controls see them).
#include "forms/custom_form_win.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cmath>

#include "boundary/object_manager.h"
#include "forms/blank_menu.h"
#include "forms/font_rules.h"
#include "forms/form_text_win.h"
#include "forms/form_translator_win.h"
#include "forms/keys_win.h"
#include "forms/modal_windows_win.h"
#include "forms/screen_metrics.h"
#include "protocol/window_messages.h"
#include "support/text.h"

namespace {
// At scale 1 the two shadows leave a panel of 431 by 512 out of the 439 by 522 window.
constexpr int kClientWidth = 439, kClientHeight = 522;
constexpr int kRightShadow = 8, kBottomShadow = 10;
constexpr int kHeaderHeight = 51, kSignWidth = 28, kDateColumn = 118, kFreeSpace = 167;
constexpr int kTabStripHeight = 22;
constexpr Rgb kPanelColour{255, 255, 224}, kStripColour{255, 255, 208}, kHistoryColour{255, 255, 240};
// A menu item's id is this plus its index in BlankMenuItems. It must stay above 0, which
// TrackPopupMenu returns when nothing is chosen.
constexpr UINT kFirstMenuId = 1000;

// An RTF text of Windows-1251 bytes: the group characters and the backslash escaped, the
// upper half as hexadecimal escapes, which the code page of the header reads.
std::string rtfText(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Taken as unsigned: where char is signed, a byte of the upper half would be negative and
    // index hex out of its bounds.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (byte >= 0x80 || byte < 0x20) {
      // The byte 0xC0 becomes \'c0 and a line feed \'0a, so a control character in the text cannot
      // act as RTF source.
      out += "\\'";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The rich edit control calls this repeatedly while it reads a stream. Each call copies at most
// room bytes from the front of the string behind the cookie and removes them, so the string is
// used up; a call that gives 0 bytes ends the reading. Returning 0 reports no error.
DWORD CALLBACK streamOut(DWORD_PTR cookie, LPBYTE buffer, LONG room, LONG* given) {
  auto* text = reinterpret_cast<std::string*>(cookie);
  const LONG n = std::min<LONG>(room, LONG(text->size()));
  std::copy_n(text->data(), n, buffer);
  text->erase(0, size_t(n));
  *given = n;
  return 0;
}
}  // namespace

// A derived window passes finishCreation false and then has to call Attach and FinishCreation
// itself, after adding its controls. FScale is set first because Scaled multiplies by it, starting
// with the size given to CreateTopLevel.
TfmCustomMTF::TfmCustomMTF(const char* componentName, bool finishCreation) {
  tReentrantScope scope;
  FScale = ScreenMetrics::Current().DesignScale();
  CreateTopLevel(componentName, WS_POPUP | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, Scaled(kClientWidth),
                 Scaled(kClientHeight), reinterpret_cast<HWND>(uintptr_t(ApplicationWindow())));
  BuildLayout();
  if (finishCreation) {
    Attach(std::unique_ptr<BlankFormBehaviour>(new BlankFormBehaviour(*this, *this)));
    FinishCreation();
  }
}

// The behaviour lets go of what is still bound while the window's members exist. It is null if
// Attach was never reached.
TfmCustomMTF::~TfmCustomMTF() {
  if (FBehaviour) FBehaviour->LetGo();
}

// The behaviour is stored before Create runs, so that a call from Create back into the window
// already finds it.
void TfmCustomMTF::Attach(std::unique_ptr<BlankFormBehaviour> behaviour) {
  FBehaviour = std::move(behaviour);
  FBehaviour->Create();
}

void TfmCustomMTF::FinishCreation() {
  PartCaptions menu;
  // Hands over the address of each caption in FMenu, the same string PopupBlankMenu later shows.
  // BuildLayout must have filled FMenu before.
  for (const BlankMenuItem& item : BlankMenuItems()) menu[item.name] = &FMenu[item.command].caption;
  TranslateWindow(*this, {}, menu);
  AdaptFontsToDpi(FControls, RefOf(FHwnd), true, ScreenMetrics::CachedLogicalDpiX());
  const ScreenArea area = ScreenMetrics::Current().Available();
  RECT window;
  // The size is read back from the window, since SetClientHeight may have changed it since the
  // constructor. On an area 1024 wide, a window of 439 starts (1024 - 439) / 2 = 292 from the
  // area's left edge.
  GetWindowRect(FHwnd, &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  SetWindowPos(FHwnd, nullptr, area.left + (area.width - w) / 2, area.top + (area.height - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Rounds to the nearest pixel: at a scale of 0.78125 (800 / 1024) the width 439 gives 342.97,
// hence 343.
int TfmCustomMTF::Scaled(int pixels) const { return int(std::lround(pixels * FScale)); }

// Position and size are scaled separately, so controls of one designed width stay equally wide
// wherever they stand. At 0.78125 the sign (left 2, width 28) gets 2 + 22 = 24 as its right edge,
// where scaling 30 at once would give 23.
RECT TfmCustomMTF::Place(int left, int top, int width, int height) const {
  return {Scaled(left), Scaled(top), Scaled(left) + Scaled(width), Scaled(top) + Scaled(height)};
}

// The size is held at 1 pixel or more, so that scaling cannot round it down to 0.
void TfmCustomMTF::SetControlFont(HWND control, const char* face, int designedPixels, bool bold) {
  FControls.SetFont(RefOf(control), FontSpec{face, 0, std::max(1, Scaled(designedPixels)), bold});
}

HWND TfmCustomMTF::CreateLabel(HWND parent, const std::string& name, const std::string& caption,
                               const RECT& place, HWND focusControl) {
  HWND label = CreateControl(parent, L"STATIC", SS_LEFT, name, ControlKind::Label, place, caption);
  // Find's result is used unchecked: CreateControl must have entered the label in FControls.
  FControls.Find(label)->focusControl = focusControl;
  return label;
}

// Parents are created before their children. The panels, the history view and the tab strip start
// with an empty rectangle and get their places from PlaceFrame at the end; the header's sign and
// labels are placed here once.
void TfmCustomMTF::BuildLayout() {
  FRightShadow = CreatePanel(FHwnd, "pnlRShadow", {}, Rgb{0, 0, 0});
  FBottomShadow = CreatePanel(FHwnd, "pnlBShadow", {}, Rgb{0, 0, 0});
  FMainPanel = CreatePanel(FHwnd, "MainPanel", {}, kPanelColour);
  // The edge takes its pixels from the panel's client area, which is why PlaceFrame measures that
  // area instead of computing it.
  SetWindowLongPtrW(FMainPanel, GWL_EXSTYLE, GetWindowLongPtrW(FMainPanel, GWL_EXSTYLE) | WS_EX_STATICEDGE);
  SetControlFont(FHwnd, "MS Sans Serif", 11);
  SetControlFont(FMainPanel, "MS Sans Serif", 13);

  FHeader = CreatePanel(FMainPanel, "pnlHeader", {}, std::nullopt);
  // Owner-drawn: Windows asks for its picture with WM_DRAWITEM, which HandleMessage passes to
  // DrawSign.
  FSign = CreateControl(FHeader, L"STATIC", SS_OWNERDRAW, "lblSource", ControlKind::Label,
                        Place(2, 0, kSignWidth, kHeaderHeight));
  HWND date = CreateLabel(FHeader, "lblDate", {}, Place(34, 4, kDateColumn, 16));
  SetControlFont(date, "MS Sans Serif", 13);
  HWND paymentType = CreateLabel(FHeader, "lblPaymType", {}, Place(34, 24, kDateColumn, 18));
  SetControlFont(paymentType, "MS Sans Serif", 13, true);
  HWND numberSign = CreateLabel(FHeader, "lblNo", "№", Place(158, 14, 20, 22));
  HWND orderNo = CreateLabel(FHeader, "lblNOrder", {}, Place(180, 14, 80, 22));
  for (HWND label : {numberSign, orderNo}) SetControlFont(label, "MS Sans Serif", 16, true);
  // No handle is kept; PlaceFrame finds this panel by its name, so the two strings must stay the
  // same.
  CreatePanel(FHeader, "pnlHdrFreeSpace", {}, std::nullopt);

  FPages = CreatePanel(FMainPanel, "pcPages", {}, std::nullopt, ControlKind::Pages);
  FMainFields = CreatePanel(FPages, "tsMainFields", {}, std::nullopt);
  FAddFields = CreatePanel(FPages, "tsAddFields", {}, std::nullopt);
  FHistoryPage = CreatePanel(FPages, "tsHistory", {}, std::nullopt);
  // The pages stand in the order of the tab captions set below.
  FControls.Find(FPages)->pageList = {FMainFields, FAddFields, FHistoryPage};
  // This window class exists only once the rich edit library is loaded, which must have happened
  // before this point.
  FHistoryView = CreateControl(FHistoryPage, RICHEDIT_CLASSW,
                               ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL |
                                   ES_AUTOHSCROLL | WS_TABSTOP,
                               "edHistory", ControlKind::RichText, {});
  SendMessageW(FHistoryView, EM_SETBKGNDCOLOR, 0,
               RGB(kHistoryColour.red, kHistoryColour.green, kHistoryColour.blue));
  SendMessageW(FHistoryView, EM_SHOWSCROLLBAR, SB_VERT, TRUE);
  SendMessageW(FHistoryView, EM_SHOWSCROLLBAR, SB_HORZ, TRUE);

  FTabStrip = CreateControl(FMainPanel, WC_TABCONTROLW, TCS_BOTTOM | TCS_FOCUSNEVER | WS_CLIPSIBLINGS,
                            "tbsPages", ControlKind::TabStrip, {});
  Win32Control& strip = *FControls.Find(FTabStrip);
  strip.pages = FPages;
  // Choosing a tab leaves the focus in the field where the operator was.
  strip.tabStop = strip.acceptsFocus = false;
  FControls.SetItems(RefOf(FTabStrip), {" Осн.поля", " Доп.поля", " История "});

  const auto& items = BlankMenuItems();
  // Each command starts with its untranslated caption, enabled and visible. The state is kept by
  // command, so two items with one command would share it.
  for (const BlankMenuItem& item : items) FMenu[item.command] = {item.caption, true, true};

  // Filled by position: the order must be that of BlankFormParts' fields. The values are all
  // control references, so a swapped pair would still compile.
  FParts = {RefOf(FHwnd),        RefOf(FMainPanel), RefOf(FHeader),      RefOf(date),
            RefOf(paymentType),  RefOf(orderNo),    RefOf(FTabStrip),    RefOf(FPages),
            RefOf(FMainFields),  RefOf(FAddFields), RefOf(FHistoryPage), RefOf(FHistoryView)};
  PlaceFrame();
}

// The window has neither caption nor border, so its outer size is also its client size.
void TfmCustomMTF::SetClientHeight(int designedHeight) {
  RECT window;
  GetWindowRect(FHwnd, &window);
  SetWindowPos(FHwnd, nullptr, 0, 0, window.right - window.left, Scaled(designedHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceFrame();
}

void TfmCustomMTF::InsertAbovePages(HWND strip, int designedHeight) {
  // Replaces the earlier value instead of adding to it: room is kept for one strip. The strip
  // keeps the size it was created with; only its position is set here.
  FPagesTop = Scaled(designedHeight);
  SetWindowPos(strip, nullptr, 2, 2 + Scaled(kHeaderHeight), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PlaceFrame();
}

// Lays everything out anew from the window's current size and may be called repeatedly once
// BuildLayout has created the controls. At scale 1, with a panel client area 510 high and no strip
// inserted, the pages start at 2 + 51 = 53 and get 510 - 2 - 22 - 53 = 433.
void TfmCustomMTF::PlaceFrame() {
  RECT client;
  GetClientRect(FHwnd, &client);
  const int w = client.right, h = client.bottom;
  const int s = Scaled(kRightShadow), b = Scaled(kBottomShadow);
  MoveWindow(FRightShadow, w - s, 0, s, h, TRUE);
  MoveWindow(FBottomShadow, 0, h - b, w, b, TRUE);
  MoveWindow(FMainPanel, 0, 0, w - s, h - b, TRUE);
  RECT panel;
  GetClientRect(FMainPanel, &panel);
  // Two pixels of margin on either side.
  const int inner = int(panel.right) - 4;
  MoveWindow(FHeader, 2, 2, inner, Scaled(kHeaderHeight), TRUE);
  for (HWND h2 = GetWindow(FHeader, GW_CHILD); h2; h2 = GetWindow(h2, GW_HWNDNEXT)) {
    if (FControls.Name(RefOf(h2)) == "pnlHdrFreeSpace")
      MoveWindow(h2, inner - Scaled(kFreeSpace), 0, Scaled(kFreeSpace), Scaled(kHeaderHeight), TRUE);
  }
  const int stripHeight = Scaled(kTabStripHeight);
  const int pagesTop = 2 + Scaled(kHeaderHeight) + FPagesTop;
  // A window too low for header and tabs gives pages of height 0, not a negative one.
  const int pagesHeight = std::max(0, int(panel.bottom) - 2 - stripHeight - pagesTop);
  MoveWindow(FPages, 2, pagesTop, inner, pagesHeight, TRUE);
  // All pages get the size, not just the one in sight, so changing the page needs no new layout.
  for (HWND page : {FMainFields, FAddFields, FHistoryPage}) MoveWindow(page, 0, 0, inner, pagesHeight, TRUE);
  MoveWindow(FHistoryView, 0, 0, inner, pagesHeight, TRUE);
  MoveWindow(FTabStrip, 2, panel.bottom - 2 - stripHeight, std::min(inner, Scaled(300)), stripHeight, TRUE);
  // The caption and the frame are not there; the strips, offset by their widths, show around
  // the panel as a drop shadow, and the panel's corners opposite them are cut away.
  HRGN region = CreateRectRgn(s, b, w, h);
  // CreateRectRgn leaves out the right and bottom edges, so the added 1 takes in one pixel column
  // and row beyond the panel.
  HRGN panelArea = CreateRectRgn(0, 0, w - s + 1, h - b + 1);
  CombineRgn(region, region, panelArea, RGN_OR);
  DeleteObject(panelArea);
  // The system owns the region after this call: it must not be deleted or used here again, unlike
  // panelArea above.
  SetWindowRgn(FHwnd, region, TRUE);
}

// Window handles carry no more than 32 significant bits, even in a 64-bit process, so the cut
// loses nothing.
uint32_t TfmCustomMTF::WindowHandle() const { return uint32_t(reinterpret_cast<uintptr_t>(FHwnd)); }

ModalWindows& TfmCustomMTF::Modals() { return Win32Modals(); }

// The window appears without being activated, so the behaviour's Shown runs before its Activated,
// which follows from the WM_ACTIVATE that SetActiveWindow causes. Visibility is tested again
// because Shown may have hidden the window. A call on a visible window does nothing.
void TfmCustomMTF::ShowWindow() {
  if (::IsWindowVisible(FHwnd)) return;
  ::ShowWindow(FHwnd, SW_SHOWNA);
  if (Destroying()) return;
  FBehaviour->Shown();
  if (::IsWindowVisible(FHwnd)) SetActiveWindow(FHwnd);
}

// Hidden is reported once per actual hiding; a call on a hidden window returns early. WM_CLOSE
// also ends here, so closing hides the window and does not destroy it.
void TfmCustomMTF::HideWindow() {
  if (!::IsWindowVisible(FHwnd)) return;
  ::ShowWindow(FHwnd, SW_HIDE);
  if (!Destroying()) FBehaviour->Hidden();
}

void TfmCustomMTF::RaiseWindow() {
  SetWindowPos(FHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TfmCustomMTF::SetWindowTitle(std::string_view title) { SetWindowTextW(FHwnd, WideOf(title).c_str()); }

// Without a colour the previous one stays. Nothing is drawn here: the invalidated control asks for
// its picture later, through WM_DRAWITEM.
void TfmCustomMTF::ShowSourceSign(uint8_t code, std::optional<Rgb> colour) {
  FSignCode = code;
  if (colour) FSignColour = *colour;
  InvalidateRect(FSign, nullptr, TRUE);
}

// The sign as drawn likenesses of the symbol font's glyphs, which Windows need not have: an
// arrow for a session (right), a session call (up), an attached call (down), two for a
// connection, a crossed box for an annulled blank, stacked pages for an archived one.
void TfmCustomMTF::DrawSign(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const RECT r = item.rcItem;
  // The background is painted even for code 0, which wipes the previous sign and leaves the place
  // empty.
  FillRect(dc, &r, BrushOf(BackgroundOf(FHeader)));
  if (FSignCode == 0) return;
  HPEN pen = CreatePen(PS_SOLID, std::max(2, Scaled(3)), RGB(FSignColour.red, FSignColour.green, FSignColour.blue));
  HGDIOBJ old = SelectObject(dc, pen);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = std::max(4, Scaled(9));
  const auto line = [dc](int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
  };
  const auto arrow = [&](int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y2);
    // The two strokes of the head start at the tip and turn 2.6 radians (about 149 degrees) from
    // the arrow's direction, so they point backwards. With d = 9 and an arrow to the right, they
    // end 5 pixels behind the tip and 3 above or below it.
    const double angle = std::atan2(double(y2 - y1), double(x2 - x1));
    for (const double side : {2.6, -2.6}) line(x2, y2, x2 + int(d * 0.7 * std::cos(angle + side)),
                                              y2 + int(d * 0.7 * std::sin(angle + side)));
  };
  switch (FSignCode) {
    case 0xF7:
      arrow(cx - d, cy, cx + d, cy);
      break;
    case 0xF1:
      // y grows downwards, so this runs from the lower left to the upper right.
      arrow(cx - d, cy + d, cx + d, cy - d);
      break;
    case 0xF5:
      arrow(cx + d, cy - d, cx - d, cy + d);
      break;
    case 0xF6:
      arrow(cx - d, cy - d / 2, cx + d, cy - d / 2);
      arrow(cx + d, cy + d / 2, cx - d, cy + d / 2);
      break;
    case 0xFD:
      // Rectangle also fills its inside, so it has to come before the cross.
      Rectangle(dc, cx - d, cy - d, cx + d, cy + d);
      line(cx - d, cy - d, cx + d, cy + d);
      line(cx + d, cy - d, cx - d, cy + d);
      break;
    // Any other nonzero code is drawn this way too: three level lines at cy - d, cy and cy + d.
    default:  // 0x34
      for (int i = 0; i < 3; ++i) line(cx - d, cy - d + i * d, cx + d, cy - d + i * d);
  }
  // A pen still selected into a device context cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// FHistoryEmpty carries over between calls and tells whether a paragraph break must precede the
// next line, so the view has no blank line at either end. With append false and no lines the view
// is just cleared.
void TfmCustomMTF::ShowHistory(const std::vector<HistoryLine>& lines, bool append) {
  if (!append) {
    SetWindowTextW(FHistoryView, L"");
    FHistoryEmpty = true;
  }
  if (lines.empty()) return;
  // RTF counts font sizes in half points, hence the doubling below: 10 points are written as
  // \fs20.
  const int points = std::max(6, Scaled(10));
  // The colour table's first entry is left empty as the default colour 0; navy is colour 1, which
  // \cf1 selects for headings.
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans Serif;}}"
                    "{\\colortbl;\\red0\\green0\\blue128;}\\f0\\fs" + std::to_string(points * 2) + " ";
  for (const HistoryLine& line : lines) {
    if (!FHistoryEmpty) rtf += "\\par ";
    FHistoryEmpty = false;
    rtf += line.heading ? "\\cf1\\b " + rtfText(line.text) + "\\b0\\cf0 " : rtfText(line.text);
  }
  rtf += "}";
  // SFF_SELECTION makes the stream replace the selection, so an empty selection at the end turns
  // this into an append.
  SendMessageW(FHistoryView, EM_SETSEL, WPARAM(-1), LPARAM(-1));
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&rtf), 0, streamOut};
  SendMessageW(FHistoryView, EM_STREAMIN, SF_RTF | SFF_SELECTION, LPARAM(&stream));
  // The newest entry in view, read from the start of its line.
  SendMessageW(FHistoryView, EM_SETSEL, WPARAM(-1), LPARAM(-1));
  // Bringing the caret into view can scroll a long last line sideways, so the scroll back to the
  // left has to come after it.
  SendMessageW(FHistoryView, EM_SCROLLCARET, 0, 0);
  SendMessageW(FHistoryView, WM_HSCROLL, SB_LEFT, 0);
}

// Only records the state; PopupBlankMenu reads it the next time it builds the menu.
void TfmCustomMTF::ShowMenuItem(tBlankCommand command, bool enabled, bool visible) {
  MenuState& state = FMenu[command];
  state.enabled = enabled;
  state.visible = visible;
}

// A menu of the items shown, built when it opens; its own loop lets the host call in.
void TfmCustomMTF::PopupBlankMenu(int x, int y) {
  HMENU menu = CreatePopupMenu();
  const auto& items = BlankMenuItems();
  bool separator = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuState& state = FMenu[items[i].command];
    // A separator due before a hidden item waits for the next visible one. As it is added only
    // together with an item and never first, the menu neither starts nor ends with one, nor shows
    // two in a row.
    separator = separator || items[i].separatorBefore;
    if (!state.visible) continue;
    if (separator && GetMenuItemCount(menu) > 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    separator = false;
    // The tab puts the shortcut in the menu's right-hand column. It is only text here; the key
    // itself arrives through PreviewKeyMessage.
    const std::wstring text = WideOf(state.caption) + L"\t" + WideOf(items[i].shortcut);
    // The id comes from the table's index, not the place in the menu, so hidden items do not shift
    // it: 1002 is always items[2].
    AppendMenuW(menu, MF_STRING | (state.enabled ? 0 : MF_GRAYED), kFirstMenuId + i, text.c_str());
  }
  UINT chosen = 0;
  {
    tReentrantScope scope;
    // The choice comes back as the return value, not as a WM_COMMAND. The scope closes before the
    // command runs.
    chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                 x, y, 0, FHwnd, nullptr));
  }
  DestroyMenu(menu);
  // The window may have begun to go while the menu was open, hence the check before the behaviour
  // is used.
  if (chosen >= kFirstMenuId && chosen < kFirstMenuId + items.size() && !Destroying())
    FBehaviour->RunCommand(items[chosen - kFirstMenuId].command);
}

// True means the message is dealt with and result holds the answer; false leaves it to the usual
// handling. Messages of the panels inside the window arrive here too, so some cases compare hwnd.
bool TfmCustomMTF::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (Destroying()) return false;
  switch (message) {
    case WM_ACTIVATE:
      if (hwnd != FHwnd) return false;
      if (LOWORD(wParam) != WA_INACTIVE) {
        // Answering the message here skips the default handling, which would set the focus to the
        // window itself, so the control gets it back by hand, before the behaviour hears of the
        // activation.
        if (ControlRef focused = FControls.Focused()) SetFocus(HwndOf(focused));
        FBehaviour->Activated();
      } else if (::IsWindowVisible(FHwnd) && !IsModuleModalWindow(reinterpret_cast<HWND>(lParam))) {
        // Reached neither while the window is hidden nor when one of the module's own modal
        // windows, named by lParam, takes the activation.
        FBehaviour->Deactivated();
      }
      result = 0;
      return true;
    case WM_CLOSE:
      HideWindow();
      result = 0;
      return true;
    case WM_CONTEXTMENU:
      // The coordinates are signed: a monitor left of the main one gives negative values, and a
      // menu called by the keyboard gives -1, -1.
      FBehaviour->ContextMenu(short(LOWORD(lParam)), short(HIWORD(lParam)));
      result = 0;
      return true;
    case WM_COMMAND:
      // STN_CLICKED is 0, as BN_CLICKED is, so button clicks pass here as well. A menu command
      // carries no control in lParam.
      if (HIWORD(wParam) == STN_CLICKED && lParam) {
        tReentrantScope scope;
        FBehaviour->ControlClicked(RefOf(reinterpret_cast<HWND>(lParam)));
        result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == FTabStrip && header->code == TCN_SELCHANGE) {
        // The tab control has already changed its selection; writing the index back through
        // FControls treats the operator's choice like one made in code.
        FControls.SetItemIndex(RefOf(FTabStrip), FControls.ItemIndex(RefOf(FTabStrip)));
        result = 0;
        return true;
      }
      return false;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->hwndItem != FSign) return false;
      DrawSign(*item);
      result = TRUE;
      return true;
    }
    default:
      if (message == WM_NEXTPAGE && hwnd == FHwnd) {
        FBehaviour->WindowMessage(message, int32_t(wParam));
        result = 0;
        return true;
      }
      return false;
  }
}

// The focus entering or leaving a control of this window by the operator; another window's
// taking or giving back the activation neither enters nor leaves one.
bool TfmCustomMTF::HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
  if (Destroying()) return false;
  const auto ours = [this](WPARAM other) {
    // wParam names the other window, the one losing the focus on WM_SETFOCUS and gaining it on
    // WM_KILLFOCUS; it may be null. IsChild accepts a control at any depth but not the window
    // itself.
    return other && IsChild(FHwnd, reinterpret_cast<HWND>(other));
  };
  if (message == WM_SETFOCUS) {
    FBehaviour->FocusChanged(RefOf(control));
    if (ours(wParam)) FBehaviour->ControlEntered(RefOf(control));
  } else if (message == WM_KILLFOCUS && ours(wParam)) {
    FBehaviour->ControlLeft(RefOf(control));
  }
  return false;
}

// True means the key is used up and the control must not get it. Keys pressed with Alt come as
// WM_SYSKEYDOWN and take the same way as the others.
bool TfmCustomMTF::PreviewKeyMessage(const MSG& msg) {
  if (Destroying()) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // A key that belongs to no known control is previewed as the window's own.
      const HWND own = FControls.OwnControl(msg.hwnd);
      return FBehaviour->PreviewKey(RefOf(own ? own : FHwnd), KeyPressOfMessage(msg));
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt alone would open the window's system menu.
      return msg.wParam == VK_MENU;
    case WM_SYSCHAR:
      // Alt combinations were already offered as WM_SYSKEYDOWN; passing on their character would
      // make Windows look for a menu mnemonic and beep.
      return true;
    default:
      return false;
  }
}
