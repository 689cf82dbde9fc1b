// address_space.h on Windows: address space reserved with VirtualAlloc, never committed. In a
// 32-bit process every address is below 4 GiB; a 64-bit one tries places below 4 GiB.
#include <windows.h>

#include "support/address_space.h"

uintptr_t ReserveAddressSpace(size_t size) {
  if (sizeof(void*) == 4) {
    return reinterpret_cast<uintptr_t>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
  }
  // Reservations start on the allocation granularity (64 KiB); try from 256 MiB up, a step of
  // 16 MiB, below 4 GiB.
  for (uintptr_t candidate = 0x10000000; candidate + size <= 0xFFFF0000; candidate += 0x1000000) {
    if (void* base = VirtualAlloc(reinterpret_cast<void*>(candidate), size, MEM_RESERVE, PAGE_NOACCESS))
      return reinterpret_cast<uintptr_t>(base);
  }
  return 0;
}

void ReleaseAddressSpace(uintptr_t base, size_t /*size*/) {
  if (base) VirtualFree(reinterpret_cast<void*>(base), 0, MEM_RELEASE);
}

bool IsReservedAddressSpace(uintptr_t address, size_t size) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != sizeof info)
    return false;
  const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  return info.State == MEM_RESERVE && address + size <= regionEnd;
}
