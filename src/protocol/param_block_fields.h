// A field's place in its block, taken from the records of param_blocks.h: the host's catalogue
// states its rows with PT_PLACE, never with offsets typed by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "protocol/param_blocks.h"

// Where a field lies in its block: its offset and its width (0: it runs to the block's end).
struct tBlockPlace {
  uint32_t offset;
  uint32_t width;
};

// The place of a record's member (a nested one too: area.length).
#define PT_PLACE(type, member) \
  tBlockPlace { uint32_t(offsetof(type, member)), uint32_t(sizeof(std::declval<type&>().member)) }

// A run of values or bytes from a record's member to the block's end.
#define PT_TAIL(type, member) \
  tBlockPlace { uint32_t(offsetof(type, member)), 0 }
