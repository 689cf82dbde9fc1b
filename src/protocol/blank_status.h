// A blank's status as the host reads it (BP_STATUS, the stored "Status" name and the
// template fields): the named values. Any other value is kept as it is and has no name.
#pragma once

#include <cstdint>

enum tBlankStatus : int32_t {
  bsPostponed = 1,
  bsInService = 2,
  bsArchived = 5,
  bsAnnulled = 6,
};
