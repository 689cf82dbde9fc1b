// StringList: the list operations and its text, comma text and name=value views.
#include "support/string_list.h"

#include <algorithm>
#include <stdexcept>

#include "support/text.h"

namespace {

// Keeps an ordered vector of texts with their data and offers other views of it. SetText and
// SetCommaText replace the whole list, while Text and CommaText write it out again. The name=value
// methods store nothing extra: they search the lines for '=' at each call, so edits made through
// Set or Insert are seen at once. Indexed access goes through at, which throws on a bad index,
// whereas the searches report a miss as -1.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool needsQuotes(std::string_view s) {
  // An empty item needs its quotes: a list of one empty text is written as "", while an empty list
  // gives no characters.
  if (s.empty()) return true;
  for (char c : s)
    if (c == ',' || c == '"' || isBlank(c)) return true;
  return false;
}

std::string_view namePart(std::string_view line, bool& hasName) {
  const size_t eq = line.find('=');
  // hasName separates "=x", whose name is empty, from "x", which has none; the returned view is
  // empty for both.
  hasName = eq != std::string_view::npos;
  return hasName ? line.substr(0, eq) : std::string_view();
}

}  // namespace

const StringList::Item& StringList::at(size_t i) const {
  if (i >= items_.size()) throw std::out_of_range("StringList index out of range");
  return items_[i];
}

StringList::Item& StringList::at(size_t i) {
  if (i >= items_.size()) throw std::out_of_range("StringList index out of range");
  return items_[i];
}

const std::string& StringList::Get(size_t i) const { return at(i).text; }
void StringList::Set(size_t i, std::string_view s) { at(i).text = std::string(s); }
int64_t StringList::Data(size_t i) const { return at(i).data; }
void StringList::SetData(size_t i, int64_t v) { at(i).data = v; }

size_t StringList::Add(std::string_view s, int64_t data) {
  items_.push_back(Item{std::string(s), data});
  return items_.size() - 1;
}

void StringList::Insert(size_t i, std::string_view s, int64_t data) {
  if (i > items_.size()) throw std::out_of_range("StringList index out of range");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), Item{std::string(s), data});
}

void StringList::Delete(size_t i) {
  // Called only for its range check, since erasing at the end of a vector is undefined.
  at(i);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

int StringList::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].text, s)) return static_cast<int>(i);
  return -1;
}

std::string StringList::Text() const {
  std::string out;
  for (const Item& it : items_) {
    out += it.text;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(std::string_view text) {
  // The old items go first, so text must not be a view of one of them.
  items_.clear();
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      Add(text.substr(start, i - start));
      // CR LF counts as one break, while a lone CR or LF counts as one each: "a", CR, LF, CR, "b"
      // gives "a", an empty line and "b".
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) Add(text.substr(start));
}

std::string StringList::CommaText() const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& s = items_[i].text;
    if (!needsQuotes(s)) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      // An inner quote is doubled, so the items a, b c and d"e become a,"b c","d""e".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// An item ends at a comma or a blank. Blanks around a comma only separate, but two commas
// with nothing else between them enclose an empty item, and a comma at the end adds a
// final empty item. A quoted item ends at its closing quote ("" inside stands for one
// quote); an unterminated quote takes the rest of the text.
void StringList::SetCommaText(std::string_view text) {
  items_.clear();
  CommaTextReader reader(text);
  std::string item;
  while (reader.Next(item)) Add(item);
}

CommaTextReader::CommaTextReader(std::string_view text) : FText(text) { SkipBlanks(); }

void CommaTextReader::SkipBlanks() {
  while (FPos < FText.size() && isBlank(FText[FPos])) ++FPos;
}

bool CommaTextReader::Next(std::string& item) {
  item.clear();
  // A comma that ends the text ends it with an empty item.
  if (FEmptyLast) {
    FEmptyLast = false;
    return true;
  }
  const size_t n = FText.size();
  size_t& p = FPos;
  if (p >= n) return false;
  if (FText[p] == '"') {
    ++p;
    while (p < n) {
      if (FText[p] == '"') {
        if (p + 1 < n && FText[p + 1] == '"') {
          item += '"';
          p += 2;
          continue;
        }
        ++p;
        break;
      }
      item += FText[p++];
    }
  } else {
    const size_t b = p;
    while (p < n && FText[p] != ',' && !isBlank(FText[p])) ++p;
    item.assign(FText.substr(b, p - b));
  }
  SkipBlanks();
  if (p < n && FText[p] == ',') {
    ++p;
    SkipBlanks();
    FEmptyLast = p == n;
  }
  return true;
}

std::string StringList::Names(size_t i) const {
  bool hasName = false;
  return std::string(namePart(at(i).text, hasName));
}

std::string StringList::ValueFromIndex(size_t i) const {
  const std::string& line = at(i).text;
  const size_t eq = line.find('=');
  // Only the first '=' divides the line, so "a=b=c" has the value "b=c".
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int StringList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    bool hasName = false;
    const std::string_view n = namePart(items_[i].text, hasName);
    // Without the hasName test, a search for an empty name would match lines that have no '='.
    if (hasName && SameText(n, name)) return static_cast<int>(i);
  }
  return -1;
}

std::string StringList::Value(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(static_cast<size_t>(i));
}

void StringList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    // Removing a name that is not there does nothing.
    if (i >= 0) Delete(static_cast<size_t>(i));
    return;
  }
  std::string line(name);
  line += '=';
  line += value;
  if (i >= 0)
    items_[static_cast<size_t>(i)].text = std::move(line);
  else
    Add(line);
}

void StringList::Sort() {
  // Texts that differ only in case compare as equal, so they keep the order they had.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return CompareText(a.text, b.text) < 0; });
}
