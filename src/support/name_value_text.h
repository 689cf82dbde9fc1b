// Name=value texts, as blanks are stored: NameValueText to look values up and update them
// in place, NameValueReader to read a whole text once, NameValueWriter to write one out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A stored text split once into its lines, each seen as its name and value without a copy;
// the text must outlive the reader. Lines break as StringList::SetText breaks them, a line
// without '=' has no name, and a name is found without regard to case through a table
// built in the same pass, so reading a text of n lines costs O(n).
class NameValueReader {
 public:
  struct Line {
    std::string_view name;   // before the first '='
    std::string_view value;  // after it; the whole line when there is no '='
    bool hasName;
  };

  explicit NameValueReader(std::string_view text);

  // The value of the first line of that name, as NameValueText::Find; nullptr when none.
  const std::string_view* Find(std::string_view name) const;
  std::string Value(std::string_view name) const;
  const std::vector<Line>& Lines() const { return FLines; }

 private:
  static uint32_t Hash(std::string_view name);

  std::vector<Line> FLines;
  // Open addressing over the named lines: the name's hash and 1 + the line's index (0 for
  // an empty slot). Only the first line of each name is entered.
  struct Slot {
    uint32_t hash;
    uint32_t line;
  };
  std::vector<Slot> FSlots;
};

// Writes name=value lines, each followed by CR LF, at the end of a text. It is for names that
// the text does not hold yet (a blank's save writes each name once): then Add gives the
// bytes that NameValueText::SetValue would, with none of its look-ups: the value as one line
// (control bytes become blanks), and nothing at all for an empty value.
class NameValueWriter {
 public:
  explicit NameValueWriter(std::string& out) : FOut(out) {}

  void Add(std::string_view name, std::string_view value);
  void Add(std::string_view name, int64_t value);
  std::string& Text() { return FOut; }

 private:
  std::string& FOut;
};
