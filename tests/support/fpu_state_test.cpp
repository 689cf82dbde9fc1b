// The module's floating-point scopes under the state of a host that unmasks invalid
// operation, division by zero and overflow: module code never traps, the host gets its state
// back, and a call-out runs in the host's state.
#include "support/fpu_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Runs each test as such a host, and leaves the process's own state as it was.
class FpuStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = CurrentFpuState();
    LoadFpuState(kHostGuiFpuState);
  }
  void TearDown() override { LoadFpuState(FSaved); }

 private:
  tFpuState FSaved{};
};

// What the module's code may do with a NaN time or a zero divisor: trapping arithmetic on
// SSE (doubles) and on the x87 (long doubles) alike.
double TrappingWork() {
  volatile double nan = std::numeric_limits<double>::quiet_NaN();
  volatile double zero = 0.0;
  volatile double huge = 1e308;
  volatile long double longZero = 0.0L;
  volatile long double longOne = 1.0L;
  const bool less = nan < 1.0;          // invalid operation
  const double infinite = 1.0 / zero;   // division by zero
  const double overflow = huge * huge;  // overflow
  const long double longInfinite = longOne / longZero;
  return (less ? 1.0 : 0.0) + (std::isinf(infinite) ? 1.0 : 0.0) + (std::isinf(overflow) ? 1.0 : 0.0) +
         (std::isinf(double(longInfinite)) ? 1.0 : 0.0);
}

// Ordinary x87 and SSE work, in the host's state: it traps if a flag of masked work is still
// raised.
double HostWork() {
  volatile long double a = 3.0L;
  volatile double b = 2.0;
  return double(a * 2.0L) + b * b;
}
}  // namespace

TEST_F(FpuStateTest, ModuleCodeRunsMaskedAndTheHostGetsItsStateBack) {
  double result = 0;
  {
    const tModuleFpuScope module;
    EXPECT_EQ(CurrentFpuState(), kModuleFpuState);
    result = TrappingWork();
  }
  EXPECT_EQ(result, 3.0);
  EXPECT_EQ(CurrentFpuState(), kHostGuiFpuState);
  // The flags that the masked work raised are gone: the host's next x87 work does not trap.
  EXPECT_EQ(HostWork(), 10.0);
}

TEST_F(FpuStateTest, ACallOutRunsInTheHostsStateAndTheModulesAfterIt) {
  const tModuleFpuScope module;
  TrappingWork();
  {
    const tHostFpuScope host;
    EXPECT_EQ(CurrentFpuState(), kHostGuiFpuState);
    EXPECT_EQ(HostWork(), 10.0);
    {
      // The host enters the module again from inside the call-out.
      const tModuleFpuScope again;
      EXPECT_EQ(CurrentFpuState(), kModuleFpuState);
      TrappingWork();
    }
    EXPECT_EQ(CurrentFpuState(), kHostGuiFpuState);
    EXPECT_EQ(HostWork(), 10.0);
  }
  EXPECT_EQ(CurrentFpuState(), kModuleFpuState);
}

TEST_F(FpuStateTest, ACallOutWithoutAnEntryChangesNothing) {
  LoadFpuState(kModuleFpuState);
  const tHostFpuScope host;
  EXPECT_EQ(CurrentFpuState(), kModuleFpuState);
}

TEST_F(FpuStateTest, AnExceptionLeavingModuleCodeStillRestoresTheHostsState) {
  try {
    const tModuleFpuScope module;
    TrappingWork();
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(CurrentFpuState(), kHostGuiFpuState);
  EXPECT_EQ(HostWork(), 10.0);
}
