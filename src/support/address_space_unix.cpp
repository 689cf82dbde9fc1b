// address_space.h on Linux x86-64: an anonymous mapping without access or backing store, in
// the low 2 GiB (MAP_32BIT).
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

#include "support/address_space.h"

uintptr_t ReserveAddressSpace(size_t size) {
  void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT,
                    -1, 0);
  if (base == MAP_FAILED) return 0;
  const uintptr_t address = reinterpret_cast<uintptr_t>(base);
  if (address + size > (uintptr_t(1) << 32)) {
    munmap(base, size);
    return 0;
  }
  return address;
}

void ReleaseAddressSpace(uintptr_t base, size_t size) {
  if (base) munmap(reinterpret_cast<void*>(base), size);
}

bool IsReservedAddressSpace(uintptr_t address, size_t size) {
  // /proc/self/maps lists each mapping as "start-end perms ...": the range must lie in one
  // whose permissions are "---p".
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  bool inside = false;
  char line[512];
  while (!inside && std::fgets(line, sizeof line, maps)) {
    unsigned long long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line, "%llx-%llx %7s", &start, &end, perms) != 3) continue;
    inside = address >= start && address + size <= end && std::strcmp(perms, "---p") == 0;
  }
  std::fclose(maps);
  return inside;
}
