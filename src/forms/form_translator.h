// Translation of a window from a section of the translation file: the file names a component
// and a property the way the workstation's translation files do (Caption, Text, Hint, Items,
// Lines, Tabs, LVCOLUMNS, SBPANELS), and each name lands on the Qt equivalent of that control.
#pragma once

#include <string_view>

class QObject;
class QWidget;

// Name of the dynamic property that holds a translated form's character set ("Common",
// "CharSet" of the file), on the form and on each widget placed directly on it.
inline constexpr char kCharSetProperty[] = "charSet";

// Applies section `section` of the translation file, or when it is empty the section named
// after the form's objectName, to the form and its components. Opens the file (which reloads
// the message table) when none is open, and closes it afterwards. Lines "Component.Property"
// address a component found by objectName without regard to case, lines "Property" and
// ".Property" (an empty component name) the form itself.
void TranslateForm(QWidget* form, std::string_view section = {});

// Sets one property from the text of a translation line (bytes in the character set of the
// component's form). Caption: label, button and action text, group box and menu title,
// window title, a page's tab text. Text: edits, labels, buttons, combo box text. Hint: tool
// tip. Items, Lines, Tabs: the texts of a list or combo box, radio group, memo, tab strip,
// replaced from the first on while both last, never added. LVCOLUMNS (a tree or table view)
// and SBPANELS (a status bar's labels), exactly so written: column and panel texts. Any other
// name: the QString property of that name, found without regard to case. Everything else,
// and anything that does not fit, is ignored.
void SetTranslatedProperty(QObject* component, std::string_view name, std::string_view text);
