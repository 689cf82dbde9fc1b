// The source sign's glyphs: the symbol font's character where it is installed, otherwise a
// drawn likeness (outlined arrows for the call's direction, a crossed box, stacked pages).
#include "forms/source_sign.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>

#include "forms/qt_text.h"
#include "forms/spoken_changes.h"

namespace {
const char kSymbolFont[] = "Wingdings";

// An outlined arrow pointing up, in a unit box centred on the origin, turned by degrees.
QPainterPath arrow(qreal degrees) {
  QPainterPath path;
  path.moveTo(0, -0.5);
  path.lineTo(0.4, -0.05);
  path.lineTo(0.15, -0.05);
  path.lineTo(0.15, 0.5);
  path.lineTo(-0.15, 0.5);
  path.lineTo(-0.15, -0.05);
  path.lineTo(-0.4, -0.05);
  path.closeSubpath();
  return QTransform().rotate(degrees).map(path);
}

QPainterPath crossedBox() {
  QPainterPath path;
  path.addRect(-0.4, -0.4, 0.8, 0.8);
  path.moveTo(-0.28, -0.28);
  path.lineTo(0.28, 0.28);
  path.moveTo(0.28, -0.28);
  path.lineTo(-0.28, 0.28);
  return path;
}

// Two pages, one behind the other.
QPainterPath stackedPages() {
  QPainterPath path;
  path.addRect(-0.22, -0.42, 0.58, 0.7);
  path.addRect(-0.36, -0.28, 0.58, 0.7);
  for (qreal y : {-0.12, 0.02, 0.16}) {
    path.moveTo(-0.28, y);
    path.lineTo(0.12, y);
  }
  return path;
}

// The likeness of a glyph; an empty path for a code without one.
QPainterPath likeness(uint8_t code) {
  switch (code) {
    case 0xF1:
      return arrow(0);
    case 0xF5:
      return arrow(-45);
    case 0xF6:
      return arrow(45);
    case 0xF7:
      return arrow(-135);
    case 0xFD:
      return crossedBox();
    case 0x34:
      return stackedPages();
    default:
      return {};
  }
}
}  // namespace

TSourceSign::TSourceSign(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setAccessibleName(ToQString("Источник бланка"));
}

QString TSourceSign::Meaning(uint8_t code) {
  switch (code) {
    case 0xF6:
      return ToQString("Соединение установлено");
    case 0xF1:
      return ToQString("Вызов в сеансе оператора");
    case 0xF5:
      return ToQString("К бланку привязан вызов");
    case 0xF7:
      return ToQString("Бланк в сеансе, вызова нет");
    case 0xFD:
      return ToQString("Бланк аннулирован");
    case 0x34:
      return ToQString("Бланк в архиве");
    default:
      return {};
  }
}

bool TSourceSign::HasSymbolFont() {
  static const bool has = QFontDatabase::families().contains(QLatin1String(kSymbolFont),
                                                             Qt::CaseInsensitive);
  return has;
}

void TSourceSign::SetSign(uint8_t code, const QColor& colour) {
  FCode = code;
  FColour = colour;
  // With the symbol font the character is the caption; the likeness needs none.
  setText(code != 0 && HasSymbolFont() ? QString(QChar(code)) : QString());
  // The glyph itself means nothing to a screen reader; the words do. Qt sends nothing by
  // itself when a description is set.
  if (const QString meaning = Meaning(code); meaning != accessibleDescription()) {
    setAccessibleDescription(meaning);
    AnnounceChange(this, QAccessible::DescriptionChanged);
  }
  SetSignColour(colour);
}

void TSourceSign::SetSignColour(const QColor& colour) {
  FColour = colour;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
  update();
}

void TSourceSign::paintEvent(QPaintEvent* event) {
  if (HasSymbolFont()) {
    QLabel::paintEvent(event);
    return;
  }
  const QPainterPath path = likeness(FCode);
  if (path.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height()) * 0.8;
  painter.translate(width() / 2.0, height() / 2.0);
  painter.scale(side, side);
  painter.setPen(QPen(FColour, 2.0 / side));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}
