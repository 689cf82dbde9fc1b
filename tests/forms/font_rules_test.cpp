// Tests of the font rules off 96 dpi without a toolkit: "MS Sans Serif" swapped for "Arial",
// shrunk above 9 points where asked, in points or in pixels, and a window walked with its
// edits never shrinking and only panels, pages and group boxes descended into.
#include "forms/font_rules.h"

#include <gtest/gtest.h>

#include "fake_controls.h"

namespace {
// A font has its size either in points or in pixels; the unit not in use is left at 0, and
// SubstitutedFont has to answer in the same unit.
FontSpec Points(const char* face, int points) { return {face, points, 0, false}; }
FontSpec Pixels(const char* face, int pixels) { return {face, 0, pixels, false}; }

// Shrinking takes two points off sizes above nine, so 11 becomes 9 and 10 becomes 8, while 9
// stays. Pixels go through points at the given dpi: 20 px at 120 dpi are 20 * 72 / 120 = 12 pt,
// shrunk to 10 pt, which are 16.7 and so 17 px. Another face is left alone at any size.
TEST(FontRules, MsSansSerifBecomesArialAndShrinksAboveNinePoints) {
  const struct {
    FontSpec in;
    bool shrink;
    int dpi;
    FontSpec out;
  } cases[] = {
      {Points("MS Sans Serif", 11), false, 120, Points("Arial", 11)},
      {Points("ms sans serif", 11), true, 120, Points("Arial", 9)},
      {Points("MS Sans Serif", 10), true, 120, Points("Arial", 8)},
      {Points("MS Sans Serif", 9), true, 120, Points("Arial", 9)},
      {Points("Tahoma", 14), true, 120, Points("Tahoma", 14)},
      // 16 px = 12 pt at 96 dpi, shrunk to 10 pt = 13 px; 13 px = 10 pt -> 8 pt = 11 px.
      {Pixels("MS Sans Serif", 16), true, 96, Pixels("Arial", 13)},
      {Pixels("MS Sans Serif", 13), true, 96, Pixels("Arial", 11)},
      {Pixels("MS Sans Serif", 12), true, 96, Pixels("Arial", 12)},
      {Pixels("MS Sans Serif", 20), true, 120, Pixels("Arial", 17)},
  };
  for (const auto& c : cases) {
    const FontSpec out = SubstitutedFont(c.in, c.shrink, c.dpi);
    EXPECT_EQ(out, c.out) << c.in.face << " " << c.in.points << "pt " << c.in.pixels << "px";
  }
}

TEST(FontRules, AWindowOff96DpiIsWalkedWithItsEditsKeepingTheirSize) {
  FakeControls c("fmServiceExMTF");
  // Twelve points lie above the limit of nine, so a control that shrinks shows 10 and one that
  // only changes its face shows 12.
  const FontSpec designed = Points("MS Sans Serif", 12);
  c.Window().font = designed;
  for (auto [parent, name, kind] : {std::tuple{"", "MainPanel", ControlKind::Container},
                                    {"MainPanel", "lblDate", ControlKind::Label},
                                    {"MainPanel", "edLocPhones", ControlKind::Edit},
                                    {"MainPanel", "gbNotes", ControlKind::GroupBox},
                                    {"gbNotes", "mmNotes", ControlKind::Memo},
                                    {"gbNotes", "lbxSLNotes", ControlKind::ListBox},
                                    {"MainPanel", "tbsPages", ControlKind::TabStrip},
                                    {"tbsPages", "inner", ControlKind::PushButton}})
    c.Add(parent, name, kind).font = designed;

  // The 96 dpi call has to come first: after the other one the faces are already Arial, and an
  // unchanged font would prove nothing.
  AdaptFontsToDpi(c, c.Ref("fmServiceExMTF"), true, 96);
  EXPECT_EQ(c.Window().font, designed) << "nothing changes at 96 dpi";

  AdaptFontsToDpi(c, c.Ref("fmServiceExMTF"), true, 120);
  EXPECT_EQ(c.Window().font, Points("Arial", 12)) << "the window itself never shrinks";
  EXPECT_EQ(c.Get("MainPanel").font, Points("Arial", 10));
  EXPECT_EQ(c.Get("lblDate").font, Points("Arial", 10));
  EXPECT_EQ(c.Get("edLocPhones").font, Points("Arial", 12));
  // Both children of gbNotes are reached through the group box, but the memo counts as an edit and
  // keeps its 12 points, while the list box shrinks to 10.
  EXPECT_EQ(c.Get("mmNotes").font, Points("Arial", 12));
  EXPECT_EQ(c.Get("lbxSLNotes").font, Points("Arial", 10));
  EXPECT_EQ(c.Get("tbsPages").font, Points("Arial", 10));
  // The button keeps even its old face, which shows that it was never visited and not merely
  // spared the shrinking.
  EXPECT_EQ(c.Get("inner").font, designed) << "a tab strip's own parts are not walked";
}
}  // namespace
