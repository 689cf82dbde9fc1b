// The translation file is untrusted: any bytes, read as the module reads the file, replace
// the message table's entries without a crash or a read outside the file. Each entry that the
// "Messages" section names takes the first line with its key, unescaped; the unescaped text
// is never more than twice as long as the value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "support/format.h"
#include "support/message_table.h"
#include "support/text.h"
#include "support/translation.h"

namespace {
using fuzz_support::Check;

// The first value of the key in the section's lines, as the file lists them.
const std::string* FirstValue(const std::vector<std::pair<std::string, std::string>>& lines,
                              const std::string& key) {
  for (const auto& [name, value] : lines)
    if (SameText(name, key)) return &value;
  return nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFile scratch("pt_fuzz_translation_", ".ini");
  scratch.Write(data, size);
  TranslationFileName = scratch.Path();
  Messages().Reset();
  OpenTranslation();
  const IniFile* ini = TranslationFile();
  Check(ini != nullptr);
  const auto lines = ini->SectionValues("Messages");
  for (int k = MessageTable::kFirst; k <= MessageTable::kLast; ++k) {
    const std::string* value = FirstValue(lines, Format("%.4d", {k}));
    if (!value) continue;
    Check(MessageText(k) == UnescapeText(*value));
    Check(MessageText(k).size() <= 2 * value->size());
  }
  CloseTranslation();
  return 0;
}
