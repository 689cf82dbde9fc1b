// The key codes the window offers the host, key by key against the workstation's code table:
// letters, digits and their shifted characters, the punctuation keys under both characters,
// the keypad's digits and operators apart from the main block's, the function keys, the
// named keys, the Russian layout's letters, and the shift state.
#include "forms/virtual_keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

namespace {
// Builds a bare key press from the Qt key and modifiers alone, with no text and no native scan
// code, so the code found can rest on nothing else. The key is a plain int so that computed values
// such as Qt::Key_A + i and raw character codes can be passed as well as named keys.
uint16_t CodeOf(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QKeyEvent press(QEvent::KeyPress, key, modifiers);
  return VirtualKeyOf(press);
}

// One expectation for ExpectRows. Where code is written as a character, its character value is
// meant: '1' is 49.
struct Row {
  int key;
  Qt::KeyboardModifiers modifiers;
  uint16_t code;
};

// These have the flags type rather than the enumerator's, so a row can join them, as in kKeypad |
// kShift.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// A failed row does not stop the ones after it. All rows fail at the same source line, so the
// message adds the key and modifiers in hex to tell which one it was.
void ExpectRows(std::initializer_list<Row> rows) {
  for (const Row& row : rows)
    EXPECT_EQ(CodeOf(row.key, row.modifiers), row.code)
        << "Qt key 0x" << std::hex << row.key << " modifiers 0x" << row.modifiers.toInt();
}
}  // namespace

TEST(VirtualKeys, LettersDigitsAndFunctionKeysCountFromTheirFirst) {
  // The letters run without gaps in both numberings: i = 25 is Qt::Key_Z and gives 90. Shift and
  // Control leave the code alone.
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(CodeOf(Qt::Key_A + i), 65 + i);
    EXPECT_EQ(CodeOf(Qt::Key_A + i, Qt::ShiftModifier | Qt::ControlModifier), 65 + i);
  }
  // The keypad flag alone separates the two sets of digits: Qt::Key_5 gives 53 without it and 101
  // with it.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(CodeOf(Qt::Key_0 + i), 48 + i);
    EXPECT_EQ(CodeOf(Qt::Key_0 + i, kKeypad), 96 + i) << "keypad " << i;
    EXPECT_EQ(CodeOf(Qt::Key_0 + i, kKeypad | Qt::ControlModifier), 96 + i);
  }
  // Covers F1 to F24, codes 112 to 135.
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(CodeOf(Qt::Key_F1 + i), 112 + i);
    EXPECT_EQ(CodeOf(Qt::Key_F1 + i, Qt::AltModifier | kShift), 112 + i);
  }
}

// Qt names the character a shifted key typed; the code is the key's.
TEST(VirtualKeys, ShiftedCharactersAreTheKeysThatCarryThem) {
  // From the semicolon on, the rows come in pairs, plain and shifted, that must give one code: ';'
  // and ':' are both 186.
  ExpectRows({
      {Qt::Key_Exclam, kShift, '1'},      {Qt::Key_At, kShift, '2'},
      {Qt::Key_NumberSign, kShift, '3'},  {Qt::Key_Dollar, kShift, '4'},
      {Qt::Key_Percent, kShift, '5'},     {Qt::Key_AsciiCircum, kShift, '6'},
      {Qt::Key_Ampersand, kShift, '7'},   {Qt::Key_Asterisk, kShift, '8'},
      {Qt::Key_ParenLeft, kShift, '9'},   {Qt::Key_ParenRight, kShift, '0'},
      {Qt::Key_Semicolon, kNone, 186},    {Qt::Key_Colon, kShift, 186},
      {Qt::Key_Equal, kNone, 187},        {Qt::Key_Plus, kShift, 187},
      {Qt::Key_Comma, kNone, 188},        {Qt::Key_Less, kShift, 188},
      {Qt::Key_Minus, kNone, 189},        {Qt::Key_Underscore, kShift, 189},
      {Qt::Key_Period, kNone, 190},       {Qt::Key_Greater, kShift, 190},
      {Qt::Key_Slash, kNone, 191},        {Qt::Key_Question, kShift, 191},
      {Qt::Key_QuoteLeft, kNone, 192},    {Qt::Key_AsciiTilde, kShift, 192},
      {Qt::Key_BracketLeft, kNone, 219},  {Qt::Key_BraceLeft, kShift, 219},
      {Qt::Key_Backslash, kNone, 220},    {Qt::Key_Bar, kShift, 220},
      {Qt::Key_BracketRight, kNone, 221}, {Qt::Key_BraceRight, kShift, 221},
      {Qt::Key_Apostrophe, kNone, 222},   {Qt::Key_QuoteDbl, kShift, 222},
  });
}

