// The module's clock: Now() reads local time unless a ScopedClock fixes it, so tests can
// run code that stamps dates and times at a moment of their choosing.
#pragma once

#include "support/date_time.h"

// The current local date-time, to the millisecond, or the innermost ScopedClock's value.
TDateTime Now();

// While it lives, Now() answers its value; destroying it restores the clock that was in
// force before. Scopes nest; they are meant for one thread.
class ScopedClock {
 public:
  explicit ScopedClock(TDateTime fixed);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

  void Set(TDateTime value) { value_ = value; }
  void Advance(double days) { value_ += days; }
  void AdvanceSeconds(double seconds) { value_ += seconds / 86400.0; }
  TDateTime Value() const { return value_; }

 private:
  TDateTime value_;
  ScopedClock* previous_;
};
