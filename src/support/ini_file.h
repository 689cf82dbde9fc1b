// IniFile: an ini text read once into memory and indexed for lookups by section and name,
// both compared without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Lines end with CR LF, LF or CR. "[name]" starts a section; in a section, "name=value"
// gives the name before the first '=' and the value after it, both trimmed of blanks and
// otherwise kept as they are (quotes and ';' included). A line whose first non-blank byte
// is ';' is a comment; other lines without '=', and lines before the first section, are
// ignored. A section may appear several times: its lines count in file order, and the
// first line with a name wins.
class IniFile {
 public:
  static IniFile FromText(std::string_view text);
  // nullopt when the file cannot be read.
  static std::optional<IniFile> Load(const std::string& path);

  bool HasSection(std::string_view section) const;
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view def) const;
  // The value read by StrToIntDef32; def when absent or not a number.
  int32_t ReadInteger(std::string_view section, std::string_view name, int32_t def) const;
  // Every name=value line of the section in file order, duplicates included.
  std::vector<std::pair<std::string, std::string>> SectionValues(std::string_view section) const;

 private:
  struct Section {
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, size_t> firstByName;  // upper-cased name -> entry
  };

  const Section* findSection(std::string_view section) const;
  const std::string* find(std::string_view section, std::string_view name) const;

  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> sectionIndex_;  // upper-cased name -> section
};
