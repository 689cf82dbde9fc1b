// Qt key numbers to the workstation's key codes: letters and digits keep their upper-case
// character, function keys count from 112, the rest come from a small table. A letter of the
// Russian keyboard layout is the key it lies on: its Latin letter or punctuation key.
#include "forms/virtual_keys.h"

namespace {
struct KeyRow {
  int qt;
  uint16_t code;
};

constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9},    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},  {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},    {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},     {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},      {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},  {Qt::Key_Down, 40},      {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},   {Qt::Key_Menu, 93},   {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 187},
    {Qt::Key_Minus, 189},   {Qt::Key_Comma, 188}, {Qt::Key_Period, 190},   {Qt::Key_Slash, 191},
};

// The Russian layout's letters, А to Я, by the key each lies on (ЙЦУКЕН over QWERTY):
// the Latin letter's code, or 186 ;, 188 ',', 190 '.', 219 [, 221 ], 222 '.
constexpr uint16_t kCyrillicKeys[32] = {
    'F', ',', 'D', 'U', 'L', 'T', ';', 'P', 'B', 'Q', 'R', 'K', 'V', 'Y',  'J', 'G',  // А..П
    'H', 'C', 'N', 'E', 'A', '[', 'W', 'X', 'I', 'O', ']', 'S', 'M', '\'', '.', 'Z',  // Р..Я
};

uint16_t CyrillicKeyOf(int k) {
  if (k == 0x0401 || k == 0x0451) return 192;  // Ё lies on `
  if (k >= 0x0430 && k <= 0x044F) k -= 0x20;   // lower case
  if (k < 0x0410 || k > 0x042F) return 0;
  switch (const uint16_t c = kCyrillicKeys[k - 0x0410]) {
    case ';':
      return 186;
    case ',':
      return 188;
    case '.':
      return 190;
    case '[':
      return 219;
    case ']':
      return 221;
    case '\'':
      return 222;
    default:
      return c;
  }
}
}  // namespace

uint16_t VirtualKeyOf(const QKeyEvent& key) {
  const int k = key.key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint16_t(k);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint16_t(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return uint16_t(112 + (k - Qt::Key_F1));
  for (const KeyRow& row : kKeys)
    if (row.qt == k) return row.code;
  return CyrillicKeyOf(k);
}

int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  int32_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= 1;
  if (modifiers & Qt::AltModifier) state |= 2;
  if (modifiers & Qt::ControlModifier) state |= 4;
  return state;
}
