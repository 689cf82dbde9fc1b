// Loads the account panel's template from the ".nfo" file or the module's resources.
#include "service/info_template.h"

#include "resources/module_resources.h"
#include "service/account_panel.h"
#include "service/screen_width.h"
#include "support/file_system.h"
#include "support/module_files.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {

// Steps 1 and 2 of LoadInfoTemplate: empty when a file cannot be read; throws when the file
// system fails.
std::string findTemplate(const std::string& modulePath) {
  if (modulePath.empty()) return {};
  const std::string nfoPath = ChangeFileExt(modulePath, ".nfo");

  if (IsRegularFile(nfoPath)) {
    const std::optional<std::string> bytes = ReadFileBytes(nfoPath);
    if (!bytes) return {};
    StringList lines;
    lines.SetText(*bytes);
    return lines.Text();
  }

  std::string resourceName = NameOf(nfoPath);
  for (char& c : resourceName)
    if (c == '.') c = '_';
  const auto resource = FindModuleResource("TEMPLATE_HTML" + ScreenWidthClass(), resourceName);
  return resource ? std::string(*resource) : std::string();
}

}  // namespace

std::string LoadInfoTemplate(const std::string& modulePath) {
  std::string text;
  try {
    text = findTemplate(modulePath);
  } catch (...) {
    text.clear();
  }
  return Trim(text).empty() ? GetDefaultInfoTemplate() : text;
}

std::string LoadInfoTemplate() { return LoadInfoTemplate(ModulePath()); }
