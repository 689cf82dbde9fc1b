// TSourceSign: the header's sign of where the blank comes from, one character of the symbol
// font in which the workstation draws it. Where that font is missing, the sign draws its own
// likeness of each glyph, so that the header reads the same on every machine. A screen reader
// hears the sign's meaning in words, as its accessible description.
#pragma once

#include <QColor>
#include <QLabel>
#include <cstdint>

class TSourceSign : public QLabel {
  Q_OBJECT

 public:
  explicit TSourceSign(QWidget* parent = nullptr);

  // Character code 0 shows nothing.
  void SetSign(uint8_t code, const QColor& colour);
  void SetSignColour(const QColor& colour);
  uint8_t Code() const { return FCode; }
  QColor Colour() const { return FColour; }

  // Whether the symbol font is installed (asked once).
  static bool HasSymbolFont();
  // What a sign says, in words; empty for no sign (0) and for a code the window never shows.
  static QString Meaning(uint8_t code);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint8_t FCode = 0;
  QColor FColour = Qt::black;
};
