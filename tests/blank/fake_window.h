// A blank window for the model's tests: it records what the blank asks of it.
#pragma once

#include <string>
#include <vector>

#include "blank/blank_window.h"
#include "boundary/registration.h"

// Answers the window queries from plain public fields that a test can set or read, and appends the
// requests it receives to one list of strings, so a test can check their order. Binding and hiding
// change the blank and the visibility together, while showing stored data only makes the window
// visible. Both ways to hide end in the same method.
class FakeWindow : public tBlankWindow, public tFormInstance {
 public:
  tRMTBlank* CurrentBlank() const override { return blank; }
  bool IsWindowVisible() const override { return visible; }
  int UpdatingCount() const override { return updating; }
  uint32_t WindowHandle() const override { return 0x4242; }
  void SetBlank(tRMTBlank* b) override;
  // Hiding unbinds, as the real window's hidden event does.
  void HideWindow() override;
  void Hide() override { HideWindow(); }
  void ShowStored(const uint8_t* data, int32_t length) override {
    calls.push_back(data ? "show stored " + std::to_string(length) : "show stored none");
    visible = true;
  }
  void GetOrigin(int32_t& x, int32_t& y) override { x = 40, y = 30; }
  void FocusField(int mode) override { calls.push_back("focus " + std::to_string(mode)); }
  void CommitInput() override { calls.push_back("commit"); }
  void RefreshAll() override { calls.push_back("refresh"); }
  void ShowSourceSign() override { calls.push_back("source sign"); }
  void UpdateEnabledState() override { calls.push_back("enabled state"); }

  // Borrowed: the window never frees it.
  tRMTBlank* blank = nullptr;
  bool visible = false;
  // No method here changes it; a test sets it to imitate an update in progress.
  int updating = 0;
  std::vector<std::string> calls;
};
