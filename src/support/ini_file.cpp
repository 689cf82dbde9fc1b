// IniFile: parsing an ini text into indexed sections and the lookups on them.
#include "support/ini_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "support/text.h"

// Parses ini text in one pass into a list of sections and answers lookups from it. Load reads a
// whole file and hands its bytes to FromText, which fills the sections and two kinds of index
// under upper-cased names. The readers go through findSection and find, which upper-case their
// arguments the same way, so both sides must keep using the same folding. The indexes store
// positions rather than pointers, so they stay valid as the vectors grow.
IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  // A UTF-8 byte order mark would otherwise hide the first section header.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Points into sections_, which may reallocate when a section is added; it is set anew right
  // after each such addition.
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string line = Trim(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size())
      pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;

    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // A header without its closing bracket does not end the current section, so the lines after
      // it still go there.
      if (line.back() != ']') continue;
      const std::string key = UpperCase(Trim(std::string_view(line).substr(1, line.size() - 2)));
      // A repeated header finds the existing position, so its lines are appended to the earlier
      // section.
      auto [it, added] = ini.sectionIndex_.try_emplace(key, ini.sections_.size());
      if (added) ini.sections_.emplace_back();
      current = &ini.sections_[it->second];
      continue;
    }
    const size_t eq = line.find('=');
    if (current == nullptr || eq == std::string::npos) continue;
    std::string name = TrimRight(std::string_view(line).substr(0, eq));
    std::string value = TrimLeft(std::string_view(line).substr(eq + 1));
    // Must run before the entry is added, while the size is still the new entry's position and
    // name has not been moved from. try_emplace keeps an earlier position, so the first duplicate
    // wins.
    current->firstByName.try_emplace(UpperCase(name), current->entries.size());
    current->entries.emplace_back(std::move(name), std::move(value));
  }
  return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  struct stat st {};
  // On Linux fopen can open a directory for reading, so this is checked separately.
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  // fread returns 0 both at the end and on an error; the flag tells them apart and must be read
  // before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return FromText(text);
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
  const auto it = sectionIndex_.find(UpperCase(Trim(section)));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

// Unlike the section, the name is not trimmed here, so callers pass it without outer blanks. The
// pointer refers into this object.
const std::string* IniFile::find(std::string_view section, std::string_view name) const {
  const Section* s = findSection(section);
  if (s == nullptr) return nullptr;
  const auto it = s->firstByName.find(UpperCase(name));
  return it == s->firstByName.end() ? nullptr : &s->entries[it->second].second;
}

bool IniFile::HasSection(std::string_view section) const { return findSection(section) != nullptr; }

std::string IniFile::ReadString(std::string_view section, std::string_view name,
                                std::string_view def) const {
  const std::string* v = find(section, name);
  // An entry with nothing after '=' counts as present and gives an empty string, not def.
  return v ? *v : std::string(def);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view name, int32_t def) const {
  const std::string* v = find(section, name);
  return v ? StrToIntDef32(*v, def) : def;
}

std::vector<std::pair<std::string, std::string>> IniFile::SectionValues(
    std::string_view section) const {
  const Section* s = findSection(section);
  return s ? s->entries : std::vector<std::pair<std::string, std::string>>{};
}
