// Loads the account panel's template from the ".nfo" file or the module's resources.
#include "service/info_template.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "resources/module_resources.h"
#include "service/account_panel.h"
#include "service/screen_width.h"
#include "support/program_log.h"
#include "support/string_list.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

// Steps 1 and 2 of LoadInfoTemplate: empty when a file cannot be read; throws when the file
// system fails.
std::string findTemplate(const std::string& modulePath) {
  if (modulePath.empty()) return {};
  const fs::path nfoPath = fs::path(modulePath).replace_extension(".nfo");

  if (fs::is_regular_file(nfoPath)) {
    std::ifstream file(nfoPath, std::ios::binary);
    if (!file) return {};
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    StringList lines;
    lines.SetText(bytes);
    return lines.Text();
  }

  std::string resourceName = nfoPath.filename().string();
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
