// NameValueText: a text of name=value lines (as blanks are stored) with the lookups and
// updates that the platform's string list gives, indexed so that a text of many lines is
// read and written in linear time.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "support/string_list.h"

class NameValueText {
 public:
  explicit NameValueText(std::string_view text = {});

  // The value of the first line whose name matches without regard to case; nullptr
  // when there is none.
  const std::string* Find(std::string_view name) const;
  std::string Value(std::string_view name) const;
  // Replaces the first matching line's value in place, or appends "name=value"; an empty
  // value removes the line, as the platform's list does. The value is stored as one line
  // (OneLine): a line break in it would split the text.
  void SetValue(std::string_view name, std::string_view value);

  // Every line followed by CR LF.
  std::string Text() const { return FLines.Text(); }
  const StringList& Lines() const { return FLines; }

 private:
  void Reindex();

  StringList FLines;
  std::unordered_map<std::string, size_t> FFirstLine;    // upper-cased name -> first line
  std::unordered_map<std::string, std::string> FValues;  // upper-cased name -> its value
};
