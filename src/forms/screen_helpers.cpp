// Font substitution on screens that are not 96 dpi, and the average letter size that the
// message dialog's dialog units derive from.
#include "forms/screen_helpers.h"

#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "boundary/registration.h"
#include "forms/screen_metrics.h"

namespace {

constexpr int kStandardDpi = 96;

int mulDiv(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// The controls that take typed text; their fonts keep their size so that input stays legible.
bool isEditControl(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Controls made to hold other controls: panels, group boxes, pages and the like. The inner
// parts of other controls (an edit's viewport, a combo box's line edit) are not descended into.
bool isContainer(const QWidget* w) {
  const QByteArray cls = w->metaObject()->className();
  return cls == "QWidget" || cls == "QFrame" || qobject_cast<const QGroupBox*>(w) ||
         qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w) ||
         qobject_cast<const QScrollArea*>(w) || qobject_cast<const QSplitter*>(w) ||
         qobject_cast<const QToolBox*>(w);
}

void substituteWidgetFont(QWidget* w, bool shrink) {
  QFont font = w->font();
  SubstituteFont(font, shrink);
  if (font != w->font()) w->setFont(font);
}

void adaptChildren(QWidget* parent, bool shrink) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || w->isWindow()) continue;
    substituteWidgetFont(w, shrink && !isEditControl(w));
    if (isContainer(w)) adaptChildren(w, shrink);
  }
}

}  // namespace

bool IsStandardDpi() { return ScreenMetrics::CachedLogicalDpiX() == kStandardDpi; }

void SubstituteFont(QFont& font, bool shrink) {
  if (font.family().compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0) return;
  font.setFamily(QStringLiteral("Arial"));
  if (!shrink) return;
  if (font.pointSize() > 0) {
    if (font.pointSize() > 9) font.setPointSize(font.pointSize() - 2);
  } else if (font.pixelSize() > 0) {
    const int dpi = ScreenMetrics::CachedLogicalDpiX();
    const int points = mulDiv(font.pixelSize(), 72, dpi);
    if (points > 9) font.setPixelSize(mulDiv(points - 2, dpi, 72));
  }
}

void AdaptFontsToDpi(QWidget* control, bool shrink) {
  if (control == nullptr || IsStandardDpi()) return;
  substituteWidgetFont(control, false);
  adaptChildren(control, shrink);
}

QSize AverageCharSize(const QFontMetrics& metrics) {
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

QFont PixelFont(const char* face, int pixels, bool bold) {
  QFont font(QString::fromLatin1(face));
  font.setPixelSize(std::max(1, pixels));
  font.setBold(bold);
  return font;
}

void StandAboveHostWindow(QWidget& form, std::unique_ptr<QWindow>& hostWindow) {
  const uint32_t host = ApplicationWindow();
  if (host == 0) return;
  hostWindow.reset(QWindow::fromWinId(static_cast<WId>(host)));
  if (!hostWindow) return;
  form.winId();
  form.windowHandle()->setTransientParent(hostWindow.get());
}
