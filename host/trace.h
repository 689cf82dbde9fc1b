// Trace: every host message and every call-out between the host and the module, in the
// order they began, with names and decoded fields, printable for a person.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "trace_entry.h"

class Trace {
 public:
  // Enters a message when it starts, so that messages sent while it is handled come
  // after it; Finish completes it.
  size_t Begin(TraceEntry entry);
  TraceEntry& At(size_t index) { return FEntries.at(index); }
  void Add(TraceEntry entry);

  const std::vector<TraceEntry>& Entries() const { return FEntries; }
  size_t Size() const { return FEntries.size(); }
  void Clear() { FEntries.clear(); }
  // Entries of one message name (both directions) or entry point.
  std::vector<const TraceEntry*> Named(std::string_view name) const;
  // The latest entry of that name, or nullptr.
  const TraceEntry* Last(std::string_view name) const;

  // One numbered line per entry.
  std::string ToText() const;

 private:
  std::vector<TraceEntry> FEntries;
};
