// The screen's metrics from Qt's primary screen, or the ones a test has fixed.
#include "forms/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
// Current reads the screen afresh on each call unless fixed holds a value, while CachedLogicalDpiX
// keeps its first reading, so the two can differ after a screen change until Set drops the kept
// one.
std::optional<ScreenMetrics> fixed;
int cachedDpi = -1;
}  // namespace

ScreenMetrics ScreenMetrics::Current() {
  if (fixed) return *fixed;
  ScreenMetrics m;
  // Without a GUI application the cast gives null, and the defaults stand.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  if (screen != nullptr) {
    m.width = screen->geometry().width();
    m.height = screen->geometry().height();
    // Rounded because Qt's value may be fractional: 95.6 becomes 96 and passes IsStandardDpi's
    // exact comparison.
    m.logicalDpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    const QRect available = screen->availableGeometry();
    m.availableArea =
        ScreenArea{available.x(), available.y(), available.width(), available.height()};
  }
  return m;
}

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
