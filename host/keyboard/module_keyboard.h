// The operator's keyboard on the module's windows in this process: a key the host presses
// goes to the control that has the focus in the module's window, as a key the operator
// typed there would. The window is the one the module answered when it showed a blank.
#pragma once

#include "exchange/pt_host.h"

PtHost::Keyboard ModuleWindowKeyboard();

// pt-host's module windows: drawn off screen (unless QT_QPA_PLATFORM says otherwise), so that a
// run shows nothing on the desktop and every run gets the same windows, without Qt's note that
// such a window cannot be cut to its shape; answers the keyboard on them. The Windows build's
// keyboard takes the key through the thread's message queue (module_keyboard_win.cpp).
PtHost::Keyboard OffScreenModuleWindows();
