// Stored blank texts are untrusted: any bytes load into a blank of the base kind and into a
// service order without a crash, a leak or a read outside the text; an unreadable history
// hour line is the one error the load reports. What was saved loads again and saves to the
// same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "blank/blank_history.h"
#include "service/service_blank.h"
#include "test_blank.h"

namespace {
template <typename Blank, typename Class>
void RoundTrip(const Class& blankClass, const std::string& input) {
  Blank blank(blankClass, 0, 0, 1);
  try {
    blank.LoadFromText(input);
  } catch (const HistoryError&) {
    return;
  }
  std::string saved;
  blank.SaveToText(saved);
  Blank again(blankClass, 0, 0, 1);
  again.LoadFromText(saved);
  std::string savedAgain;
  again.SaveToText(savedAgain);
  if (savedAgain != saved) {
    std::fprintf(stderr, "saved:\n%s\nloaded and saved again:\n%s\n", saved.c_str(), savedAgain.c_str());
    __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TestBlankClass testClass;
  const std::string input(reinterpret_cast<const char*>(data), size);
  RoundTrip<TestBlank>(testClass, input);
  RoundTrip<tServiceExMTF>(ServiceExClass(), input);
  return 0;
}
