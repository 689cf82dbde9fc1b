// A fixture for tests of one blank without a host handle (it answers from its own fields):
// the module's object table for the test, a test blank class, and the clock at a fixed time.
#pragma once

#include <gtest/gtest.h>

#include "module_state.h"
#include "support/clock.h"
#include "test_blank.h"

class LoneBlankTest : public ::testing::Test {
 protected:
  TestBlank Make() { return TestBlank(FClass, 0, 0, 5); }

  TestBlankClass FClass;
  ScopedClock FClock{EncodeDateTime(2006, 3, 7, 14, 5, 9, 250)};
  ModuleState FModule;
};
