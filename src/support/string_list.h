// StringList: an ordered list of texts, each carrying an int64 value, with the line text,
// comma text and name=value views that the module's settings and messages are built on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

class StringList {
  struct Item {
    std::string text;
    int64_t data = 0;
    bool operator==(const Item&) const = default;
  };

 public:
  // Iterates over the texts only.
  class ConstIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    ConstIterator() = default;
    reference operator*() const { return it_->text; }
    pointer operator->() const { return &it_->text; }
    ConstIterator& operator++() {
      ++it_;
      return *this;
    }
    ConstIterator operator++(int) {
      ConstIterator t = *this;
      ++it_;
      return t;
    }
    bool operator==(const ConstIterator&) const = default;

   private:
    friend class StringList;
    explicit ConstIterator(std::vector<Item>::const_iterator it) : it_(it) {}
    std::vector<Item>::const_iterator it_;
  };

  StringList() = default;

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }

  // Indexes must be below Count(); out-of-range access throws std::out_of_range.
  const std::string& operator[](size_t i) const { return Get(i); }
  const std::string& Get(size_t i) const;
  void Set(size_t i, std::string_view s);
  int64_t Data(size_t i) const;
  void SetData(size_t i, int64_t v);

  size_t Add(std::string_view s, int64_t data = 0);
  // i may equal Count() to append.
  void Insert(size_t i, std::string_view s, int64_t data = 0);
  void Delete(size_t i);
  void Clear() { items_.clear(); }

  // First index whose text matches without regard to case, or -1.
  int IndexOf(std::string_view s) const;

  // Each line followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, LF or CR; a final line break adds no empty line.
  void SetText(std::string_view text);

  // Items joined by ','; an item that is empty or holds a comma, a blank or a double
  // quote is written in double quotes with inner quotes doubled.
  std::string CommaText() const;
  // Reads items separated by commas and/or blanks; see string_list.cpp for the rules.
  void SetCommaText(std::string_view text);

  // name=value lines. A line without '=' has no name.
  std::string Names(size_t i) const;
  std::string ValueFromIndex(size_t i) const;
  int IndexOfName(std::string_view name) const;
  std::string Value(std::string_view name) const;
  // Replaces the first line with that name in place (its data kept), appends when there
  // is none; an empty value removes the line.
  void SetValue(std::string_view name, std::string_view value);

  // Stable sort by CompareText; each text keeps its data.
  void Sort();

  ConstIterator begin() const { return ConstIterator(items_.cbegin()); }
  ConstIterator end() const { return ConstIterator(items_.cend()); }

  bool operator==(const StringList&) const = default;

 private:
  const Item& at(size_t i) const;
  Item& at(size_t i);

  std::vector<Item> items_;
};

// A comma text's items one at a time, as SetCommaText reads them: an item ends at a comma or
// a blank, a quoted one at its closing quote (a doubled quote inside stands for one), and a
// comma that ends the text ends it with an empty item.
class CommaTextReader {
 public:
  explicit CommaTextReader(std::string_view text);
  // The next item into item; false when the text holds no more.
  bool Next(std::string& item);

 private:
  void SkipBlanks();
  std::string_view FText;
  size_t FPos = 0;
  bool FEmptyLast = false;
};
