// ControlRef: a control of one of the module's windows as the windows' behaviour knows it,
// the toolkit's own reference to it (a widget's address, a window handle). The behaviour only
// compares it and hands it back to the view that gave it.
#pragma once

#include <functional>

class ControlRef {
 public:
  constexpr ControlRef() = default;
  explicit ControlRef(const void* address) : FAddress(address) {}

  const void* Address() const { return FAddress; }
  explicit operator bool() const { return FAddress != nullptr; }
  bool operator==(const ControlRef& other) const = default;
  bool operator<(const ControlRef& other) const { return std::less<const void*>()(FAddress, other.FAddress); }

 private:
  const void* FAddress = nullptr;
};
