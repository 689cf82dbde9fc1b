// ScreenMetrics: the screen that the windows are laid out for. The windows were designed for a
// 1024-pixel-wide screen at 96 dpi; everything that adapts to other screens asks here, so that
// tests can stand in any screen.
#pragma once

#include <optional>

// A rectangle of the desktop in pixels.
struct ScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ScreenMetrics {
  // The screen width the windows were designed for.
  static constexpr int kDesignWidth = 1024;

  int width = kDesignWidth;
  int height = 768;
  int logicalDpiX = 96;
  // The part of the screen that windows may take (without task bars and docks); it need not
  // start at 0,0. Unset: the whole screen.
  std::optional<ScreenArea> availableArea;

  ScreenArea Available() const { return availableArea.value_or(ScreenArea{0, 0, width, height}); }
  // What the windows' designed sizes are multiplied by: below 1 on a screen narrower than the
  // design, 1 otherwise (a wider screen shows them as designed).
  double DesignScale() const { return width < kDesignWidth ? double(width) / kDesignWidth : 1.0; }

  // The fixed metrics when set, else the primary screen's (the defaults above with no screen).
  static ScreenMetrics Current();
  // The logical dots per inch, read once and kept until the metrics are set again.
  static int CachedLogicalDpiX();
  // Fixes what Current answers; nullopt goes back to the primary screen. Answers what was
  // fixed before.
  static std::optional<ScreenMetrics> Set(std::optional<ScreenMetrics> metrics);
};

// The primary screen as the platform's toolkit reports it (one file per toolkit); the
// defaults of ScreenMetrics when there is no screen to ask.
ScreenMetrics PrimaryScreenMetrics();
