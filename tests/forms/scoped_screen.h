// ScopedScreen: stands in a screen of the test's choosing while it lives, then puts back the
// one before it.
#pragma once

#include <optional>

#include "forms/screen_metrics.h"

class ScopedScreen {
 public:
  ScopedScreen(int width, int height, int dpi,
               std::optional<ScreenArea> availableArea = std::nullopt)
      : previous_(ScreenMetrics::Set(ScreenMetrics{width, height, dpi, availableArea})) {}
  ~ScopedScreen() { ScreenMetrics::Set(previous_); }
  ScopedScreen(const ScopedScreen&) = delete;
  ScopedScreen& operator=(const ScopedScreen&) = delete;

 private:
  std::optional<ScreenMetrics> previous_;
};
