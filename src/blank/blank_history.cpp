// Blank history: sorted stamped lines, the compact form and its place in the blank text.
#include "blank/blank_history.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "blank/date_stamp.h"
#include "support/format.h"
#include "support/name_value_text.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
bool LineLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

bool Number(const std::string& line, size_t first, size_t count, int& out) {
  const std::string_view part =
      first - 1 < line.size() ? std::string_view(line).substr(first - 1, count) : "";
  int64_t value = 0;
  if (!TryStrToInt(Trim(part), value) || value < INT32_MIN || value > INT32_MAX) return false;
  out = int(value);
  return true;
}
}  // namespace

int tBlankHistory::Add(const std::string& text, TDateTime dateTime) {
  // One line, whatever the text: the entry is stored as one "H.k=" line.
  std::string line = DateToStamp(dateTime) + "|" + OneLine(text);
  auto at = std::lower_bound(FLines.begin(), FLines.end(), line, LineLess);
  return int(FLines.insert(at, std::move(line)) - FLines.begin());
}

bool tBlankHistory::Get(int index, TDateTime& dateTime, std::string& text) const {
  dateTime = 0;
  text.clear();
  if (index < 0 || index >= Count()) return false;
  const std::string& line = FLines[size_t(index)];
  const size_t bar = line.find('|');
  if (bar == std::string::npos) {
    text = line;
  } else {
    dateTime = StampToDate(std::string_view(line).substr(0, bar), 0);
    text = line.substr(bar + 1);
  }
  return true;
}

std::vector<std::string> tBlankHistory::ExportCompact() const {
  std::vector<std::string> out;
  out.reserve(FLines.size() * 2);
  double lastHour = 0;
  TDateTime t;
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    Get(i, t, text);
    const double hour = std::trunc(t * 24) / 24;
    if (i == 0 || hour != lastHour) {
      out.push_back("H" + FormatDateTime("YYYYMMDDHH", t));
      lastHour = hour;
    }
    out.push_back("I" + FormatDateTime("NNSS", t) + text);
  }
  return out;
}

void tBlankHistory::ImportCompact(const std::vector<std::string>& lines) {
  Clear();
  TDateTime base = 0;
  std::vector<std::string> imported;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line[0] == 'I') {
      int minutes, seconds;
      if (!Number(line, 2, 2, minutes) || !Number(line, 4, 2, seconds)) continue;
      // Before 30 December 1899 the time of day counts away from zero.
      const double offset = (minutes * 60.0 + seconds) / 86400;
      const TDateTime at = base < 0 ? base - offset : base + offset;
      imported.push_back(DateToStamp(at) + "|" + line.substr(std::min<size_t>(5, line.size())));
    } else if (line[0] == 'H') {
      int year, month, day, hour;
      if (!Number(line, 2, 4, year) || !Number(line, 6, 2, month) || !Number(line, 8, 2, day) ||
          !Number(line, 10, 2, hour))
        continue;
      if (!TryEncodeDateTime(year, month, day, hour, 0, 0, 0, base))
        throw HistoryError("invalid hour line " + line);
    }
  }
  // One sort gives the order that adding each entry at its sorted place would give.
  std::stable_sort(imported.begin(), imported.end(), LineLess);
  FLines = std::move(imported);
}

void HistoryToText(NameValueText& text, const tBlankHistory* history) {
  if (!history || history->Count() == 0) return;
  const std::vector<std::string> compact = history->ExportCompact();
  text.SetValue("H.Count", std::to_string(compact.size()));
  for (size_t i = 0; i < compact.size(); ++i) text.SetValue("H." + std::to_string(i), compact[i]);
}

void HistoryFromText(const NameValueText& text, tBlankHistory* history) {
  if (!history) return;
  history->Clear();
  const int64_t count = StrToIntDef(text.Value("H.Count"), 0);
  if (count <= 0) return;
  // The lines "H.0" .. "H.<count-1>" in index order, found by walking the text once, so
  // that a damaged count costs no more than the lines that are there. An absent name
  // would give an empty line, which the import skips anyway.
  std::map<int64_t, std::string> byIndex;
  const StringList& lines = text.Lines();
  for (size_t i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq < 3 || UpperChar(line[0]) != 'H' || line[1] != '.') continue;
    const std::string digits = line.substr(2, eq - 2);
    int64_t index = 0;
    if (digits.find_first_not_of("0123456789") != std::string::npos ||
        !TryStrToInt(digits, index) || std::to_string(index) != digits || index >= count)
      continue;
    byIndex.emplace(index, line.substr(eq + 1));  // the first line of a name wins
  }
  std::vector<std::string> compact;
  compact.reserve(byIndex.size());
  for (auto& [index, value] : byIndex) compact.push_back(std::move(value));
  history->ImportCompact(compact);
}

std::string HistoryToText(const std::string& text, const tBlankHistory* history) {
  if (!history || history->Count() == 0) return text;
  NameValueText values(text);
  HistoryToText(values, history);
  return values.Text();
}

void HistoryFromText(const std::string& text, tBlankHistory* history) {
  if (!history) return;
  HistoryFromText(NameValueText(text), history);
}

std::string CallAttachedEntry(int channel, const std::string& callerNumber,
                              const std::string& infoText) {
  if (infoText.empty())
    return Format("Присоединен вызов [Канал=%d,АОН=%s]", {channel, callerNumber});
  return Format("Присоединен вызов [Канал=%d,АОН=%s,Инф.=%s]", {channel, callerNumber, infoText});
}

std::string CallDetachedEntry(int channel, const std::string& callerNumber) {
  return Format("Отсоединен вызов [Канал=%d,АОН=%s]", {channel, callerNumber});
}
