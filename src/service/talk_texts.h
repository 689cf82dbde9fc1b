// The talk information texts that the service order's window shows, as functions of the
// values they show.
#pragma once

#include <cstdint>
#include <string>

#include "support/date_time.h"

// "Разговор %4dм.%2.2dс."; empty below one second.
std::string TalkLineText(int32_t talkSeconds);
// The talk's date and time "DD.MM.YYYY HH:NN"; empty below one second.
std::string TalkDateText(TDateTime time, int32_t talkSeconds);
// " Макс.длит.: %4d:%2.2dс.", or " Макс.длит.: неогр." for a limit without end; a limit
// below 1 shows as 0.
std::string MaxDurationText(int32_t limit);
// "%4dм.%2dс.", or the same form with two empty texts when nothing is ordered (below 0).
std::string OrderedDurationText(int32_t seconds);
// "%4d {%s}": a channel and its own number as the host shows it.
std::string ChannelText(int32_t channel, const std::string& ownNumber);
// The order's date "DD.MM.YYYY" and time "HH:NN".
std::string OrderDateText(TDateTime time);
std::string OrderTimeText(TDateTime time);
