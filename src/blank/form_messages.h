// DispatchFormMessage: the 0x5xxxx host messages: show a stored blank in the window, hide
// it, tell where it lies (PTE_FORM_SHOW_FAILED, PTE_FORM_HIDE_FAILED and PTE_EXCEPTION when
// there is no window or it fails), and the class's description of stored data.
#pragma once

#include <cstdint>

#include "protocol/pt_api.h"

bool DispatchFormMessage(tPTHandle handle, uint32_t code, void* block, int32_t* rc);
