// The screen width that chooses the account panel's template. The windows know the screen;
// they hand it down through a source set here, so that nothing below them asks the display
// and tests can stand in any width.
#pragma once

#include <functional>
#include <string>

// The width assumed while no source is set: the screen the windows were designed for.
inline constexpr int kDefaultScreenWidth = 1024;

// Sets the function that answers the screen's width in pixels; an empty one goes back to
// kDefaultScreenWidth. Answers the source that was set before, so that it can be restored.
std::function<int()> SetScreenWidthSource(std::function<int()> source);

// The width from the source, or kDefaultScreenWidth without one.
int ScreenWidth();

// The width class of the template resources: "_800" below 1024 pixels, "_1280" from 1280
// pixels, "_1024" otherwise.
std::string ScreenWidthClass();
