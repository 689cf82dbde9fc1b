// The window messages the blank window takes from the host as Qt events: the page turn
// (0x07E8) that the host posts to turn its pages. Host and module both build it from this
// one definition.
#pragma once

#include <QEvent>
#include <cstdint>

class TNextPageEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x07E8);
  // wParam 0: the next page; any other value: the previous one.
  explicit TNextPageEvent(int32_t wParam) : QEvent(kType), FWParam(wParam) {}
  int32_t WParam() const { return FWParam; }

 private:
  int32_t FWParam;
};
