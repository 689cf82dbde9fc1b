// Translating a Win32 window from the translation file: what the file's property names mean
// for the native controls (Caption and Text: the control's text or the window's title; Items:
// a list box's lines; Lines: a memo's; Tabs: a tab strip's), the parts that are no controls by
// their component names, and the character set for the fonts. Hint and other properties have
// nothing to set on Win32's controls and are left.
#pragma once

#include <map>
#include <string>
#include <string_view>

class Win32Window;

// Captions of a window's parts that are no controls (the blank menu's items), by name.
using PartCaptions = std::map<std::string, std::string*>;

void TranslateWindow(Win32Window& window, std::string_view section = {}, const PartCaptions& parts = {});
