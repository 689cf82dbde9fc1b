// QtFormControls: the controls of one Qt window as the windows' behaviour reaches them. A
// control is its widget's address; the kind comes from the widget's class.
#pragma once

#include "forms/form_controls.h"

class QWidget;

// The widget a reference stands for (nil for none), and the reference of a widget.
QWidget* WidgetOf(ControlRef control);
ControlRef RefOf(const QWidget* widget);

// A list widget marked so is a check list (its items carry check boxes).
inline constexpr char kCheckListProperty[] = "checkList";
// The height a list widget gives each item it is filled with.
inline constexpr char kItemHeightProperty[] = "itemHeight";

class QtFormControls : public FormControls {
 public:
  explicit QtFormControls(QWidget& window) : FWindow(window) {}

  ControlKind Kind(ControlRef c) const override;
  std::string Name(ControlRef c) const override;
  std::vector<ControlRef> Children(ControlRef parent) const override;
  bool Contains(ControlRef area, ControlRef c) const override;
  std::vector<ControlRef> FocusOrder() const override;
  bool IsTabStop(ControlRef c) const override;
  bool AcceptsFocus(ControlRef c) const override;
  bool IsEnabled(ControlRef c) const override;
  void SetEnabled(ControlRef c, bool enabled) override;
  bool IsVisible(ControlRef c) const override;
  bool IsHidden(ControlRef c) const override;
  void SetVisible(ControlRef c, bool visible) override;
  bool IsReadOnly(ControlRef c) const override;
  bool MemoWants(ControlRef c, bool tab) const override;
  std::string Text(ControlRef c) const override;
  void SetText(ControlRef c, std::string_view text) override;
  bool IsModified(ControlRef c) const override;
  void SetModified(ControlRef c, bool modified) override;
  void PlaceCaret(ControlRef c, size_t position) override;
  ControlRef Focused() const override;
  void Focus(ControlRef c, FocusReason reason) override;
  std::vector<std::string> Items(ControlRef c) const override;
  void SetItems(ControlRef c, const std::vector<std::string>& items) override;
  int ItemIndex(ControlRef c) const override;
  void SetItemIndex(ControlRef c, int index) override;
  bool IsChecked(ControlRef c, int index) const override;
  void SetChecked(ControlRef c, int index, bool checked) override;
  ControlRef FocusControlOf(ControlRef label) const override;
  void Press(ControlRef c) override;
  ScreenArea ScreenRect(ControlRef c) const override;
  void SetSpokenName(ControlRef c, std::string_view name) override;
  void SetSpokenDescription(ControlRef c, std::string_view description) override;
  FontSpec Font(ControlRef c) const override;
  void SetFont(ControlRef c, const FontSpec& font) override;

 private:
  QWidget& FWindow;
};
