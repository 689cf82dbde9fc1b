// Qt key events to the workstation's key codes, the Windows virtual-key codes. A code names
// the key, not the character it typed: Qt names the character (Shift+1 is Key_Exclam on the
// US layout, Shift+8 Key_Asterisk), so a shifted character goes back to the key that carries
// it on the US layout, and the shift state travels in its own field. The keypad's digits and
// operators (Qt::KeypadModifier) have codes of their own; its other keys are the named keys
// they stand for with Num Lock off. A letter of the Russian layout is the key it lies on. On
// Windows the system's own code comes with the event and is taken as it is.
#include "forms/virtual_keys.h"

#include <iterator>

#include "forms/qt_text.h"
#include "support/text.h"

namespace {
struct KeyRow {
  int qt;
  uint16_t code;
};

// The keys that type no character, wherever they lie.
constexpr KeyRow kNamedKeys[] = {
    {Qt::Key_Cancel, 3},         {Qt::Key_Backspace, 8},      {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},        {Qt::Key_Clear, 12},         {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},         {Qt::Key_Shift, 16},         {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},           {Qt::Key_Pause, 19},         {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},        {Qt::Key_Space, 32},         {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},      {Qt::Key_End, 35},           {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},          {Qt::Key_Up, 38},            {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},          {Qt::Key_Select, 41},        {Qt::Key_Printer, 42},
    {Qt::Key_Execute, 43},       {Qt::Key_Print, 44},         {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},        {Qt::Key_Help, 47},          {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},       {Qt::Key_Super_R, 92},       {Qt::Key_Menu, 93},
    {Qt::Key_Sleep, 95},         {Qt::Key_NumLock, 144},      {Qt::Key_ScrollLock, 145},
    {Qt::Key_Back, 166},         {Qt::Key_Forward, 167},      {Qt::Key_Refresh, 168},
    {Qt::Key_Stop, 169},         {Qt::Key_Search, 170},       {Qt::Key_Favorites, 171},
    {Qt::Key_HomePage, 172},     {Qt::Key_VolumeMute, 173},   {Qt::Key_VolumeDown, 174},
    {Qt::Key_VolumeUp, 175},     {Qt::Key_MediaNext, 176},    {Qt::Key_MediaPrevious, 177},
    {Qt::Key_MediaStop, 178},    {Qt::Key_MediaTogglePlayPause, 179},
    {Qt::Key_MediaPlay, 179},    {Qt::Key_LaunchMail, 180},   {Qt::Key_LaunchMedia, 181},
    {Qt::Key_Launch0, 182},      {Qt::Key_Launch1, 183},      {Qt::Key_Play, 250},
    {Qt::Key_Zoom, 251},
};

// The main block's characters besides letters and digits, on the US layout: the digit keys'
// shifted characters, and each punctuation key under both of its characters.
constexpr KeyRow kCharacterKeys[] = {
    {Qt::Key_ParenRight, '0'},   {Qt::Key_Exclam, '1'},       {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},   {Qt::Key_Dollar, '4'},       {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},  {Qt::Key_Ampersand, '7'},    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},    {Qt::Key_Semicolon, 186},    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},        {Qt::Key_Plus, 187},         {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},         {Qt::Key_Minus, 189},        {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},       {Qt::Key_Greater, 190},      {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},     {Qt::Key_QuoteLeft, 192},    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},  {Qt::Key_BraceLeft, 219},    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},          {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},   {Qt::Key_QuoteDbl, 222},
};

// The keypad's operators; its decimal key types a comma on some layouts.
constexpr KeyRow kKeypadOperators[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

template <size_t N>
uint16_t Find(const KeyRow (&rows)[N], int key) {
  for (const KeyRow& row : rows)
    if (row.qt == key) return row.code;
  return 0;
}

// A letter or a character of the main block, as on the US layout.
uint16_t MainBlockKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint16_t(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t(key);
  return Find(kCharacterKeys, key);
}

// The Russian layout's letters, А to Я, by the US character of the key each lies on
// (ЙЦУКЕН over QWERTY).
constexpr char kCyrillicKeys[] = "F,DULT;PBQRKVYJGHCNEA[WXIO]SM'.Z";
static_assert(std::size(kCyrillicKeys) == 32 + 1);

uint16_t CyrillicKeyOf(int key) {
  if (key == 0x0401 || key == 0x0451) return MainBlockKeyOf('`');  // Ё
  if (key >= 0x0430 && key <= 0x044F) key -= 0x20;                 // lower case
  if (key < 0x0410 || key > 0x042F) return 0;
  return MainBlockKeyOf(kCyrillicKeys[key - 0x0410]);
}
}  // namespace

uint16_t VirtualKeyOf(const QKeyEvent& key) {
#ifdef Q_OS_WIN
  if (key.nativeVirtualKey() > 0 && key.nativeVirtualKey() <= 0xFE)
    return uint16_t(key.nativeVirtualKey());
#endif
  const int k = key.key();
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return uint16_t(112 + (k - Qt::Key_F1));
  if (key.modifiers() & Qt::KeypadModifier) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint16_t(96 + (k - Qt::Key_0));
    if (const uint16_t code = Find(kKeypadOperators, k)) return code;
  }
  if (const uint16_t code = Find(kNamedKeys, k)) return code;
  if (const uint16_t code = MainBlockKeyOf(k)) return code;
  return CyrillicKeyOf(k);
}

int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  int32_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= 1;
  if (modifiers & Qt::AltModifier) state |= 2;
  if (modifiers & Qt::ControlModifier) state |= 4;
  return state;
}

namespace {
// The character an Alt key press stands for, upper case; 0 for none.
char altCharacter(const QKeyEvent& key) {
  QChar ch;
  const QString text = key.text();
  if (!text.isEmpty() && text[0].isPrint()) {
    ch = text[0];
  } else if (key.key() > 0x20 && key.key() <= 0xFFFF) {
    ch = QChar(key.key());
  }
  if (ch.isNull()) return 0;
  const std::string byte = FromQString(QString(ch.toUpper()));
  return byte.size() == 1 && byte[0] != '?' ? UpperChar(byte[0]) : 0;
}
}  // namespace

KeyPress KeyPressOf(const QKeyEvent& key) {
  KeyPress press;
  press.code = VirtualKeyOf(key);
  press.shift = ShiftStateOf(key.modifiers());
  if (key.key() == Qt::Key_Backtab) press.shift |= kShiftBit;
  if (key.modifiers() & Qt::AltModifier) press.character = altCharacter(key);
  return press;
}
