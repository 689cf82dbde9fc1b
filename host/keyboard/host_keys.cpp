// Key codes: letters and digits are their upper-case characters, F1..F24 count from 112,
// the rest come from a small table (the same codes the module's window sends).
#include "host_keys.h"

namespace {
struct KeyRow {
  uint16_t code;
  Qt::Key key;
};

constexpr KeyRow kKeys[] = {
    {8, Qt::Key_Backspace}, {9, Qt::Key_Tab},    {13, Qt::Key_Return}, {19, Qt::Key_Pause},
    {27, Qt::Key_Escape},   {32, Qt::Key_Space}, {33, Qt::Key_PageUp}, {34, Qt::Key_PageDown},
    {35, Qt::Key_End},      {36, Qt::Key_Home},  {37, Qt::Key_Left},   {38, Qt::Key_Up},
    {39, Qt::Key_Right},    {40, Qt::Key_Down},  {45, Qt::Key_Insert}, {46, Qt::Key_Delete},
    {93, Qt::Key_Menu},
};

int KeyOf(uint16_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
  if (code >= 112 && code <= 135) return Qt::Key_F1 + (code - 112);
  for (const KeyRow& row : kKeys)
    if (row.code == code) return row.key;
  return 0;
}
}  // namespace

QKeySequence KeySequenceOfHostKey(uint16_t code, int32_t shift) {
  const int key = KeyOf(code);
  if (key == 0) return {};
  Qt::KeyboardModifiers modifiers;
  if (shift & 1) modifiers |= Qt::ShiftModifier;
  if (shift & 2) modifiers |= Qt::AltModifier;
  if (shift & 4) modifiers |= Qt::ControlModifier;
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}
