// Screen adaptation shared by the module's Qt windows: the font rules off 96 dpi on Qt's fonts,
// dialog units from the average letter, fonts sized in pixels, and a window standing above the
// host's.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <memory>

#include "forms/font_rules.h"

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

// The screen rules for fonts (font_rules.h) on a Qt font and a Qt window, at the screen's dpi.
void SubstituteFont(QFont& font, bool shrink);
void AdaptFontsToDpi(QWidget* control, bool shrink);

// Width of the 52 letters A-Z a-z divided by 52 (integer division), and the font's height.
QSize AverageCharSize(const QFontMetrics& metrics);
