// The test window binds a blank as the real one does: it tells the blank, shows itself,
// and unbinding hides it.
#include "fake_window.h"

#include "blank/rmt_blank.h"

void FakeWindow::SetBlank(tRMTBlank* b) {
  calls.push_back(b ? "bind" : "unbind");
  tRMTBlank* previous = blank;
  blank = b;
  visible = b != nullptr;
  if (previous && previous != b) previous->SetForm(nullptr);
  if (b) {
    b->SetForm(this);
    b->CountShow();
  }
}
