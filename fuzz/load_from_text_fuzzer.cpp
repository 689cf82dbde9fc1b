// Stored blank texts are untrusted: any bytes load without a crash, a leak or a read
// outside the text; an unreadable history hour line is the one error the load reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "blank/blank_history.h"
#include "test_blank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TestBlankClass blankClass;
  TestBlank blank(blankClass, 0, 0, 1);
  try {
    blank.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const HistoryError&) {
    return 0;
  }
  std::string saved;
  blank.SaveToText(saved);
  // What was saved loads again and saves to the same text.
  TestBlank again(blankClass, 0, 0, 1);
  again.LoadFromText(saved);
  std::string savedAgain;
  again.SaveToText(savedAgain);
  if (savedAgain != saved) __builtin_trap();
  return 0;
}
