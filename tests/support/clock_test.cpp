// Tests of the settable clock: fixed values, moving them, nesting, and the real clock.
#include "support/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Clock, ScopedClockFixesMovesAndRestoresNow) {
  const TDateTime start = EncodeDateTime(2006, 3, 7, 14, 5, 9, 0);
  {
    ScopedClock clock(start);
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(Now(), start);  // a fixed clock does not run
    clock.AdvanceSeconds(30);
    EXPECT_EQ(FormatDateTime("HH:NN:SS", Now()), "14:05:39");
    clock.Advance(1);
    EXPECT_EQ(FormatDateTime("DD HH:NN:SS", Now()), "08 14:05:39");
    {
      ScopedClock inner(EncodeDate(2000, 1, 1));
      EXPECT_EQ(Now(), EncodeDate(2000, 1, 1));
      inner.Set(EncodeDate(2001, 1, 1));
      EXPECT_EQ(Now(), EncodeDate(2001, 1, 1));
    }
    EXPECT_EQ(FormatDateTime("DD HH:NN:SS", Now()), "08 14:05:39");
    clock.Set(start);
    EXPECT_EQ(Now(), start);
  }
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));  // the real clock again
}

TEST(Clock, RealClockIsTheLocalTime) {
  const std::time_t t = std::time(nullptr);
  const std::tm local = *std::localtime(&t);
  const TDateTime expected =
      EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0);
  // Within a minute: this checks the time zone and the units, not the speed of the test.
  EXPECT_NEAR(Now(), expected, 60.0 / 86400.0);
}

}  // namespace
