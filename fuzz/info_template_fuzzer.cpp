// The account panel's template comes from a ".nfo" file that anyone may put beside the
// module: any bytes load as lines ended by CR LF (or the built-in template when there is
// nothing but blanks), and its %Name[format] placeholders render with any account record
// without a crash or a read outside the template. Every field value kept is one NAME=value
// line, and rebuilding the panel from them reads outside nothing either.
//
// Input: one byte of access level, the account record's bytes, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "service/account_panel.h"
#include "service/info_template.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
using fuzz_support::Check;

// The template is read from the ".nfo" file beside a module of the same stem.
std::string LoadFromFile(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFile scratch("pt_fuzz_nfo_", ".nfo");
  scratch.Write(data, size);
  const std::string& path = scratch.Path();
  return LoadInfoTemplate(path.substr(0, path.size() - 4) + ".so");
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
