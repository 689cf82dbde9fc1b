// TShowListForm: the drop-down list on Win32, a borderless popup with a LISTBOX for one choice
// and an owner-drawn LISTBOX with a check box per item for ticks, and the two calls that build,
// place and show it. What the list does is its behaviour's (ListFormBehaviour); the window makes
// the lists, runs the modal loop and passes on keys, the press on the list and the activation.
// Another window taking the activation closes it as Esc does.
#pragma once

#include "forms/list_form_behaviour.h"
#include "forms/list_form_view.h"
#include "forms/window_base_win.h"

class TShowListForm : public Win32Window, protected ListFormView {
 public:
  explicit TShowListForm(HWND owner);

  ListFormBehaviour& Behaviour() { return FBehaviour; }
  HWND Items() const { return FItems; }
  HWND CheckItems() const { return FCheckItems; }

 protected:
  FormControls& Controls() override { return FControls; }
  const ListFormParts& Parts() const override { return FParts; }
  int ItemHeight() const override { return FItemHeight; }
  int DesignedWidth() const override { return FDesignedWidth; }
  int TextWidth(std::string_view text) const override;
  void Place(const ScreenArea& area) override;
  bool RunModal() override;
  void Close(bool ok) override;

  bool HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override;
  bool PreviewKeyMessage(const MSG& message) override;

 private:
  void Toggle(int index);

  ListFormParts FParts;
  ListFormBehaviour FBehaviour{*this};
  HWND FOwner = nullptr;
  HWND FItems = nullptr, FCheckItems = nullptr;
  int FItemHeight = 16;
  int FDesignedWidth = 269;
  bool FDone = false, FOk = false;
};

// The chosen index, or -1 (ListFormBehaviour::ShowDropDown); anchor and bounds are controls of
// the window asking (none: the screen).
int32_t ShowDropDownList(HWND anchor, int dy, int dx, int width, int heightMode,
                         const StringList& items, int32_t index, HWND bounds);
// Ticks the items whose number is 1; on OK every number becomes 1 or 0 and the answer is true.
bool ShowCheckList(HWND anchor, int dy, int dx, int width, int heightMode, StringList& items,
                   HWND bounds);
