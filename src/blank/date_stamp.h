// The 14-digit date-time stamp "YYYYMMDDHHNNSS" of the history and the stored blank fields.
#pragma once

#include <string>
#include <string_view>

#include "support/date_time.h"

// The stamp of a date-time; fractions of a second are dropped.
std::string DateToStamp(TDateTime dateTime);
// The date-time of a stamp, or def when the text is empty, has a part that is not a
// number, or names a date or time that does not exist.
TDateTime StampToDate(std::string_view text, TDateTime def);
