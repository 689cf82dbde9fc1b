// TracePane: the host's trace as it grows, one decoded line per message of either
// direction (line breaks inside a decoded text show as \r and \n). Follow appends only what
// is new, and only entries whose answer has come back, so a message still running below a
// nested one is shown once it is complete.
#pragma once

#include <QPlainTextEdit>
#include <cstddef>

#include "messages/trace.h"

class TracePane : public QPlainTextEdit {
 public:
  explicit TracePane(QWidget* parent = nullptr);
  void Follow(const Trace& trace);

 private:
  size_t FShown = 0;
};
