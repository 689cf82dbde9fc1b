// pt-host: loads a payment-type module as the workstation does, sends it a few messages
// and prints the trace of everything that passed.
#include <cstdio>

#include "block_builder.h"
#include "boundary/message_codes.h"
#include "pt_host.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <module file>\n", argv[0]);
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
