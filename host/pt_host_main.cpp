// pt-host: loads a payment-type module as the workstation does, leads an order through it
// and prints what happened.
#include <cstdio>
#include <string_view>

#include "demo_order.h"

namespace {

constexpr char kUsage[] =
    "usage: pt-host <module file> [--trace] [--db FILE]\n"
    "       pt-host --help\n"
    "\n"
    "Loads the payment-type module file (e.g. build/src/pt_ServiceEx.so), initializes it and\n"
    "leads a stored service order through its calls, its talk, its archiving and its saving,\n"
    "with the host's tariff engine charging it, then prints the charges, the account's balance\n"
    "before and after and the blank as the host's store keeps it; --trace also prints every\n"
    "message and call-out. --db FILE keeps the store and the tariff engine in that SQLite\n"
    "file (seeded with the demo's exchange when it is new); without it they are in memory.\n";
}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc < 2 ? std::string_view() : argv[1];
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // No module, or an option this program does not know (never taken for a file name).
  if (first.empty() || first.front() == '-') {
    if (!first.empty()) std::fprintf(stderr, "pt-host: unknown option %s\n", argv[1]);
    std::fputs(kUsage, stdout);
    return 2;
  }
  DemoOptions options;
  options.modulePath = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--db" && i + 1 < argc) {
      options.database = argv[++i];
    } else {
      std::fprintf(stderr, "pt-host: unknown option %s\n", argv[i]);
      std::fputs(kUsage, stdout);
      return 2;
    }
  }
  return RunDemo(options);
}
