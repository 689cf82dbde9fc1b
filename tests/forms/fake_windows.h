// The module's windows without a toolkit, for the tests of their behaviour: views whose
// controls are FakeControls named as the real windows name theirs, modal windows that answer
// as the test scripts them (inside a reentrant scope, as a real modal loop runs), and the
// blank windows that the blanks are bound to, each forwarding to its behaviour as a toolkit's
// window does.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "blank/blank_window.h"
#include "boundary/registration.h"
#include "fake_controls.h"
#include "forms/blank_form_behaviour.h"
#include "forms/key_press.h"
#include "forms/modal_windows.h"
#include "forms/service_form_behaviour.h"
#include "forms/service_form_view.h"

// A modal window as it was opened: which one, and with what.
struct OpenedModal {
  enum Kind { Message, DropDownList, CheckList } kind = Message;
  std::string text;  // the message, or the list's spoken name
  TMessageKind messageKind = mkWarning;
  TMessageButtons buttons = 0;
  int32_t seconds = 0;
  uint16_t timeoutResult = 0;
  ControlRef anchor, bounds;
  int dy = 0, dx = 0, width = 0, heightMode = 0;
  std::vector<std::string> items;
  std::vector<int64_t> ticks;  // the check list's numbers as given
  int32_t index = -1;
};

class FakeModals : public ModalWindows {
 public:
  // What the next modal window answers, run inside its loop; items are the check list's, to
  // tick. Without an answer a message times out and a list is cancelled.
  using Answer = std::function<int32_t(const OpenedModal&, StringList* items)>;
  std::deque<Answer> answers;
  std::vector<OpenedModal> opened;

  int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                          int32_t seconds, uint16_t timeoutResult) override;
  int32_t ShowDropDownList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                           const StringList& items, int32_t index, ControlRef bounds,
                           std::string_view spokenName) override;
  bool ShowCheckList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                     StringList& items, ControlRef bounds, std::string_view spokenName) override;

 private:
  int32_t Run(const OpenedModal& modal, StringList* items, int32_t unanswered);
};

// The blank window's view: the base window's controls (MainPanel at 100, 50 on the screen)
// and a payment type's fields on the main page, as the window tests' test form has them.
class FakeBlankFormView : public BlankFormView {
 public:
  explicit FakeBlankFormView(const std::string& formName = "fmCustomMTF");

  FakeControls controls;
  FakeModals modals;
  BlankFormParts parts;
  // The behaviour the window's events go to.
  BlankFormBehaviour* behaviour = nullptr;

  std::string title;
  uint8_t signCode = 0;
  Rgb signColour;
  std::vector<HistoryLine> history;
  std::map<tBlankCommand, std::pair<bool, bool>> menu;  // enabled, visible
  std::optional<std::pair<int, int>> popup;
  int raised = 0;
  int activations = 0;

  FormControls& Controls() override { return controls; }
  ModalWindows& Modals() override { return modals; }
  const BlankFormParts& Parts() const override { return parts; }
  uint32_t WindowHandle() const override { return 0x5151; }
  void ShowWindow() override;
  void HideWindow() override;
  void RaiseWindow() override { ++raised; }
  void SetWindowTitle(std::string_view text) override { title = text; }
  void ShowSourceSign(uint8_t code, std::optional<Rgb> colour) override;
  void ShowHistory(const std::vector<HistoryLine>& lines, bool append) override;
  void ShowMenuItem(tBlankCommand command, bool enabled, bool visible) override {
    menu[command] = {enabled, visible};
  }
  void PopupBlankMenu(int x, int y) override { popup = std::make_pair(x, y); }
  void Activated() override { ++activations; }
};

// The service order window's view: the blank window's and the order's fields, named and
// ordered as the real window's.
class FakeServiceFormView : public FakeBlankFormView, public ServiceFormView {
 public:
  FakeServiceFormView();

  ServiceFormParts serviceParts;
  std::optional<bool> partiesLookLocked;
  bool limitLooksExhausted = false;
  std::string accountPanel;

  const ServiceFormParts& ServiceParts() const override { return serviceParts; }
  void ShowPartiesLocked(bool locked) override { partiesLookLocked = locked; }
  void ShowLimitExhausted() override { limitLooksExhausted = true; }
  void ShowAccountPanel(std::string_view text) override { accountPanel = text; }
};

