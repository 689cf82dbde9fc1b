// pt-host: loads a payment-type module as the workstation does, sends it a few messages
// and prints the trace of everything that passed.
#include <cstdio>
#include <string_view>

#include "block_builder.h"
#include "boundary/message_codes.h"
#include "pt_host.h"

namespace {

constexpr char kUsage[] =
    "usage: pt-host <module file>\n"
    "       pt-host --help\n"
    "\n"
    "Loads the payment-type module file (e.g. build/src/pt_ServiceEx.so), initializes it,\n"
    "sends it a few messages a careless host would send, finalizes it and prints the trace\n"
    "of every message and call-out that passed.\n";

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
  try {
    PtHost host(argv[1]);
    std::printf("loaded %s\n", host.Module()->Path().c_str());
    host.Initialize(0);
    // What a careless host sends: a destroy without block, a block shorter than the
    // message needs, and a code of no group.
    host.Send(0, PTM_OBJECT_DESTROY, nullptr);
    BlockBuilder shortBlock = BlockBuilder::Raw(MessageDirection::ToModule, PTM_BLANK_SAVE_DATA, 9);
    host.Send(0, PTM_BLANK_SAVE_DATA, shortBlock);
    BlockBuilder unknown = BlockBuilder::Raw(MessageDirection::ToModule, 0x60001, 9);
    host.Send(0, 0x60001, unknown);
    host.Finalize();
    std::fputs(host.GetTrace().ToText().c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
    return 1;
  }
}
