// The primary screen from Qt, when the program has a GUI application.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "forms/screen_metrics.h"

ScreenMetrics PrimaryScreenMetrics() {
  ScreenMetrics m;
  // The cast is null both without an application and with one that has no GUI; the metrics then
  // keep their default values.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  if (screen != nullptr) {
    m.width = screen->geometry().width();
    m.height = screen->geometry().height();
    // Qt gives the resolution as a fraction; it is rounded to the nearest whole number, 95.6 to
    // 96.
    m.logicalDpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    const QRect available = screen->availableGeometry();
    m.availableArea =
        ScreenArea{available.x(), available.y(), available.width(), available.height()};
  }
  return m;
}
