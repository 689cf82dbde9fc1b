// The blank menu of the blank window: its items, their captions and shortcuts, and the
// command each runs. The window's behaviour runs the shortcuts; each toolkit's view builds
// the menu from this table.
#pragma once

#include <cstdint>
#include <vector>

#include "blank/blank_commands.h"

struct BlankMenuItem {
  const char* name;      // the component name the translation file addresses
  const char* caption;
  uint16_t key;          // the shortcut's key code and shift state (KeyPress)
  int32_t shift;
  const char* shortcut;  // the shortcut as the menu shows it
  tBlankCommand command;
  bool separatorBefore;
};

// In the menu's order.
const std::vector<BlankMenuItem>& BlankMenuItems();
