// Blank history: sorted stamped lines, the compact form and its place in the blank text,
// written and read in one pass over either.
#include "blank/blank_history.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "blank/date_stamp.h"
#include "support/format.h"
#include "support/name_value_text.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
bool LineLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

bool Number(std::string_view line, size_t first, size_t count, int& out) {
  const std::string_view part = first - 1 < line.size() ? line.substr(first - 1, count) : "";
  int64_t value = 0;
  if (!TryStrToInt(Trim(part), value) || value < INT32_MIN || value > INT32_MAX) return false;
  out = int(value);
  return true;
}

bool Digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Two digits below 60: a minute or second that needs no carry into the hour.
bool Sexagesimal(std::string_view two) { return Digits(two) && two[0] < '6'; }

// A line as Add and ImportCompact write it: the 14-digit stamp, '|', the text.
constexpr size_t kStampSize = 14;
bool IsStampLine(std::string_view line) {
  return line.size() > kStampSize && line[kStampSize] == '|' && Digits(line.substr(0, kStampSize));
}

// The lines "H.0" .. "H.<count-1>" of a stored text as (index, value), in index order. A
// text this module wrote has them in order already; any other order is put right by a
// stable radix sort of the indexes, which keeps the first line of a repeated name first.
struct IndexedValue {
  uint64_t index;
  std::string_view value;
};

void SortByIndex(std::vector<IndexedValue>& items) {
  uint64_t all = 0;
  for (const IndexedValue& item : items) all |= item.index;
  std::vector<IndexedValue> scratch(items.size());
  for (unsigned shift = 0; shift < 64 && (all >> shift) != 0; shift += 16) {
    std::vector<size_t> start(65537, 0);
    for (const IndexedValue& item : items) ++start[((item.index >> shift) & 0xFFFF) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const IndexedValue& item : items) scratch[start[(item.index >> shift) & 0xFFFF]++] = item;
    items.swap(scratch);
  }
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

// Every line that Add or ImportCompact makes starts with a stamp that DateToStamp wrote, so
// the hour and the minutes and seconds are its digits as they stand: they are what
// FormatDateTime gives for the stamp's date-time, and two stamps share an hour of
// std::trunc(t * 24) exactly when their first ten digits agree. The date-time is worked out
// only for a line of any other shape.
template <class Hour, class Entry>
void tBlankHistory::WalkCompact(Hour hour, Entry entry) const {
  std::string lastHour;
  std::string formattedHour, formattedTime, text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    const std::string_view line = FLines[i];
    std::string_view hourDigits, timeDigits, entryText;
    if (IsStampLine(line)) {
      hourDigits = line.substr(0, 10);
      timeDigits = line.substr(10, 4);
      entryText = line.substr(kStampSize + 1);
    } else {
      TDateTime t;
      Get(int(i), t, text);
      formattedHour = FormatDateTime("YYYYMMDDHH", t);
      formattedTime = FormatDateTime("NNSS", t);
      hourDigits = formattedHour;
      timeDigits = formattedTime;
      entryText = text;
    }
    if (i == 0 || hourDigits != lastHour) {
      hour(hourDigits);
      lastHour.assign(hourDigits);
    }
    entry(timeDigits, entryText);
  }
}

std::vector<std::string> tBlankHistory::ExportCompact() const {
  std::vector<std::string> out;
  out.reserve(FLines.size() * 2);
  WalkCompact([&](std::string_view hour) { out.push_back("H" + std::string(hour)); },
              [&](std::string_view time, std::string_view text) {
                std::string line = "I";
                line.append(time).append(text);
                out.push_back(std::move(line));
              });
  return out;
}

void tBlankHistory::ImportCompact(const std::vector<std::string>& lines) {
  ImportCompactLines(std::vector<std::string_view>(lines.begin(), lines.end()));
}

