// The screen rules for fonts off 96 dots per inch: the bitmap face "MS Sans Serif" becomes
// "Arial" (shrunk by 2 points above 9 points where asked), over a whole window except that
// edits never shrink. Written once for every toolkit, on the window's controls.
#pragma once

#include "forms/form_controls.h"

inline constexpr int kStandardDpi = 96;

// "MS Sans Serif" (any case) becomes "Arial"; with shrink, a size above 9 points also loses 2
// points. A font sized in pixels is judged by its size in points at dpi and keeps being sized
// in pixels. Other faces are left alone.
FontSpec SubstitutedFont(FontSpec font, bool shrink, int dpi);

// On a screen of dpi other than 96: substitutes the control's own font, then each child's in
// order (shrinking when asked, except in edits, memos and rich-text views), descending into
// the children that hold other controls (panels, pages, group boxes).
void AdaptFontsToDpi(FormControls& controls, ControlRef control, bool shrink, int dpi);