// A blank window on a fake view: what the blanks and the host's messages reach, forwarded to
// the behaviour, and the keyboard as a toolkit passes it.
template <typename View, typename Behaviour>
class FakeWindowOf : public tBlankWindow, public tFormInstance {
 public:
  FakeWindowOf() {
    if constexpr (std::is_base_of_v<ServiceFormView, View>) {
      FBehaviour = std::make_unique<Behaviour>(*this, view, view);
    } else {
      FBehaviour = std::make_unique<Behaviour>(*this, view);
    }
    view.behaviour = FBehaviour.get();
    view.controls.onFocus = [this](ControlRef now) { FBehaviour->FocusChanged(now); };
  }
  ~FakeWindowOf() override {
    FBehaviour->LetGo();
    view.controls.onFocus = nullptr;
  }

  Behaviour& behaviour() const { return *FBehaviour; }

  tRMTBlank* CurrentBlank() const override { return FBehaviour->CurrentBlank(); }
  bool IsWindowVisible() const override { return FBehaviour->IsWindowVisible(); }
  int UpdatingCount() const override { return FBehaviour->UpdatingCount(); }
  uint32_t WindowHandle() const override { return view.WindowHandle(); }
  void SetBlank(tRMTBlank* blank) override { FBehaviour->SetBlank(blank); }
  void HideWindow() override { view.HideWindow(); }
  void Hide() override { FBehaviour->Hide(); }
  void ShowStored(const uint8_t* data, int32_t length) override { FBehaviour->ShowStored(data, length); }
  void GetOrigin(int32_t& x, int32_t& y) override { FBehaviour->GetOrigin(x, y); }
  void FocusField(int mode) override { FBehaviour->FocusField(mode); }
  void CommitInput() override { FBehaviour->CommitInput(); }
  void RefreshAll() override { FBehaviour->RefreshAll(); }
  void ShowSourceSign() override { FBehaviour->ShowSourceSign(); }
  void UpdateEnabledState() override { FBehaviour->UpdateEnabledState(); }
  void RefreshTalkInfo() override { FBehaviour->RefreshTalkInfo(); }
  void KeepInfoText(const std::string& text) override { FBehaviour->KeepInfoText(text); }

  // A key pressed in the focused control (or the window); true when the window consumed it.
  bool Press(uint16_t code, int32_t shift = 0, char character = 0) {
    const ControlRef focused = view.controls.Focused();
    return FBehaviour->PreviewKey(focused ? focused : view.parts.window,
                                  KeyPress{code, shift, character});
  }
  // Alt with a character: the key it lies on (a digit or a Latin letter, else none).
  bool AltPress(char character) {
    const uint16_t code = character >= '0' && character <= 'Z' ? uint16_t(character) : 0;
    return Press(code, kAltBit, character);
  }
  void Focus(const std::string& name) {
    view.controls.Focus(view.controls.Ref(name), FocusReason::Other);
  }
  void Type(const std::string& name, const std::string& text) {
    Focus(name);
    view.controls.Type(name, text);
  }
  FakeControl& Control(const std::string& name) const { return view.controls.Get(name); }
  ControlRef Ref(const std::string& name) const { return view.controls.Ref(name); }
  std::string Focused() const { return view.controls.FocusedName(); }

  mutable View view;

 protected:
  // The behaviour's part of the creation, once the controls exist.
  void Start() { FBehaviour->Create(); }

 private:
  std::unique_ptr<Behaviour> FBehaviour;
};

// The window tests' payment type window: a few fields on the main page whose exit handlers
// record what they were told, a labelled date field, a memo that keeps Tab and Enter, a
// button, a radio button, a check box, a group box with a field, and a disabled field behind
// a label.
class FakeTestForm : public FakeWindowOf<FakeBlankFormView, BlankFormBehaviour> {
 public:
  FakeTestForm();

  std::vector<std::string> exits;
  // Where edFirst's handler sends Enter.
  std::string enterTarget;
};

class FakeServiceForm : public FakeWindowOf<FakeServiceFormView, ServiceFormBehaviour> {
 public:
  FakeServiceForm() { Start(); }
};
