// Translating a window from a section of the translation file, whatever toolkit shows it: the
// section named after the form, each line's component found by name and its property set, the
// string lists (Items, Lines, Tabs, LVCOLUMNS, SBPANELS) replaced line by line from the first
// and never grown, and the character set of the form and the controls placed on it. Each
// toolkit says what the property names mean for its controls (TranslatedWindow).
#pragma once

#include <string>
#include <string_view>

#include "forms/control_ref.h"

class TranslatedWindow {
 public:
  virtual ~TranslatedWindow() = default;

  // The form's component name, the section it is translated from when none is given.
  virtual std::string FormName() const = 0;
  // The component of that name, found without regard to case (a control, or a part such as a
  // menu item that the toolkit keeps apart); the form itself for an empty name; none when
  // there is no such component.
  virtual ControlRef FindComponent(std::string_view name) const = 0;
  // Whether the component has the string list `property` (the names as StringListProperty
  // tells them).
  virtual bool HasStringList(ControlRef component, std::string_view property) const = 0;
  // Replaces line `line` of that list with text (bytes in the character set charSet); false
  // when the list has no such line.
  virtual bool SetStringListLine(ControlRef component, std::string_view property, size_t line,
                                 std::string_view text, int charSet) = 0;
  // Sets a text property: Caption, Text, Hint, or a property of the toolkit's of that name.
  // Anything else, and anything that does not fit, is left as it is.
  virtual void SetTextProperty(ControlRef component, std::string_view property,
                               std::string_view text, int charSet) = 0;
  // The form and the controls placed directly on it take the character set.
  virtual void SetCharSet(int charSet) = 0;
};

// The character set that a form without a "Common" "CharSet" takes: the system's default.
inline constexpr int kDefaultCharSet = 1;

// Whether a property name names a string list: Items, Lines and Tabs without regard to case,
// LVCOLUMNS and SBPANELS exactly so written.
bool IsStringListProperty(std::string_view name);

// Applies section `section` of the translation file, or when it is empty the section named
// after the form, to the window. Opens the file (which reloads the message table) when none is
// open, and closes it afterwards. Lines "Component.Property" address a component, lines
// "Property" and ".Property" the form itself.
void TranslateWindow(TranslatedWindow& window, std::string_view section = {});

// One line of a section: a string list gets the comma list's items from its first line on,
// until either runs out; any other property is set to the text.
void SetTranslatedProperty(TranslatedWindow& window, ControlRef component, std::string_view name,
                           std::string_view text, int charSet);
