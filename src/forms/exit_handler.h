// The exit-handler protocol by which each field of the blank window hands its input to the
// blank when the field is left.
#pragma once

#include <cstdint>
#include <functional>

#include "forms/control_ref.h"

// Why an exit handler runs.
enum TExitReason : int32_t {
  erNavigate = 0,  // Tab, Enter or an Alt accelerator in the control
  erCommit = 1,    // the focus moved otherwise, or input is committed before an operation
};

// An exit handler: (the control being left, the reason, param). For erNavigate param comes
// in nil (or, for an accelerator, the control being left) and, for Enter, the handler may
// set it to the control that is to get the focus next; for erCommit it is nil and ignored.
using ExitHandler = std::function<void(ControlRef sender, TExitReason reason, ControlRef& param)>;
