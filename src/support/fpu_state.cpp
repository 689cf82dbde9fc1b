// Reading and loading the x87 and SSE control state, and the scopes around the module's code.
#include "support/fpu_state.h"

namespace {
// The innermost entry into the module; its caller's state is the host's. The host enters the
// module on its GUI thread only, as tReentrantScope counts on too.
const tModuleFpuScope* innermost = nullptr;

constexpr uint32_t kMxcsrFlags = 0x3F;
}  // namespace

tFpuState CurrentFpuState() {
  tFpuState state{};
  asm volatile("fnstcw %0" : "=m"(state.x87) : : "memory");
  asm volatile("stmxcsr %0" : "=m"(state.mxcsr) : : "memory");
  return state;
}

void LoadFpuState(const tFpuState& state) {
  const uint32_t mxcsr = state.mxcsr & ~kMxcsrFlags;
  asm volatile("fnclex" : : : "memory");
  asm volatile("fldcw %0" : : "m"(state.x87) : "memory");
  asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

// A caller that runs in the module's own state (most hosts, and every Linux one) has nothing
// unmasked for a raised flag to trap on: its state is neither changed nor loaded again, which
// keeps a message's way in and out at two register reads.
tModuleFpuScope::tModuleFpuScope()
    : FCaller(CurrentFpuState()), FOuter(innermost), FSwitched(!(FCaller == kModuleFpuState)) {
  innermost = this;
  if (FSwitched) LoadFpuState(kModuleFpuState);
}

tModuleFpuScope::~tModuleFpuScope() {
  innermost = FOuter;
  if (FSwitched) LoadFpuState(FCaller);
}

tHostFpuScope::tHostFpuScope()
    : FModule(CurrentFpuState()), FSwitched(innermost != nullptr && innermost->FSwitched) {
  if (FSwitched) LoadFpuState(innermost->FCaller);
}

tHostFpuScope::~tHostFpuScope() {
  if (FSwitched) LoadFpuState(FModule);
}