// An entry's stamp is its hour's digits and its own minutes and seconds whenever those are
// two digits below 60 each (DateToStamp of the hour plus the offset gives just that); other
// entries are worked out through the date-time. A history this module wrote comes back in
// order, which is checked in one pass; only another order is sorted.
void tBlankHistory::ImportCompactLines(const std::vector<std::string_view>& lines) {
  Clear();
  TDateTime base = 0;
  std::string hourDigits = DateToStamp(base).substr(0, 10);
  std::vector<std::string> imported;
  imported.reserve(lines.size());
  for (const std::string_view line : lines) {
    if (line.empty()) continue;
    if (line[0] == 'I') {
      const std::string_view text = line.substr(std::min<size_t>(5, line.size()));
      std::string entry;
      entry.reserve(kStampSize + 1 + text.size());
      if (line.size() >= 5 && Sexagesimal(line.substr(1, 2)) && Sexagesimal(line.substr(3, 2))) {
        entry.append(hourDigits).append(line.substr(1, 4));
      } else {
        int minutes, seconds;
        if (!Number(line, 2, 2, minutes) || !Number(line, 4, 2, seconds)) continue;
        // Before 30 December 1899 the time of day counts away from zero.
        const double offset = (minutes * 60.0 + seconds) / 86400;
        entry = DateToStamp(base < 0 ? base - offset : base + offset);
      }
      entry += '|';
      // Kept as a save writes it, so that the order below is the order of the saved lines.
      const size_t from = entry.size();
      entry.append(text);
      MakeOneLine(entry, from);
      imported.push_back(std::move(entry));
    } else if (line[0] == 'H') {
      int year, month, day, hour;
      if (!Number(line, 2, 4, year) || !Number(line, 6, 2, month) || !Number(line, 8, 2, day) ||
          !Number(line, 10, 2, hour))
        continue;
      if (!TryEncodeDateTime(year, month, day, hour, 0, 0, 0, base))
        throw HistoryError("invalid hour line " + std::string(line));
      hourDigits = DateToStamp(base).substr(0, 10);
    }
  }
  // The order that adding each entry at its sorted place would give.
  if (!std::is_sorted(imported.begin(), imported.end(), LineLess))
    std::stable_sort(imported.begin(), imported.end(), LineLess);
  FLines = std::move(imported);
}

void HistoryToText(NameValueWriter& text, const tBlankHistory* history) {
  if (!history || history->Count() == 0) return;
  // The count comes first but is known only at the end: the lines go to a buffer first.
  std::string lines;
  size_t bytes = 0;
  for (const std::string& line : history->Lines()) bytes += line.size() + 16;
  lines.reserve(bytes);
  NameValueWriter out(lines);
  uint64_t n = 0;
  char name[24] = "H.";
  auto nextName = [&] {
    const auto end = std::to_chars(name + 2, name + sizeof name, n++).ptr;
    return std::string_view(name, size_t(end - name));
  };
  std::string hourLine;
  history->WalkCompact(
      [&](std::string_view hour) {
        hourLine.assign("H").append(hour);
        out.Add(nextName(), hourLine);
      },
      [&](std::string_view time, std::string_view entry) {
        // As out.Add would write it, without copying the entry's text twice.
        lines.append(nextName());
        lines += "=I";
        lines.append(time);
        const size_t from = lines.size();
        lines.append(entry);
        MakeOneLine(lines, from);
        lines += "\r\n";
      });
  text.Add("H.Count", int64_t(n));
  text.Text() += lines;
}

void HistoryFromText(const NameValueReader& text, tBlankHistory* history) {
  if (!history) return;
  history->Clear();
  const std::string_view* countText = text.Find("H.Count");
  const int64_t count = countText ? StrToIntDef(*countText, 0) : 0;
  if (count <= 0) return;
  // The lines "H.0" .. "H.<count-1>" in index order, found by walking the text once, so
  // that a damaged count costs no more than the lines that are there. An absent name
  // would give an empty line, which the import skips anyway.
  // The values go straight into the compact form; their indexes are kept to check the
  // order, and are needed again only when it is broken.
  std::vector<std::string_view> compact;
  std::vector<uint64_t> indexes;
  compact.reserve(text.Lines().size());
  indexes.reserve(text.Lines().size());
  bool inOrder = true;
  for (const NameValueReader::Line& line : text.Lines()) {
    const std::string_view name = line.name;
    if (!line.hasName || name.size() < 3 || UpperChar(name[0]) != 'H' || name[1] != '.') continue;
    const std::string_view digits = name.substr(2);
    // Decimal digits, no leading zero, within int64 and below the count.
    int64_t index = 0;
    if (!Digits(digits) || (digits.size() > 1 && digits[0] == '0') ||
        !TryStrToInt(digits, index) || index >= count)
      continue;
    if (!indexes.empty() && uint64_t(index) <= indexes.back()) inOrder = false;
    indexes.push_back(uint64_t(index));
    compact.push_back(line.value);
  }
  if (!inOrder) {
    std::vector<IndexedValue> found(compact.size());
    for (size_t i = 0; i < compact.size(); ++i) found[i] = IndexedValue{indexes[i], compact[i]};
    SortByIndex(found);
    compact.clear();
    for (size_t i = 0; i < found.size(); ++i)
      if (i == 0 || found[i].index != found[i - 1].index)  // the first line of a name wins
        compact.push_back(found[i].value);
  }
  history->ImportCompactLines(compact);
}

std::string HistoryToText(const std::string& text, const tBlankHistory* history) {
  if (!history || history->Count() == 0) return text;
  // Names the text may hold already take their new values in place.
  NameValueText values(text);
  const std::vector<std::string> compact = history->ExportCompact();
  values.SetValue("H.Count", std::to_string(compact.size()));
  for (size_t i = 0; i < compact.size(); ++i) values.SetValue("H." + std::to_string(i), compact[i]);
  return values.Text();
}

void HistoryFromText(const std::string& text, tBlankHistory* history) {
  if (!history) return;
  HistoryFromText(NameValueReader(text), history);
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
