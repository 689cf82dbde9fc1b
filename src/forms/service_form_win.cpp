// The service order window on Win32: its native controls at their designed sizes and with
// their component names, the masked edits of the ordered date and time, the arrows of the
// channel lists, and the looks its behaviour asks for (the party fields greyed for a talk, the
// used-up limit, the account panel's text).
#include "forms/service_form_win.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "boundary/object_manager.h"
#include "forms/form_text_win.h"
#include "forms/screen_metrics.h"
#include "support/text.h"

namespace {
constexpr const char* kFace = "MS Sans Serif";
constexpr int kPageWidth = 427;
constexpr int kPartyHeight = 70, kServicesHeight = 117, kPaymentHeight = 54;
constexpr int kFieldLeft = 100, kFieldHeight = 20, kFieldWidth = 318, kDropDownWidth = 18;
constexpr int kDateColumn = 176, kDateLabelWidth = 58;
constexpr int kMemoTop = 52;
constexpr int kAccountPanelHeight = 60;
constexpr int kClientHeight = 404;  // without the account panel
constexpr Rgb kSectionGrey{128, 128, 128}, kAccountPanelColour{255, 255, 192};
constexpr Rgb kWhite{255, 255, 255}, kLockedField{224, 224, 224};

// The masks of the masked edits: 9 a digit's place, anything else a literal.
const wchar_t kDateMask[] = L"99.99.9999";
const wchar_t kTimeMask[] = L"99:99";
const wchar_t kDurationMask[] = L"9999\u043c.99\u0441.";

// The account panel's rendered HTML as the RichEdit shows it: the text, one line for each
// paragraph, row or break, the entities the templates use read.
std::string plainTextOf(std::string_view html) {
  if (html.find('<') == std::string_view::npos) return std::string(html);
  std::string out, tag;
  bool inTag = false;
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (inTag) {
      if (c != '>') {
        tag += LowerChar(c);
        continue;
      }
      inTag = false;
      const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
      // What a style sheet, a script or the head holds is not shown.
      if (name == "style" || name == "script" || name == "head") {
        const size_t end = html.find("</" + name, i);
        i = end == std::string_view::npos ? html.size() : html.find('>', end);
        if (i == std::string_view::npos) i = html.size();
        tag.clear();
        continue;
      }
      if (name == "br" || name == "br/" || name == "/p" || name == "/tr" || name == "/div" ||
          name == "/h1" || name == "/h2" || name == "/h3" || name == "/li" || name == "/table")
        if (!out.empty() && out.back() != '\n') out += "\r\n";
      if (name == "td" || name == "/td") out += ' ';
      tag.clear();
      continue;
    }
    if (c == '<') {
      inTag = true;
      continue;
    }
    if (c == '&') {
      static const std::pair<const char*, char> entities[] = {
          {"&nbsp;", ' '}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
      bool known = false;
      for (const auto& [entity, ch] : entities) {
        if (html.substr(i, std::strlen(entity)) == entity) {
          out += ch;
          i += std::strlen(entity) - 1;
          known = true;
          break;
        }
      }
      if (known) continue;
    }
    if (c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
      continue;
    }
    out += c;
  }
  return Trim(out);
}
}  // namespace

