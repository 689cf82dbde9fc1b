// The account panel's template comes from a ".nfo" file that anyone may put beside the
// module: any bytes load as lines ended by CR LF (or the built-in template when there is
// nothing but blanks), and its %Name[format] placeholders render with any account record
// without a crash or a read outside the template. Every field value kept is one NAME=value
// line, and rebuilding the panel from them reads outside nothing either.
//
// Input: one byte of access level, the account record's bytes, then the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "service/account_panel.h"
#include "service/info_template.h"
#include "support/string_list.h"
#include "support/text.h"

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

std::string LoadFromFile(const uint8_t* data, size_t size) {
  static const std::string stem = ScratchFolder() + "/pt_fuzz_nfo_" + std::to_string(getpid());
  static const ScratchFile scratch(stem + ".nfo");
  if (FILE* file = std::fopen(scratch.path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return LoadInfoTemplate(stem + ".so");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + sizeof(tTarAccountRequest)) return 0;
  tTarAccountRequest account;
  std::memcpy(&account, data + 1, sizeof account);
  const uint8_t* file = data + 1 + sizeof account;
  const size_t fileSize = size - 1 - sizeof account;

  const std::string infoTemplate = LoadFromFile(file, fileSize);
  Check(!infoTemplate.empty());
  if (!Trim(std::string_view(reinterpret_cast<const char*>(file), fileSize)).empty())
    Check(infoTemplate.size() >= 2 && infoTemplate.compare(infoTemplate.size() - 2, 2, "\r\n") == 0);

  StringList currencies;
  currencies.Add("РУБ", 0);
  currencies.Add("USD", 840);
  tAccountPanelData panel;
  panel.accessLevel = data[0] % 3;
  panel.account = &account;
  panel.currencies = data[0] & 4 ? &currencies : nullptr;
  panel.accountCurrName = "руб";
  panel.accountCurrId = account.currencyId;
  panel.now = 45000.5;
  StringList fieldValues;
  RenderAccountPanel(infoTemplate, panel, fieldValues);
  for (const std::string& line : fieldValues) {
    Check(line.find('=') != std::string::npos);
    Check(line.find_first_of("\r\n") == std::string::npos);
  }
  RebuildAccountPanel(infoTemplate, fieldValues);
  return 0;
}
