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

tModuleFpuScope::tModuleFpuScope() : FCaller(CurrentFpuState()), FOuter(innermost) {
  innermost = this;
  if (!(FCaller == kModuleFpuState)) LoadFpuState(kModuleFpuState);
}

tModuleFpuScope::~tModuleFpuScope() {
  innermost = FOuter;
  LoadFpuState(FCaller);
}

tHostFpuScope::tHostFpuScope() : FModule(CurrentFpuState()), FSwitched(innermost != nullptr) {
  if (FSwitched) LoadFpuState(innermost->FCaller);
}

tHostFpuScope::~tHostFpuScope() {
  if (FSwitched) LoadFpuState(FModule);
}
