// The module's modal windows on Qt, as the windows' behaviour opens them.
#pragma once

#include "forms/modal_windows.h"

ModalWindows& QtModals();
