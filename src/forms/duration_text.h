// The ordered duration as the window's duration field shows it, "%4dм.%2dс.", read back.
#pragma once

#include <cstdint>
#include <string_view>

// Minutes before "м." and seconds before the "с." after it, each trimmed (empty counts 0):
// minutes x 60 + seconds, or -1 when a mark is missing or a part is not a number or is
// negative.
int32_t ParseDurationText(std::string_view text);
