// The test's own statement of which record each message's block is and which of its members
// each catalogue field names: the catalogue's test holds every row to it, so a row whose
// place is typed by hand, or taken from the wrong member, differs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/param_block_fields.h"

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
