// The font rules on Qt's fonts and windows, and the average letter size that the message
// dialog's dialog units derive from.
#include "forms/screen_helpers.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "boundary/registration.h"
#include "forms/qt_form_controls.h"
#include "forms/qt_text.h"
#include "forms/screen_metrics.h"

bool IsStandardDpi() { return ScreenMetrics::CachedLogicalDpiX() == kStandardDpi; }

void SubstituteFont(QFont& font, bool shrink) {
  // Qt answers -1 for the unit a font was not sized in, and max makes that 0: a 12-pixel font
  // gives points 0, pixels 12.
  const FontSpec spec{FromQString(font.family()), std::max(0, font.pointSize()),
                      std::max(0, font.pixelSize()), font.bold()};
  const FontSpec substituted = SubstitutedFont(spec, shrink, ScreenMetrics::CachedLogicalDpiX());
  if (substituted == spec) return;
  font.setFamily(ToQString(substituted.face));
  // A QFont keeps one size unit, so points win when both are given; with neither, the size stays.
  if (substituted.points > 0) {
    font.setPointSize(substituted.points);
  } else if (substituted.pixels > 0) {
    font.setPixelSize(substituted.pixels);
  }
}

void AdaptFontsToDpi(QWidget* control, bool shrink) {
  if (control == nullptr) return;
  // Built on the top-level window, even when control is a child of it.
  QtFormControls controls(*control->window());
  AdaptFontsToDpi(controls, RefOf(control), shrink, ScreenMetrics::CachedLogicalDpiX());
}

QSize AverageCharSize(const QFontMetrics& metrics) {
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The remainder is dropped: an advance of 389 gives 7.
  return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

QFont PixelFont(const char* face, int pixels, bool bold) {
  QFont font(QString::fromLatin1(face));
  // QFont ignores pixel sizes below 1.
  font.setPixelSize(std::max(1, pixels));
  font.setBold(bold);
  return font;
}

void StandAboveHostWindow(QWidget& form, std::unique_ptr<QWindow>& hostWindow) {
  const uint32_t host = ApplicationWindow();
  if (host == 0) return;
  // A transient parent is not owned by its child, so the caller's hostWindow must keep this
  // wrapper alive.
  hostWindow.reset(QWindow::fromWinId(static_cast<WId>(host)));
  if (!hostWindow) return;
  // Forces the native window into being; until then windowHandle() can be null.
  form.winId();
  form.windowHandle()->setTransientParent(hostWindow.get());
}
