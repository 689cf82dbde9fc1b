// The test window binds a blank as the real one does: it commits the input of the blank
// it lets go, tells the blanks, shows itself, and unbinding hides it; hiding unbinds.
#include "fake_window.h"

#include "blank/rmt_blank.h"

void FakeWindow::SetBlank(tRMTBlank* b) {
  calls.push_back(b ? "bind" : "unbind");
  tRMTBlank* previous = blank;
  if (previous && previous->Form() == this) CommitInput();
  blank = b;
  visible = b != nullptr;
  if (previous && previous != b) previous->SetForm(nullptr);
  if (b) {
    b->SetForm(this);
    b->CountShow();
  }
}

void FakeWindow::HideWindow() {
  calls.push_back("hide");
  if (blank) SetBlank(nullptr);
  visible = false;
}
