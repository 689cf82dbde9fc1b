// The translation file: an INI file whose "Messages" section replaces entries of the message
// table and whose other sections translate the module's windows (the window side lives in
// forms/form_translator.h).
#pragma once

#include <string>
#include <string_view>

#include "support/ini_file.h"

// Path of the translation file. The environment variable PT_TRANSLATION_FILE gives it when
// the module loads; without it the path is empty, no file is found and nothing is translated.
extern std::string TranslationFileName;

// Closes the open file, then, when TranslationFileName names a readable file, reads it whole
// into memory and reloads the message table from it (LoadMessages).
void OpenTranslation();
// Forgets the open file; nothing when none is open.
void CloseTranslation();
// Opens the file when none is open; with a file, entry k of the message table takes key
// "%.4d" of section "Messages", unescaped, and keeps its current text when the key is missing.
void LoadMessages();
// The open translation file, or nullptr.
const IniFile* TranslationFile();

// Removes one pair of double quotes around the whole text (a lone quote gives an empty text),
// then turns every backslash-n into CR LF and every backslash-t into a tab. There is no
// escape for the backslash itself, so "\\n" gives a backslash and a line break.
std::string UnescapeText(std::string_view text);
