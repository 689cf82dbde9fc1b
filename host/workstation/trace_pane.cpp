// The trace pane: an append-only view, capped so that a long session stays light.
#include "trace_pane.h"

#include <QFontDatabase>
#include <cstdio>

namespace {
constexpr int kMaxLines = 5000;
}

TracePane::TracePane(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("tracePane"));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setMaximumBlockCount(kMaxLines);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TracePane::Follow(const Trace& trace) {
  const auto& entries = trace.Entries();
  const size_t forgotten = trace.Forgotten(), total = forgotten + entries.size();
  if (total < FShown) FShown = 0;  // the trace was cleared
  // Entries the trace forgot before the pane saw them are skipped.
  if (FShown < forgotten) FShown = forgotten;
  while (FShown < total && entries[FShown - forgotten].done) {
    char number[24];
    std::snprintf(number, sizeof number, "%5zu. ", FShown + 1);
    // One line per message: the line breaks of a stored text show as escapes.
    QString line = QString::fromUtf8(number + entries[FShown - forgotten].ToText());
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    appendPlainText(line);
    ++FShown;
  }
}
