// The translation file's section applied to a window through the toolkit's TranslatedWindow.
#include "forms/form_translation.h"

#include "support/ini_file.h"
#include "support/string_list.h"
#include "support/text.h"
#include "support/translation.h"

bool IsStringListProperty(std::string_view name) {
  return name == "LVCOLUMNS" || name == "SBPANELS" || SameText(name, "Items") ||
         SameText(name, "Lines") || SameText(name, "Tabs");
}

void SetTranslatedProperty(TranslatedWindow& window, ControlRef component, std::string_view name,
                           std::string_view text, int charSet) {
  if (!component) return;
  if (IsStringListProperty(name) && window.HasStringList(component, name)) {
    StringList items;
    items.SetCommaText(text);
    for (size_t i = 0; i < items.Count(); ++i)
      if (!window.SetStringListLine(component, name, i, items[i], charSet)) return;
    return;
  }
  window.SetTextProperty(component, name, text, charSet);
}

void TranslateWindow(TranslatedWindow& window, std::string_view section) {
  const std::string name = section.empty() ? window.FormName() : std::string(section);
  if (name.empty()) return;
  if (TranslationFile() == nullptr) OpenTranslation();
  const IniFile* file = TranslationFile();
  if (file == nullptr) return;

  const int charSet = file->ReadInteger("Common", "CharSet", kDefaultCharSet);
  for (const auto& [key, value] : file->SectionValues(name)) {
    const std::string text = UnescapeText(value);
    const size_t point = key.find('.');
    ControlRef target = window.FindComponent({});
    std::string property = key;
    if (point != std::string::npos) {
      target = window.FindComponent(std::string_view(key).substr(0, point));
      property = key.substr(point + 1);
    }
    SetTranslatedProperty(window, target, property, text, charSet);
  }
  window.SetCharSet(charSet);
  CloseTranslation();
}
