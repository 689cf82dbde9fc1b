// Indexed name=value text.
#include "support/name_value_text.h"

#include <charconv>

#include "support/text.h"

// Handles name=value text in three ways. NameValueText owns its lines in a StringList and keeps
// two maps keyed by upper-cased name; Reindex builds them and SetValue keeps them in step, so that
// Find needs no scan of the lines. NameValueReader splits a text it does not own and answers Find
// from its own hash table. NameValueWriter appends finished lines to the caller's string without
// looking at what is there. In both lookups the first line of a name wins, and later duplicates
// stay in the text unseen.
NameValueText::NameValueText(std::string_view text) {
  FLines.SetText(text);
  Reindex();
}

void NameValueText::Reindex() {
  FFirstLine.clear();
  FValues.clear();
  for (size_t i = 0; i < FLines.Count(); ++i) {
    const std::string& line = FLines[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = UpperCase(std::string_view(line).substr(0, eq));
    // emplace leaves a key that is already present alone, so for the lines "a=1" and "A=2" the
    // name A yields 1. The value starts after the first '=' and may hold more of them: "k=x=y"
    // gives "x=y".
    if (FFirstLine.emplace(key, i).second) FValues.emplace(std::move(key), line.substr(eq + 1));
  }
}

const std::string* NameValueText::Find(std::string_view name) const {
  auto it = FValues.find(UpperCase(name));
  return it == FValues.end() ? nullptr : &it->second;
}

std::string NameValueText::Value(std::string_view name) const {
  const std::string* value = Find(name);
  return value ? *value : std::string();
}

void NameValueText::SetValue(std::string_view name, std::string_view rawValue) {
  const std::string value = OneLine(rawValue);
  std::string key = UpperCase(name);
  std::string line = std::string(name) + "=" + value;
  auto it = FFirstLine.find(key);
  if (value.empty()) {
    if (it == FFirstLine.end()) return;
    FLines.Delete(it->second);
    // Lines after the deleted one have moved up, and a duplicate it was hiding may now be the
    // first of its name, so both maps are rebuilt.
    Reindex();
    return;
  }
  if (it != FFirstLine.end()) {
    FLines.Set(it->second, line);
  } else {
    FFirstLine.emplace(key, FLines.Add(line));
  }
  FValues[key] = value;
}

NameValueReader::NameValueReader(std::string_view text) {
  size_t named = 0;
  auto addLine = [&](std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      FLines.push_back(Line{{}, line, false});
    } else {
      FLines.push_back(Line{line.substr(0, eq), line.substr(eq + 1), true});
      ++named;
    }
  };
  // At most one line per break and one after the last: one allocation for the lines.
  size_t breaks = 0;
  for (char c : text) breaks += (c == '\r') | (c == '\n');
  FLines.reserve(breaks + 1);
  // The breaks of StringList::SetText: CR LF, LF or CR; a final break adds no empty line.
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      addLine(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) addLine(text.substr(start));

  // A power of two lets the mask wrap the probe round the table. At least two slots per named line
  // leave some empty, which is what ends a failed search in Find. 20 named lines give 64 slots.
  size_t size = 16;
  while (size < named * 2) size *= 2;
  FSlots.assign(size, Slot{0, 0});
  const size_t mask = size - 1;
  for (size_t n = 0; n < FLines.size(); ++n) {
    const Line& line = FLines[n];
    if (!line.hasName) continue;
    const uint32_t hash = Hash(line.name);
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
      Slot& slot = FSlots[s];
      if (slot.line == 0) {
        slot = Slot{hash, uint32_t(n + 1)};
        break;
      }
      if (slot.hash == hash && SameText(FLines[slot.line - 1].name, line.name)) break;
    }
  }
}

uint32_t NameValueReader::Hash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a over the upper-cased bytes
  // Upper-casing here is required: names equal under SameText must start at the same slot.
  for (char c : name) h = (h ^ static_cast<unsigned char>(UpperChar(c))) * 16777619u;
  return h;
}

const std::string_view* NameValueReader::Find(std::string_view name) const {
  const uint32_t hash = Hash(name);
  const size_t mask = FSlots.size() - 1;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const Slot& slot = FSlots[s];
    if (slot.line == 0) return nullptr;
    const Line& line = FLines[slot.line - 1];
    if (slot.hash == hash && SameText(line.name, name)) return &line.value;
  }
}

std::string NameValueReader::Value(std::string_view name) const {
  const std::string_view* value = Find(name);
  return value ? std::string(*value) : std::string();
}

void NameValueWriter::Add(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  FOut.append(name);
  FOut += '=';
  const size_t from = FOut.size();
  FOut.append(value);
  for (size_t i = from; i < FOut.size(); ++i)
    if (static_cast<unsigned char>(FOut[i]) < 0x20) FOut[i] = ' ';
  FOut += "\r\n";
}

void NameValueWriter::Add(std::string_view name, int64_t value) {
  // The longest int64 takes 20 characters with its sign. Zero becomes "0", so it is written, not
  // dropped as an empty value is.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Add(name, std::string_view(digits, size_t(end - digits)));
}