// The keypad's operators are keys of their own; with Num Lock off its digits are the named
// keys printed under them.
TEST(VirtualKeys, TheKeypadIsNotTheMainBlock) {
  // The same Qt key differs from the main block only by the flag: Qt::Key_Plus with Shift is 187
  // above, but 107 here, and it stays 107 when Shift is held too, so the keypad flag outranks the
  // shifted character. Period and comma share 110, while Enter and the navigation keys keep the
  // codes they have without the flag.
  ExpectRows({
      {Qt::Key_Asterisk, kKeypad, 106}, {Qt::Key_Plus, kKeypad, 107},
      {Qt::Key_Minus, kKeypad, 109},    {Qt::Key_Period, kKeypad, 110},
      {Qt::Key_Comma, kKeypad, 110},    {Qt::Key_Slash, kKeypad, 111},
      {Qt::Key_Enter, kKeypad, 13},     {Qt::Key_Clear, kKeypad, 12},
      {Qt::Key_Home, kKeypad, 36},      {Qt::Key_Up, kKeypad, 38},
      {Qt::Key_PageDown, kKeypad, 34},  {Qt::Key_Insert, kKeypad, 45},
      {Qt::Key_Delete, kKeypad, 46},    {Qt::Key_Plus, kKeypad | kShift, 107},
  });
}

TEST(VirtualKeys, NamedKeys) {
  // Several Qt keys may share a code: Shift+Tab reaches Qt as Backtab yet stays 9, and Return and
  // Enter are both 13. The result for a key with no code is 0.
  ExpectRows({
      {Qt::Key_Cancel, kNone, 3},         {Qt::Key_Backspace, kNone, 8},
      {Qt::Key_Tab, kNone, 9},            {Qt::Key_Backtab, kShift, 9},
      {Qt::Key_Clear, kNone, 12},         {Qt::Key_Return, kNone, 13},
      {Qt::Key_Enter, kNone, 13},         {Qt::Key_Shift, kShift, 16},
      {Qt::Key_Control, kNone, 17},       {Qt::Key_Alt, kNone, 18},
      {Qt::Key_Pause, kNone, 19},         {Qt::Key_CapsLock, kNone, 20},
      {Qt::Key_Escape, kNone, 27},        {Qt::Key_Space, kNone, 32},
      {Qt::Key_PageUp, kNone, 33},        {Qt::Key_PageDown, kNone, 34},
      {Qt::Key_End, kNone, 35},           {Qt::Key_Home, kNone, 36},
      {Qt::Key_Left, kNone, 37},          {Qt::Key_Up, kNone, 38},
      {Qt::Key_Right, kNone, 39},         {Qt::Key_Down, kNone, 40},
      {Qt::Key_Select, kNone, 41},        {Qt::Key_Printer, kNone, 42},
      {Qt::Key_Execute, kNone, 43},       {Qt::Key_Print, kNone, 44},
      {Qt::Key_Insert, kNone, 45},        {Qt::Key_Delete, kNone, 46},
      {Qt::Key_Help, kNone, 47},          {Qt::Key_Meta, kNone, 91},
      {Qt::Key_Super_L, kNone, 91},       {Qt::Key_Super_R, kNone, 92},
      {Qt::Key_Menu, kNone, 93},          {Qt::Key_Sleep, kNone, 95},
      {Qt::Key_NumLock, kNone, 144},      {Qt::Key_ScrollLock, kNone, 145},
      {Qt::Key_Back, kNone, 166},         {Qt::Key_Forward, kNone, 167},
      {Qt::Key_Refresh, kNone, 168},      {Qt::Key_Stop, kNone, 169},
      {Qt::Key_Search, kNone, 170},       {Qt::Key_Favorites, kNone, 171},
      {Qt::Key_HomePage, kNone, 172},     {Qt::Key_VolumeMute, kNone, 173},
      {Qt::Key_VolumeDown, kNone, 174},   {Qt::Key_VolumeUp, kNone, 175},
      {Qt::Key_MediaNext, kNone, 176},    {Qt::Key_MediaPrevious, kNone, 177},
      {Qt::Key_MediaStop, kNone, 178},    {Qt::Key_MediaTogglePlayPause, kNone, 179},
      {Qt::Key_MediaPlay, kNone, 179},    {Qt::Key_LaunchMail, kNone, 180},
      {Qt::Key_LaunchMedia, kNone, 181},  {Qt::Key_Launch0, kNone, 182},
      {Qt::Key_Launch1, kNone, 183},      {Qt::Key_Play, kNone, 250},
      {Qt::Key_Zoom, kNone, 251},
      // Keys the workstation has no code for.
      {Qt::Key_unknown, kNone, 0},        {Qt::Key_AltGr, kNone, 0},
      {Qt::Key_Eacute, kNone, 0},         {0x20AC, kNone, 0},  // €
  });
}

