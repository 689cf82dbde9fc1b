// Now() and the stack of ScopedClock overrides.
#include "support/clock.h"

#include "support/system_clock.h"

namespace {
ScopedClock* activeClock = nullptr;
}  // namespace

TDateTime Now() { return activeClock ? activeClock->Value() : SystemNow(); }

ScopedClock::ScopedClock(TDateTime fixed) : value_(fixed), previous_(activeClock) {
  activeClock = this;
}

ScopedClock::~ScopedClock() {
  // Scopes end in reverse order of creation, so this one is the active clock.
  activeClock = previous_;
}
