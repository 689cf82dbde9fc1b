// Address space that the module reserves and never touches: no object of the host, nor any
// other, can ever lie there while the reservation holds, so values taken from it cannot be
// the address of a live object. Reserved below 4 GiB, so that every address in it is 32 bits.
// mmap on Linux, VirtualAlloc on Windows (address_space_unix.cpp, address_space_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The first address of size bytes reserved without access, or 0 when no such range below
// 4 GiB can be had.
uintptr_t ReserveAddressSpace(size_t size);
// Gives back a range that ReserveAddressSpace returned.
void ReleaseAddressSpace(uintptr_t base, size_t size);
// Whether [address, address + size) lies in one reservation of this process without access:
// what the tests check of every range that the module holds.
bool IsReservedAddressSpace(uintptr_t address, size_t size);
