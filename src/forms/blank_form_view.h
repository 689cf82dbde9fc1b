// BlankFormView: what the blank window's behaviour asks of a toolkit's blank window beyond
// its controls: the window itself, its parts by role, the header's sign, the history view,
// the blank menu and the module's modal windows. A toolkit's view creates the controls (with
// the component names the translation file addresses) and passes their events to the
// behaviour; it decides nothing itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blank/blank_commands.h"
#include "forms/control_ref.h"
#include "forms/form_controls.h"

class ModalWindows;

// The base window's controls by their role.
struct BlankFormParts {
  ControlRef window;       // fmCustomMTF, or the payment type's form
  ControlRef mainPanel;    // MainPanel
  ControlRef header;       // pnlHeader
  ControlRef date;         // lblDate
  ControlRef paymentType;  // lblPaymType
  ControlRef orderNo;      // lblNOrder
  ControlRef tabStrip;     // tbsPages
  ControlRef pages;        // pcPages
  ControlRef mainFields;   // tsMainFields
  ControlRef addFields;    // tsAddFields
  ControlRef historyPage;  // tsHistory
  ControlRef historyView;  // edHistory

  ControlRef Page(int index) const {
    const ControlRef list[] = {mainFields, addFields, historyPage};
    return index >= 0 && index < 3 ? list[index] : ControlRef();
  }
};

// One line of the history view: a day's heading (bold, navy) or an entry.
struct HistoryLine {
  std::string text;
  bool heading = false;
  bool operator==(const HistoryLine&) const = default;
};

class BlankFormView {
 public:
  virtual ~BlankFormView() = default;

  virtual FormControls& Controls() = 0;
  virtual ModalWindows& Modals() = 0;
  virtual const BlankFormParts& Parts() const = 0;

  // The window's handle as the host knows it (32 bits).
  virtual uint32_t WindowHandle() const = 0;
  // Showing tells the behaviour Shown, hiding Hidden, as the toolkit reports them.
  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
  // On top of the z-order, neither activated, moved nor sized.
  virtual void RaiseWindow() = 0;
  virtual void SetWindowTitle(std::string_view title) = 0;
  // The source sign: one character of the symbol font (0: none), in the colour given, or in
  // the one it has when none is given.
  virtual void ShowSourceSign(uint8_t code, std::optional<Rgb> colour) = 0;
  // Fills the history view with the lines (append: after the lines it shows, else instead of
  // them), then shows its end.
  virtual void ShowHistory(const std::vector<HistoryLine>& lines, bool append) = 0;
  virtual void ShowMenuItem(tBlankCommand command, bool enabled, bool visible) = 0;
  // Opens the blank menu at a point of the screen.
  virtual void PopupBlankMenu(int x, int y) = 0;
  // The payment type's own reaction to the window's activation (DoActivated), where the
  // toolkit's window carries it.
  virtual void Activated() {}
};
