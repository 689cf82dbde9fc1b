// The translation file and the reloading of the message table from it. The file is read
// whole when opened and never written; it stays open until the next window translation
// closes it, so each translation sees the file as it is then.
#include "support/translation.h"

#include <cstdlib>
#include <optional>

#include "support/format.h"
#include "support/message_table.h"

namespace {

std::string fromEnvironment() {
  const char* value = std::getenv("PT_TRANSLATION_FILE");
  return value != nullptr ? value : "";
}

std::optional<IniFile> openFile;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::string TranslationFileName = fromEnvironment();

void OpenTranslation() {
  CloseTranslation();
  if (TranslationFileName.empty()) return;
  openFile = IniFile::Load(TranslationFileName);
  if (openFile) LoadMessages();
}

void CloseTranslation() { openFile.reset(); }

void LoadMessages() {
  if (!openFile) OpenTranslation();
  if (!openFile) return;
  for (int k = MessageTable::kFirst; k <= MessageTable::kLast; ++k) {
    const std::string key = Format("%.4d", {k});
    SetMessageText(k, UnescapeText(openFile->ReadString("Messages", key, MessageText(k))));
  }
}

const IniFile* TranslationFile() { return openFile ? &*openFile : nullptr; }

std::string UnescapeText(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result.front() == '"' && result.back() == '"')
    result = result.size() >= 2 ? result.substr(1, result.size() - 2) : std::string();
  replaceAll(result, "\\n", "\r\n");
  replaceAll(result, "\\t", "\t");
  return result;
}
