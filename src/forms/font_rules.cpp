#include "forms/font_rules.h"

#include <cmath>

#include "support/text.h"

namespace {
int mulDiv(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

bool neverShrinks(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::Memo || kind == ControlKind::RichText;
}

bool holdsControls(ControlKind kind) {
  return kind == ControlKind::Container || kind == ControlKind::GroupBox || kind == ControlKind::Pages;
}

void substitute(FormControls& controls, ControlRef control, bool shrink, int dpi) {
  const FontSpec font = controls.Font(control);
  const FontSpec substituted = SubstitutedFont(font, shrink, dpi);
  if (substituted != font) controls.SetFont(control, substituted);
}

void adaptChildren(FormControls& controls, ControlRef parent, bool shrink, int dpi) {
  for (const ControlRef child : controls.Children(parent)) {
    const ControlKind kind = controls.Kind(child);
    substitute(controls, child, shrink && !neverShrinks(kind), dpi);
    if (holdsControls(kind)) adaptChildren(controls, child, shrink, dpi);
  }
}
}  // namespace

FontSpec SubstitutedFont(FontSpec font, bool shrink, int dpi) {
  if (!SameText(font.face, "MS Sans Serif")) return font;
  font.face = "Arial";
  if (!shrink) return font;
  if (font.points > 0) {
    if (font.points > 9) font.points -= 2;
  } else if (font.pixels > 0 && dpi > 0) {
    const int points = mulDiv(font.pixels, 72, dpi);
    if (points > 9) font.pixels = mulDiv(points - 2, dpi, 72);
  }
  return font;
}

void AdaptFontsToDpi(FormControls& controls, ControlRef control, bool shrink, int dpi) {
  if (!control || dpi == kStandardDpi) return;
  substitute(controls, control, false, dpi);
  adaptChildren(controls, control, shrink, dpi);
}
