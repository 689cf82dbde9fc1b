// The Windows build's module has no windows yet: no key reaches one.
#include "module_keyboard.h"

PtHost::Keyboard ModuleWindowKeyboard() { return {}; }

PtHost::Keyboard OffScreenModuleWindows() { return {}; }
