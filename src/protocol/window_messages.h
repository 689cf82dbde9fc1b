// The window messages the host posts to the blank window by its handle, by number.
//
// On Windows they are real window messages. On Linux the window handle is the window's
// winId, and posting a message is a queued call of the window's invokable kWindowMessageSlot
// with the message number and its wParam, so that a host needs no type of the module's to
// send one.
#pragma once

#include <cstdint>

// Turns the window's pages: wParam 0 selects the next page, any other value the previous one.
constexpr uint32_t WM_NEXTPAGE = 0x07E8;

// Linux: the blank window's invokable that takes a posted message, (quint32 message,
// qint32 wParam).
constexpr const char* kWindowMessageSlot = "windowMessage";
