// The floating-point state is the host's: a host built with the GUI library that the module
// was specified for runs with the x87 control word 0x1332 and MXCSR 0x1900, that is with
// invalid operation, division by zero and overflow unmasked, so that a NaN compared or a
// division by zero in the module would end the host's process. Every way into the module (the
// exports, the return of each call-out, later each window procedure and timer) holds a
// tModuleFpuScope: the module's code runs with every exception masked, and the caller gets
// its state back on the way out. A call-out holds a tHostFpuScope, so that the host's code
// runs in its own state and the module's comes back when it returns.
//
// x86 and x86-64 alike (the module is built for nothing else), on Windows and Linux.
#pragma once

#include <cstdint>

struct tFpuState {
  uint16_t x87;   // the x87 control word
  uint32_t mxcsr; // SSE's control and status register
  // The same control: the x87 word's meaningful bits (exception masks, precision, rounding,
  // infinity; the reserved bit 6 reads as set whatever was loaded) and MXCSR's control bits
  // (its exception flags are state, not control).
  bool operator==(const tFpuState& other) const {
    return ((x87 ^ other.x87) & 0x1F3F) == 0 && ((mxcsr ^ other.mxcsr) & ~0x3Fu) == 0;
  }
};

// What the module's code runs with: every exception masked, round to nearest, the x87 at
// 64-bit precision (arithmetic is SSE2's; the x87 only carries long doubles and returns).
inline constexpr tFpuState kModuleFpuState{0x037F, 0x1F80};
// What a host of that GUI library runs with (for the tests that play one).
inline constexpr tFpuState kHostGuiFpuState{0x1332, 0x1900};

tFpuState CurrentFpuState();
// Loads the state, the exception flags of both units cleared first: a flag left raised by
// masked work would otherwise trap at the next x87 instruction once unmasked.
void LoadFpuState(const tFpuState& state);

// Held where the host's code enters the module.
class tModuleFpuScope {
 public:
  tModuleFpuScope();
  ~tModuleFpuScope();
  tModuleFpuScope(const tModuleFpuScope&) = delete;
  tModuleFpuScope& operator=(const tModuleFpuScope&) = delete;

 private:
  tFpuState FCaller;
  const tModuleFpuScope* FOuter;
  bool FSwitched;
  friend class tHostFpuScope;
};

// Held around a call into the host from module code. Without a tModuleFpuScope open (module
// code run by a test, not by a host), or when the host runs in the module's own state, it
// changes nothing.
class tHostFpuScope {
 public:
  tHostFpuScope();
  ~tHostFpuScope();
  tHostFpuScope(const tHostFpuScope&) = delete;
  tHostFpuScope& operator=(const tHostFpuScope&) = delete;

 private:
  tFpuState FModule;
  bool FSwitched;
};
