#include "forms/form_translator_win.h"

#include <windows.h>
#include <commctrl.h>

#include "forms/form_text_win.h"
#include "forms/form_translation.h"
#include "forms/window_base_win.h"
#include "support/text.h"

namespace {
std::vector<std::wstring> memoLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t end = text.find(L"\r\n", from);
    lines.push_back(text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
    if (end == std::wstring::npos) break;
    from = end + 2;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // a trailing break
  return lines;
}

std::wstring windowText(HWND hwnd) {
  std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
  return text;
}

class Win32TranslatedWindow : public TranslatedWindow {
 public:
  Win32TranslatedWindow(Win32Window& window, const PartCaptions& parts) : FWindow(window), FParts(parts) {}

  std::string FormName() const override { return Table().Find(FWindow.Hwnd())->name; }

  ControlRef FindComponent(std::string_view name) const override {
    if (name.empty()) return RefOf(FWindow.Hwnd());
    for (const auto& [part, caption] : FParts)
      if (SameText(part, name)) return ControlRef(caption);
    const std::vector<ControlRef> order = Table().FocusOrder();
    for (const ControlRef c : order)
      if (SameText(Table().Name(c), name)) return c;
    return {};
  }

  bool HasStringList(ControlRef c, std::string_view property) const override {
    if (IsPart(c)) return false;
    const ControlKind kind = Table().Kind(c);
    if (SameText(property, "Items")) return kind == ControlKind::ListBox || kind == ControlKind::CheckList;
    if (SameText(property, "Tabs")) return kind == ControlKind::TabStrip;
    if (SameText(property, "Lines")) return kind == ControlKind::Memo;
    return false;
  }

  bool SetStringListLine(ControlRef c, std::string_view property, size_t line, std::string_view text,
                         int charSet) override {
    HWND h = HwndOf(c);
    const std::wstring s = WideOf(text, charSet);
    if (SameText(property, "Lines")) {
      std::vector<std::wstring> lines = memoLines(windowText(h));
      if (line >= lines.size()) return false;
      lines[line] = s;
      std::wstring joined;
      for (size_t i = 0; i < lines.size(); ++i) joined += (i ? L"\r\n" : L"") + lines[i];
      SetWindowTextW(h, joined.c_str());
      return true;
    }
    std::vector<std::string> items = Table().Items(c);
    if (line >= items.size()) return false;
    if (SameText(property, "Tabs")) {
      std::wstring copy = s;
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = copy.data();
      SendMessageW(h, TCM_SETITEMW, WPARAM(line), LPARAM(&item));
      return true;
    }
    const LRESULT selected = SendMessageW(h, LB_GETCURSEL, 0, 0);
    SendMessageW(h, LB_DELETESTRING, WPARAM(line), 0);
    SendMessageW(h, LB_INSERTSTRING, WPARAM(line), LPARAM(s.c_str()));
    SendMessageW(h, LB_SETCURSEL, WPARAM(selected), 0);
    return true;
  }

  void SetTextProperty(ControlRef c, std::string_view property, std::string_view text, int charSet) override {
    if (!SameText(property, "Caption") && !SameText(property, "Text")) return;
    if (IsPart(c)) {
      *static_cast<std::string*>(const_cast<void*>(c.Address())) = Cp1251Of(WideOf(text, charSet));
      return;
    }
    const ControlKind kind = Table().Kind(c);
    // A list's lines and a tab strip's tabs are no caption; Caption of an edit is none either.
    if (kind == ControlKind::ListBox || kind == ControlKind::CheckList || kind == ControlKind::TabStrip ||
        kind == ControlKind::Container || kind == ControlKind::Pages)
      return;
    if (SameText(property, "Caption") && (kind == ControlKind::Edit || kind == ControlKind::Memo)) return;
    SetWindowTextW(HwndOf(c), WideOf(text, charSet).c_str());
  }

  void SetCharSet(int charSet) override {
    Win32FormControls& table = Table();
    table.charSet = charSet;
    const ControlRef form = RefOf(FWindow.Hwnd());
    std::vector<ControlRef> fonts = table.Children(form);
    fonts.push_back(form);
    for (const ControlRef c : fonts)
      if (!table.Font(c).face.empty()) table.SetFont(c, table.Font(c));
  }

 private:
  Win32FormControls& Table() const { return FWindow.Table(); }
  bool IsPart(ControlRef c) const {
    for (const auto& [part, caption] : FParts)
      if (c.Address() == caption) return true;
    return false;
  }

  Win32Window& FWindow;
  const PartCaptions& FParts;
};
}  // namespace

void TranslateWindow(Win32Window& window, std::string_view section, const PartCaptions& parts) {
  Win32TranslatedWindow translated(window, parts);
  TranslateWindow(translated, section);
}
