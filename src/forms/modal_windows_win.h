// The module's modal windows on Win32: the loop that runs the thread's messages while one is
// open, with the windows it stands over disabled as the platform's own modal windows disable
// theirs, and the windows' behaviour's way of opening them.
#pragma once

#include <windows.h>

#include "forms/modal_windows.h"

// Shows window and runs the thread's messages until done is set; owner and the windows that
// own it are disabled meanwhile and enabled again, in reverse, before the window hides. A
// WM_QUIT ends the loop and is posted again for the host's loop.
void RunModalLoop(HWND window, HWND owner, const bool& done);
// Whether hwnd is one of the module's modal windows now open: the blank window does not count
// its activation as leaving it.
bool IsModuleModalWindow(HWND hwnd);

ModalWindows& Win32Modals();
