// Screen adaptation shared by the module's windows: the bitmap face "MS Sans Serif" is swapped
// for "Arial" on screens that are not 96 dpi, dialog units come from the average letter, fonts
// are sized in pixels, and a window stands above the host's.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <memory>

class QWidget;
class QWindow;

// The face at a size in pixels (at least 1).
QFont PixelFont(const char* face, int pixels, bool bold = false);

// Makes form's platform window a transient of the host's application window (the window
// handle the host gave at PT_Initialize), which hostWindow then holds; nothing when the host
// gave none or it names no window.
void StandAboveHostWindow(QWidget& form, std::unique_ptr<QWindow>& hostWindow);

// True when the screen has 96 logical dots per inch horizontally (read once, see
// ScreenMetrics::CachedLogicalDpiX).
bool IsStandardDpi();

// "MS Sans Serif" (any case) becomes "Arial"; with shrink, a size above 9 points also loses
// 2 points. Other faces are left alone. A font sized in pixels is judged by its size in
// points on this screen and keeps being sized in pixels.
void SubstituteFont(QFont& font, bool shrink);

// Off 96 dpi: substitutes the control's own font, then each child's in order (shrinking when
// asked, except in edit controls), descending into children that hold other controls. A
// font only inherited from the parent is left inherited, as it already follows the parent.
void AdaptFontsToDpi(QWidget* control, bool shrink);

// Width of the 52 letters A-Z a-z divided by 52 (integer division), and the font's height.
QSize AverageCharSize(const QFontMetrics& metrics);
