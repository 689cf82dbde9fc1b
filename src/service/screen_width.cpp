// The settable screen width source and the width classes of the template resources.
#include "service/screen_width.h"

#include <utility>

namespace {
std::function<int()>& widthSource() {
  static std::function<int()> source;
  return source;
}
}  // namespace

std::function<int()> SetScreenWidthSource(std::function<int()> source) {
  return std::exchange(widthSource(), std::move(source));
}

int ScreenWidth() {
  const std::function<int()>& source = widthSource();
  return source ? source() : kDefaultScreenWidth;
}

std::string ScreenWidthClass() {
  const int width = ScreenWidth();
  if (width < 1024) return "_800";
  if (width >= 1280) return "_1280";
  return "_1024";
}
