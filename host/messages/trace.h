// Trace: every host message and every call-out between the host and the module, in the
// order they began, with names and decoded fields, printable for a person.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "messages/trace_entry.h"

class Trace {
 public:
  // Enters a message when it starts, so that messages sent while it is handled come
  // after it; Finish completes it. The index counts every entry ever made, forgotten or not.
  size_t Begin(TraceEntry entry);
  TraceEntry& At(size_t index) { return FEntries.at(index - FForgotten); }
  void Add(TraceEntry entry);

  // The entries kept, the oldest first; Forgotten() entries came before them.
  const std::vector<TraceEntry>& Entries() const { return FEntries; }
  size_t Size() const { return FEntries.size(); }
  size_t Forgotten() const { return FForgotten; }
  void Clear() {
    FEntries.clear();
    FForgotten = 0;
  }
  // For a long session: once more than twice keep entries are kept, forgets the oldest
  // complete ones down to keep (never one still running, nor any after it).
  void ForgetOldest(size_t keep);
  // Entries of one message name (both directions) or entry point.
  std::vector<const TraceEntry*> Named(std::string_view name) const;
  // The latest entry of that name, or nullptr.
  const TraceEntry* Last(std::string_view name) const;

  // One numbered line per entry.
  std::string ToText() const;

 private:
  std::vector<TraceEntry> FEntries;
  size_t FForgotten = 0;
};
