// Indexed name=value text.
#include "support/name_value_text.h"

#include "support/text.h"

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
