// The operator's keyboard on the module's windows in this process: a key the host presses
// goes to the control that has the focus in the module's window, as a key the operator
// typed there would. The window is the one the module answered when it showed a blank.
#pragma once

#include "exchange/pt_host.h"

PtHost::Keyboard ModuleWindowKeyboard();
