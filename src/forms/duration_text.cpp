#include "forms/duration_text.h"

#include "support/text.h"

namespace {
// A trimmed part: empty counts 0, otherwise its integer value, -1 when it is none.
int64_t PartValue(std::string_view part) {
  const std::string trimmed = Trim(part);
  if (trimmed.empty()) return 0;
  return StrToIntDef(trimmed, -1);
}
}  // namespace

int32_t ParseDurationText(std::string_view text) {
  const size_t minutesMark = text.find("м.");
  if (minutesMark == std::string_view::npos) return -1;
  const int64_t minutes = PartValue(text.substr(0, minutesMark));
  const std::string_view rest = text.substr(minutesMark + std::string_view("м.").size());
  const size_t secondsMark = rest.find("с.");
  const int64_t seconds =
      secondsMark == std::string_view::npos ? -1 : PartValue(rest.substr(0, secondsMark));
  if (minutes < 0 || seconds < 0) return -1;
  // A duration beyond 32 bits is no duration either.
  if (seconds > INT32_MAX || minutes > (INT32_MAX - seconds) / 60) return -1;
  return int32_t(minutes * 60 + seconds);
}
