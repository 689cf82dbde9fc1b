#include "quiet_text.h"

#include <QLabel>
#include <QPalette>

namespace {
// About 6:1 on the light grey of a window, 7:1 on white.
const QColor kQuietText(0x59, 0x59, 0x59);
}  // namespace

void MakeQuiet(QLabel* label) {
  QPalette quiet = label->palette();
  quiet.setColor(QPalette::WindowText, kQuietText);
  label->setPalette(quiet);
}
