// The translation file is untrusted: any bytes, read as the module reads the file, replace
// the message table's entries without a crash or a read outside the file. Each entry that the
// "Messages" section names takes the first line with its key, unescaped; the unescaped text
// is never more than twice as long as the value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "support/format.h"
#include "support/message_table.h"
#include "support/text.h"
#include "support/translation.h"

namespace {
// The file is written for every input: memory-backed when the machine has such a folder.
std::string ScratchFolder() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

// Removed when the fuzzer exits.
struct ScratchFile {
  explicit ScratchFile(std::string name) : path(std::move(name)) {}
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path;
};

void Check(bool promise) {
  if (!promise) __builtin_trap();
}

// The first value of the key in the section's lines, as the file lists them.
const std::string* FirstValue(const std::vector<std::pair<std::string, std::string>>& lines,
                              const std::string& key) {
  for (const auto& [name, value] : lines)
    if (SameText(name, key)) return &value;
  return nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch(ScratchFolder() + "/pt_fuzz_translation_" +
                                   std::to_string(getpid()) + ".ini");
  const std::string& path = scratch.path;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  TranslationFileName = path;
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
