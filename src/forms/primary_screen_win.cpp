// The primary screen from user32 and GDI: its size, its logical dots per inch and the work
// area without the task bar.
#include <windows.h>

#include "forms/screen_metrics.h"

ScreenMetrics PrimaryScreenMetrics() {
  ScreenMetrics m;
  m.width = GetSystemMetrics(SM_CXSCREEN);
  m.height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  if (screen) {
    m.logicalDpiX = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
  }
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
    m.availableArea = ScreenArea{work.left, work.top, work.right - work.left, work.bottom - work.top};
  if (m.width <= 0 || m.height <= 0) m = ScreenMetrics{};
  return m;
}
