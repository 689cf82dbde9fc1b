// Linked into the programs that drive the module through its exports as a host would: each
// test runs in the floating-point state of a host built with the GUI library the module was
// specified for (invalid operation, division by zero and overflow unmasked), and fails when
// the state is not the host's again at its end.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/fpu_state.h"

namespace {
class HostFpuState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    FSaved = CurrentFpuState();
    LoadFpuState(kHostGuiFpuState);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const tFpuState now = CurrentFpuState();
    LoadFpuState(FSaved);
    EXPECT_EQ(now, kHostGuiFpuState) << std::hex << "the module left the floating-point state changed: x87 0x"
                                     << now.x87 << ", MXCSR 0x" << now.mxcsr;
  }
  tFpuState FSaved{};
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HostFpuState);
  return true;
}();
}  // namespace
