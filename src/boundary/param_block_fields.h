// The fields of every message's block by name, taken from the records of param_blocks.h:
// the host's catalogue states its rows with PT_PLACE, and its test compares every row with
// this table, so a row whose place is typed by hand cannot drift from the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "boundary/param_blocks.h"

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

struct tBlockField {
  std::string_view name;  // the field's name in the host's catalogue
  tBlockPlace place;
};

struct tMessageBlock {
  bool toHost;  // a message to the host; otherwise one to the module (the codes overlap)
  uint32_t code;
  uint32_t size;  // sizeof the record: the minimum, or the size sent
  std::vector<tBlockField> fields;
};

// Every message that has a block, with its record's size and its named fields.
const std::vector<tMessageBlock>& MessageBlocks();
