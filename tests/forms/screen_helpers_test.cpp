// Tests of the screen helpers: the 96-dpi check, the "MS Sans Serif" substitution with and
// without shrinking, how AdaptFontsToDpi walks a window, and the average letter size.
#include "forms/screen_helpers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "scoped_screen.h"

namespace {

TEST(ScreenHelpers, StandardDpiFollowsTheScreen) {
  {
    ScopedScreen screen(1024, 768, 96);
    EXPECT_TRUE(IsStandardDpi());
  }
  {
    ScopedScreen screen(1024, 768, 120);
    EXPECT_FALSE(IsStandardDpi());
  }
  EXPECT_TRUE(IsStandardDpi()) << "the offscreen screen is 96 dpi";
}

QFont pointFont(const char* family, int points) {
  QFont f{QLatin1String(family)};
  f.setPointSize(points);
  return f;
}

QFont pixelFont(const char* family, int pixels) {
  QFont f{QLatin1String(family)};
  f.setPixelSize(pixels);
  return f;
}

TEST(ScreenHelpers, SubstituteFontSwapsTheFaceAndShrinksAboveNinePoints) {
  ScopedScreen screen(1024, 768, 96);
  struct Case {
    QFont in;
    bool shrink;
    const char* family;
    int points;  // -1 for a font sized in pixels
    int pixels;  // -1 for a font sized in points
  };
  const Case cases[] = {
      {pointFont("MS Sans Serif", 11), false, "Arial", 11, -1},
      {pointFont("ms sans serif", 11), true, "Arial", 9, -1},
      {pointFont("MS Sans Serif", 10), true, "Arial", 8, -1},
      {pointFont("MS Sans Serif", 9), true, "Arial", 9, -1},
      {pointFont("MS Sans Serif", 8), true, "Arial", 8, -1},
      {pointFont("Tahoma", 14), true, "Tahoma", 14, -1},
      {pointFont("Arial", 14), true, "Arial", 14, -1},
      // 16 px = 12 pt at 96 dpi, shrunk to 10 pt = 13 px; 13 px = 10 pt -> 8 pt = 11 px.
      {pixelFont("MS Sans Serif", 16), true, "Arial", -1, 13},
      {pixelFont("MS Sans Serif", 13), true, "Arial", -1, 11},
      {pixelFont("MS Sans Serif", 12), true, "Arial", -1, 12},
      {pixelFont("MS Sans Serif", 16), false, "Arial", -1, 16},
  };
  for (const Case& c : cases) {
    QFont f = c.in;
    SubstituteFont(f, c.shrink);
    const std::string what = c.in.toString().toStdString() + (c.shrink ? " shrink" : "");
    EXPECT_EQ(f.family().toStdString(), c.family) << what;
    EXPECT_EQ(f.pointSize(), c.points) << what;
    EXPECT_EQ(f.pixelSize(), c.pixels) << what;
  }
}

// A window with a font of its own, an inherited font, explicit fonts on a label and an
// edit, a group box holding another label, and a face that is not substituted.
struct FontTree {
  QWidget form;
  QLabel* inherits = new QLabel(&form);
  QLabel* own = new QLabel(&form);
  QLineEdit* edit = new QLineEdit(&form);
  QGroupBox* group = new QGroupBox(&form);
  QLabel* inGroup = new QLabel(group);
  QComboBox* combo = new QComboBox(&form);
  QLabel* other = new QLabel(&form);

  FontTree() {
    form.setFont(pointFont("MS Sans Serif", 12));
    for (QWidget* w : {static_cast<QWidget*>(own), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(inGroup), static_cast<QWidget*>(combo)})
      w->setFont(pointFont("MS Sans Serif", 12));
    other->setFont(pointFont("Tahoma", 12));
  }
};

TEST(ScreenHelpers, AdaptFontsAt120DpiShrinksAllButEditsAndTheFormItself) {
  ScopedScreen screen(1024, 768, 120);
  FontTree t;
  AdaptFontsToDpi(&t.form, true);
  struct Expect {
    QWidget* w;
    const char* what;
    const char* family;
    int points;
  };
  const Expect expected[] = {
      {&t.form, "form", "Arial", 12},       {t.inherits, "inherited", "Arial", 12},
      {t.own, "own", "Arial", 10},          {t.edit, "edit", "Arial", 12},
      {t.inGroup, "in group", "Arial", 10}, {t.combo, "combo", "Arial", 10},
      {t.other, "Tahoma", "Tahoma", 12},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(e.w->font().family().toStdString(), e.family) << e.what;
    EXPECT_EQ(e.w->font().pointSize(), e.points) << e.what;
  }
  // An inherited font stays inherited, so it keeps following its parent.
  t.form.setFont(pointFont("Tahoma", 7));
  EXPECT_EQ(t.inherits->font().pointSize(), 7);
}

TEST(ScreenHelpers, AdaptFontsWithoutShrinkOnlySwapsFaces) {
  ScopedScreen screen(1024, 768, 120);
  FontTree t;
  AdaptFontsToDpi(&t.form, false);
  for (QWidget* w : {static_cast<QWidget*>(t.own), static_cast<QWidget*>(t.inGroup)}) {
    EXPECT_EQ(w->font().family().toStdString(), "Arial");
    EXPECT_EQ(w->font().pointSize(), 12);
  }
}

TEST(ScreenHelpers, AdaptFontsAt96DpiLeavesEverythingAlone) {
  ScopedScreen screen(1024, 768, 96);
  FontTree t;
  AdaptFontsToDpi(&t.form, true);
  for (QWidget* w : {&t.form, static_cast<QWidget*>(t.own), static_cast<QWidget*>(t.inGroup)}) {
    EXPECT_EQ(w->font().family().toStdString(), "MS Sans Serif");
    EXPECT_EQ(w->font().pointSize(), 12);
  }
}

TEST(ScreenHelpers, AverageCharSizeOfAMonospacedFontIsOneLetter) {
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setPointSize(20);
  const QFontMetrics fm(mono);
  EXPECT_EQ(AverageCharSize(fm), QSize(fm.horizontalAdvance(QLatin1Char('x')), fm.height()));

  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPointSize(8);
  QFont large = small;
  large.setPointSize(16);
  const QSize s = AverageCharSize(QFontMetrics(small));
  const QSize l = AverageCharSize(QFontMetrics(large));
  EXPECT_GT(s.width(), 0);
  EXPECT_GT(l.width(), s.width());
  EXPECT_GT(l.height(), s.height());
}

}  // namespace
