// On Windows a module reads the local time with kernel32's GetLocalTime: each module that
// pt-host loads, and pt-host itself, as on Linux, has that import pointed at the host's clock,
// which tells the real local time while no clock is set.
#include <windows.h>

#include <cstring>

#include "cli/host_clock.h"
#include "exchange/pt_module.h"

namespace {
constexpr int64_t kFileTimeOf1970 = 116444736000000000;  // 100 ns steps since 1601

// Not through GetLocalTime, whose import in this program points here.
void WINAPI HostLocalTime(SYSTEMTIME* local) {
  FILETIME utc{};
  const std::optional<int64_t> seconds = HostClock::Value();
  if (seconds) {
    const int64_t ticks = kFileTimeOf1970 + *seconds * 10000000;
    utc = FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
  } else {
    GetSystemTimeAsFileTime(&utc);
  }
  FILETIME here{};
  if (!FileTimeToLocalFileTime(&utc, &here) || !FileTimeToSystemTime(&here, local))
    *local = SYSTEMTIME{};
}

// The module's import address table entry of kernel32's GetLocalTime, if it has one.
void PointLocalTimeAtTheHostClock(void* library) {
  auto* base = static_cast<uint8_t*>(library);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "kernel32.dll") != 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "GetLocalTime") != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
        return;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(&HostLocalTime);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
    }
  }
}

const bool hooked = (PtModule::SetLoadedHook(&PointLocalTimeAtTheHostClock),
                     PointLocalTimeAtTheHostClock(GetModuleHandleA(nullptr)), true);
}  // namespace

int64_t HostClock::RealSeconds() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const int64_t ticks = (int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - kFileTimeOf1970) / 10000000;
}