TfmServiceExMTF::TfmServiceExMTF() : TfmCustomMTF("fmServiceExMTF", false) {
  tReentrantScope scope;
  BuildFields();
  Attach(std::unique_ptr<BlankFormBehaviour>(new ServiceFormBehaviour(*this, *this, *this)));
  FinishCreation();
  const ScreenMetrics screen = ScreenMetrics::Current();
  RECT window;
  GetWindowRect(FHwnd, &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  SetWindowPos(FHwnd, nullptr, (2 * screen.width) / 5 - w / 2, (screen.height - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TfmServiceExMTF::Control(const std::string& name) const {
  return const_cast<TfmServiceExMTF*>(this)->FControls.Get(name).hwnd;
}

HWND TfmServiceExMTF::Field(HWND parent, const std::string& name, const RECT& place, bool underline,
                            DWORD style) {
  HWND field = CreateControl(parent, L"EDIT", WS_TABSTOP | style, name, ControlKind::Edit, place);
  FControls.Find(field)->background = kWhite;
  SetControlFont(field, kFace, 16, true);
  if (underline) {
    HWND line = CreatePanel(parent, name + "Underline",
                            {place.left, place.bottom + 1, place.right, place.bottom + 2}, kSectionGrey);
    (void)line;
  }
  return field;
}

HWND TfmServiceExMTF::Heading(HWND parent, const std::string& name, const char* text) {
  RECT area;
  GetClientRect(parent, &area);
  HWND label = CreateControl(parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, name, ControlKind::Label,
                             {0, 0, area.right, Scaled(15)}, text);
  SetControlFont(label, kFace, 13, true);
  FControls.Find(label)->textColour = kSectionGrey;
  return label;
}

void TfmServiceExMTF::BuildFields() {
  const int width = Scaled(kPageWidth);
  const auto party = [&](const char* section, int top, const char* heading, const char* phoneLabel,
                         const char* phoneCaption, const char* phones, const char* channelLabel,
                         const char* channel, const char* arrow) {
    HWND panel = CreatePanel(FMainFields, section, {0, Scaled(top), width, Scaled(top + kPartyHeight)},
                             std::nullopt);
    Heading(panel, std::string(section) + "Heading", heading);
    HWND phoneField = Field(panel, phones, Place(kFieldLeft, 18, kFieldWidth, kFieldHeight), true,
                            ES_AUTOHSCROLL | ES_UPPERCASE);
    CreateLabel(panel, phoneLabel, phoneCaption, Place(6, 20, 90, kFieldHeight), phoneField);
    HWND channelField = Field(panel, channel, Place(kFieldLeft, 44, kFieldWidth - kDropDownWidth - 4, kFieldHeight),
                              true, ES_AUTOHSCROLL | ES_UPPERCASE);
    CreateLabel(panel, channelLabel, "    Канал", Place(6, 46, 90, kFieldHeight), channelField);
    return CreateControl(panel, L"STATIC", SS_OWNERDRAW | SS_NOTIFY, arrow, ControlKind::Label,
                         Place(kFieldLeft + kFieldWidth - kDropDownWidth, 44, kDropDownWidth, kFieldHeight));
  };
  FArrowA = party("pnlCalling", 0,
                  "--Вызывающая сторона---------------------------------------------------------------",
                  "lblLocPhones", "&1.Телефон", "edLocPhones", "lblChA", "edChA", "lChADropDown");
  FArrowB = party("pnlCalled", kPartyHeight,
                  "--Вызываемая сторона---------------------------------------------------------------",
                  "lblDestPhones", "&2.Телефон", "edDestPhones", "lblChB", "edChB", "lChBDropDown");

  HWND services = CreatePanel(FMainFields, "pnlServices",
                              {0, Scaled(2 * kPartyHeight), width, Scaled(2 * kPartyHeight + kServicesHeight)},
                              std::nullopt);
  Heading(services, "lblServicesHeading",
          "--Услуги-------------------------------------------------------------------------------------");
  const int fieldLeft = kDateLabelWidth + 4, fieldWidth = kDateColumn - fieldLeft - 4;
  const struct {
    const char* label;
    const char* caption;
    const char* field;
    int top;
    const wchar_t* mask;
    bool underline;
  } dates[] = {{"lblOrderDate", "&7.Дата", "meOrderDate", 18, kDateMask, true},
               {"lblOrderTime", "&8.Время", "meOrderTime", 44, kTimeMask, true},
               {"lblZakDur", "&9.Длит.", "meZakDur", 70, kDurationMask, false}};
  for (const auto& d : dates) {
    HWND field = Field(services, d.field, Place(fieldLeft, d.top, fieldWidth, kFieldHeight), d.underline);
    FMasks[field] = d.mask;
    HWND label = CreateLabel(services, d.label, d.caption, Place(6, d.top + 2, kDateLabelWidth, kFieldHeight), field);
    if (std::string(d.field) == "meZakDur") {
      ::ShowWindow(label, SW_HIDE);
      ::ShowWindow(field, SW_HIDE);
    }
  }
  RECT servicesArea;
  GetClientRect(services, &servicesArea);
  HWND group = CreateControl(services, L"BUTTON", BS_GROUPBOX, "gbSLNotes", ControlKind::GroupBox,
                             {Scaled(kDateColumn + 6), Scaled(16), servicesArea.right - Scaled(4),
                              Scaled(16) + Scaled(kServicesHeight - 18)},
                             "&Отметки");
  RECT groupArea;
  GetClientRect(group, &groupArea);
  HWND notes = CreateControl(group, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP | WS_VSCROLL,
                             "lbxSLNotes", ControlKind::ListBox,
                             {Scaled(4), Scaled(14), groupArea.right - Scaled(4), groupArea.bottom - Scaled(4)});
  SetControlFont(notes, kFace, 16, true);

  HWND payment = CreatePanel(FMainFields, "pnlPayment",
                             {0, Scaled(2 * kPartyHeight + kServicesHeight), width,
                              Scaled(2 * kPartyHeight + kServicesHeight + kPaymentHeight)},
                             std::nullopt);
  Heading(payment, "lblPaymentHeading",
          "---------------------------------------------------------------------------------------");
  const int half = width / 2;
  const auto centred = [&](const char* name, const RECT& place) {
    HWND label = CreateControl(payment, L"STATIC", SS_CENTER | SS_NOPREFIX, name, ControlKind::Label, place);
    SetControlFont(label, kFace, 13, true);
    return label;
  };
  HWND talkInfo = centred("lblTalkInfo", {0, Scaled(16), half, Scaled(34)});
  HWND talkDate = centred("lblTalkDate", {0, Scaled(34), half, Scaled(52)});
  HWND maxDuration = centred("lblMaxDuration", {half, Scaled(16), width, Scaled(52)});

  RECT page;
  GetClientRect(FAddFields, &page);
  HWND memoGroup = CreateControl(FAddFields, L"BUTTON", BS_GROUPBOX, "gbNotes", ControlKind::GroupBox,
                                 {Scaled(4), Scaled(kMemoTop), width - Scaled(4), Scaled(kClientHeight - 120)},
                                 "&Заметки");
  RECT memoArea;
  GetClientRect(memoGroup, &memoArea);
  HWND memo = CreateControl(memoGroup, L"EDIT",
                            ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, "mmNotes",
                            ControlKind::Memo,
                            {Scaled(4), Scaled(14), memoArea.right - Scaled(4), memoArea.bottom - Scaled(4)});
  FControls.Find(memo)->wantsEnter = true;
  FControls.Find(memo)->background = kWhite;
  SetControlFont(memo, kFace, 16, false);

  // The account panel: the blank's rendered text, read-only, the last Tab stop.
  HWND panel = CreateControl(FMainPanel, RICHEDIT_CLASSW, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP,
                             "wbAccountInfo", ControlKind::RichText, {2, 2, 2 + width, 2 + Scaled(kAccountPanelHeight)});
  SendMessageW(panel, EM_SETBKGNDCOLOR, 0,
               RGB(kAccountPanelColour.red, kAccountPanelColour.green, kAccountPanelColour.blue));
  SetControlFont(panel, kFace, 13, false);
  InsertAbovePages(panel, kAccountPanelHeight);
  SetClientHeight(kClientHeight + kAccountPanelHeight);
  FControls.SetItems(RefOf(FTabStrip), {" Осн.поля ", " Доп.поля ", " История "});

  const auto h = [this](const char* name) { return FControls.Get(name).hwnd; };
  FControls.SetTabOrder({h("edLocPhones"), h("edChA"), h("edDestPhones"), h("edChB"), h("meOrderDate"),
                         h("meOrderTime"), h("meZakDur"), notes, memo, FHistoryView, panel});
  FServiceParts = {RefOf(h("edLocPhones")),  RefOf(h("lblChA")),      RefOf(h("edChA")),     RefOf(FArrowA),
                   RefOf(h("edDestPhones")), RefOf(h("lblChB")),      RefOf(h("edChB")),     RefOf(FArrowB),
                   RefOf(h("meOrderDate")),  RefOf(h("meOrderTime")), RefOf(h("lblZakDur")), RefOf(h("meZakDur")),
                   RefOf(notes),             RefOf(talkInfo),         RefOf(talkDate),       RefOf(maxDuration),
                   RefOf(memo),              RefOf(panel)};
}

void TfmServiceExMTF::ShowPartiesLocked(bool locked) {
  for (const ControlRef field : {FServiceParts.edLocPhones, FServiceParts.edChA, FServiceParts.edDestPhones,
                                 FServiceParts.edChB}) {
    Win32Control* c = FControls.Find(HwndOf(field));
    const Rgb ground = locked ? kLockedField : kWhite;
    if (c->background == ground) continue;
    c->background = ground;
    InvalidateRect(c->hwnd, nullptr, TRUE);
  }
}

void TfmServiceExMTF::ShowLimitExhausted() {
  Win32Control* label = FControls.Find(HwndOf(FServiceParts.lblMaxDuration));
  label->background = Rgb{255, 0, 0};
  label->textColour = kWhite;
  InvalidateRect(label->hwnd, nullptr, TRUE);
}

void TfmServiceExMTF::ShowAccountPanel(std::string_view text) {
  SetWindowTextW(HwndOf(FServiceParts.accountPanel), WideOf(plainTextOf(text)).c_str());
}

bool TfmServiceExMTF::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->hwndItem == FArrowA || item->hwndItem == FArrowB) {
      // The arrow of the channel list, greyed with its field.
      FillRect(item->hDC, &item->rcItem, BrushOf(BackgroundOf(GetParent(item->hwndItem))));
      const RECT& r = item->rcItem;
      const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = std::max(3, Scaled(5));
      const POINT triangle[] = {{cx - d, cy - d / 2}, {cx + d, cy - d / 2}, {cx, cy + d / 2 + 1}};
      const COLORREF colour = IsWindowEnabled(item->hwndItem) ? RGB(0, 0, 0) : RGB(160, 160, 160);
      HBRUSH fill = CreateSolidBrush(colour);
      HPEN pen = CreatePen(PS_SOLID, 1, colour);
      HGDIOBJ oldBrush = SelectObject(item->hDC, fill), oldPen = SelectObject(item->hDC, pen);
      Polygon(item->hDC, triangle, 3);
      SelectObject(item->hDC, oldBrush);
      SelectObject(item->hDC, oldPen);
      DeleteObject(fill);
      DeleteObject(pen);
      result = TRUE;
      return true;
    }
  }
  return TfmCustomMTF::HandleMessage(hwnd, message, wParam, lParam, result);
}

bool TfmServiceExMTF::HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result) {
  if (FMasks.count(control) && (message == WM_CHAR || message == WM_PASTE)) {
    if (message == WM_CHAR) MaskedChar(control, wchar_t(wParam));
    result = 0;
    return true;
  }
  return TfmCustomMTF::HandleControlMessage(control, message, wParam, lParam, result);
}

void TfmServiceExMTF::MaskedChar(HWND edit, wchar_t ch) {
  const std::wstring& mask = FMasks[edit];
  std::wstring text(size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
  // The text keeps the mask's shape: its literals in place, blanks where no digit is.
  if (text.size() != mask.size()) {
    std::wstring shaped = mask;
    for (size_t i = 0; i < shaped.size(); ++i)
      shaped[i] = mask[i] == L'9' ? (i < text.size() && iswdigit(text[i]) ? text[i] : L' ') : mask[i];
    text = shaped;
  }
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
  size_t at = std::min<size_t>(from, mask.size());
  if (ch == L'\b') {
    while (at > 0 && mask[at - 1] != L'9') --at;
    if (at == 0) return;
    text[--at] = L' ';
  } else if (ch >= L'0' && ch <= L'9') {
    while (at < mask.size() && mask[at] != L'9') ++at;
    if (at >= mask.size()) return;
    text[at++] = ch;
    while (at < mask.size() && mask[at] != L'9') ++at;
  } else {
    return;  // the mask takes digits only
  }
  SetWindowTextW(edit, text.c_str());
  SendMessageW(edit, EM_SETSEL, at, at);
  SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
}
