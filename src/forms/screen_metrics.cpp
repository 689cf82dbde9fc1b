// The screen's metrics: the primary screen's, or the ones a test has fixed.
#include "forms/screen_metrics.h"

namespace {
// Current reads the screen afresh on each call unless fixed holds a value, while CachedLogicalDpiX
// keeps its first reading, so the two can differ after a screen change until Set drops the kept
// one.
std::optional<ScreenMetrics> fixed;
int cachedDpi = -1;
}  // namespace

ScreenMetrics ScreenMetrics::Current() { return fixed ? *fixed : PrimaryScreenMetrics(); }

int ScreenMetrics::CachedLogicalDpiX() {
  // A first call made before the application exists keeps the default 96.
  if (cachedDpi < 0) cachedDpi = Current().logicalDpiX;
  return cachedDpi;
}

std::optional<ScreenMetrics> ScreenMetrics::Set(std::optional<ScreenMetrics> metrics) {
  const std::optional<ScreenMetrics> previous = fixed;
  fixed = metrics;
  cachedDpi = -1;
  return previous;
}
