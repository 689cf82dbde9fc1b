// tBlankHistory: what happened to an order, as time-stamped texts kept in time order,
// with the compact "H"/"I" form in which a blank stores it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/date_time.h"

// An hour line of a stored history that names no real date or hour; it ends the load.
class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class tBlankHistory {
 public:
  int Count() const { return int(FLines.size()); }
  void Clear() { FLines.clear(); }
  // Inserts the entry at its sorted place (before an equal line) and returns its index.
  int Add(const std::string& text, TDateTime dateTime);
  // False, with 0 and an empty text, for an index outside the history.
  bool Get(int index, TDateTime& dateTime, std::string& text) const;

  // The compact form: "H" + YYYYMMDDHH starts an hour, "I" + NNSS + text is an entry in it.
  std::vector<std::string> ExportCompact() const;
  // Replaces every entry with those of a compact form; lines it cannot read are skipped,
  // an hour line naming no real date or hour raises HistoryError.
  void ImportCompact(const std::vector<std::string>& lines);
  // The same, for lines that a stored text's reader points into.
  void ImportCompactLines(const std::vector<std::string_view>& lines);

  // Stamp, "|", text: in the order of the platform's case-insensitive text comparison.
  const std::vector<std::string>& Lines() const { return FLines; }

  // Calls hour(YYYYMMDDHH) before the first entry of each hour and entry(NNSS, text) for
  // every entry, in order: the compact form without building it (blank_history.cpp).
  template <class Hour, class Entry>
  void WalkCompact(Hour hour, Entry entry) const;

 private:
  std::vector<std::string> FLines;
};

// Writes the compact history into a stored blank text as "H.Count" and "H.0".."H.n-1";
// an empty or missing history leaves the text as it is.
std::string HistoryToText(const std::string& text, const tBlankHistory* history);
// Reads the history of a stored blank text; HistoryError for an unreadable hour line.
void HistoryFromText(const std::string& text, tBlankHistory* history);

// The same for a blank's save and load, in one pass over the history or the text. The
// writer's text must not hold "H.Count" or "H.<n>" yet.
class NameValueReader;
class NameValueWriter;
void HistoryToText(NameValueWriter& text, const tBlankHistory* history);
void HistoryFromText(const NameValueReader& text, tBlankHistory* history);

// Entry texts that the blank writes when a call is attached or detached.
std::string CallAttachedEntry(int channel, const std::string& callerNumber,
                              const std::string& infoText);
std::string CallDetachedEntry(int channel, const std::string& callerNumber);