// A letter of the Russian layout is the key it lies on (ЙЦУКЕН over QWERTY), in either case.
TEST(VirtualKeys, RussianLettersAreTheKeysTheyLieOn) {
  // The strings of a row are matched by position: Й and Q both stand at index 1. Every letter here
  // takes one UTF-16 unit, so an index is a letter.
  const struct {
    const char16_t* russian;
    const char* us;
  } rows[] = {
      {u"ЁЙЦУКЕНГШЩЗХЪ", "`QWERTYUIOP[]"},
      {u"ФЫВАПРОЛДЖЭ", "ASDFGHJKL;'"},
      {u"ЯЧСМИТЬБЮ", "ZXCVBNM,."},
  };
  int letters = 0;
  for (const auto& row : rows) {
    const std::u16string russian(row.russian);
    // Has to be an ASSERT: it leaves the test before the loop could index past the end of the
    // shorter string.
    ASSERT_EQ(russian.size(), std::string(row.us).size());
    for (size_t i = 0; i < russian.size(); ++i, ++letters) {
      // Qt numbers these keys by their ASCII character, so the US character serves directly as the
      // key: 'Q' gives 81 and ';' gives 186.
      const uint16_t code = CodeOf(row.us[i]);
      // Without this, two unrecognised keys would both give 0 and the comparisons below would
      // pass.
      EXPECT_NE(code, 0) << row.us[i];
      EXPECT_EQ(CodeOf(russian[i]), code) << row.us[i];
      // Lower case is not at one fixed distance: й lies 32 above Й, but ё lies 80 above Ё.
      EXPECT_EQ(CodeOf(QChar(russian[i]).toLower().unicode()), code) << row.us[i];
    }
  }
  // 13 + 11 + 9 letters make the whole alphabet. The size check above would not notice a letter
  // dropped from both strings of a row.
  EXPECT_EQ(letters, 33);
}

TEST(VirtualKeys, ShiftStateHasABitForEachModifierAndNoneForTheKeypad) {
  EXPECT_EQ(ShiftStateOf(Qt::NoModifier), 0);
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier), 1);
  EXPECT_EQ(ShiftStateOf(Qt::AltModifier), 2);
  EXPECT_EQ(ShiftStateOf(Qt::ControlModifier), 4);
  // The bits add up, 1 + 2 + 4 = 7, and the keypad and Meta flags contribute nothing to the sum.
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier |
                         Qt::KeypadModifier | Qt::MetaModifier),
            7);
}
