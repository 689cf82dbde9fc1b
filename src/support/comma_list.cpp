// Comma lists over the string list's comma text.
#include "support/comma_list.h"

#include <algorithm>
#include <vector>

#include "support/string_list.h"
#include "support/text.h"

namespace {
// Treats comma text as a list: each function parses its arguments into a StringList, works on the
// items and, where it returns a list, writes comma text again. Nothing is kept between calls. Read
// trims the whole text first; CommaNormal parses its argument untrimmed.
StringList Read(std::string_view text) {
  StringList list;
  list.SetCommaText(Trim(text));
  return list;
}

// Sorting makes order irrelevant while repetitions still count: "a,B,a" becomes A, A, B and
// differs from "b,a".
std::vector<std::string> UpperItems(std::string_view text) {
  std::vector<std::string> items;
  for (const std::string& item : Read(text)) items.push_back(UpperCase(item));
  std::sort(items.begin(), items.end());
  return items;
}
}  // namespace

// Read up to the item asked for, without the list: phones are asked for their first item on
// every refresh of the window. The reader passes over the blanks around the list itself.
std::string CommaItem(std::string_view list, int index) {
  if (index < 0) return {};
  CommaTextReader reader(list);
  std::string item;
  for (int i = 0; i <= index; ++i)
    if (!reader.Next(item)) return {};
  return Trim(item);
}

int CommaIndexOf(std::string_view list, std::string_view item) {
  return Read(list).IndexOf(Trim(item));
}

std::string CommaAdded(std::string_view old, std::string_view next) {
  const StringList before = Read(old);
  StringList added;
  // Looks only in old, not in what was added so far: old "1" with next "1,2,2" gives 2 twice.
  for (const std::string& item : Read(next))
    if (before.IndexOf(item) < 0) added.Add(item);
  return added.CommaText();
}

std::string CommaAppend(std::string_view list, std::string_view extra) {
  StringList joined = Read(list);
  for (const std::string& item : Read(extra)) joined.Add(item);
  return joined.CommaText();
}

std::string CommaRemoved(std::string_view list, std::string_view taken) {
  StringList rest = Read(list);
  for (const std::string& item : Read(taken))
    if (const int index = rest.IndexOf(item); index >= 0) rest.Delete(size_t(index));
  return rest.CommaText();
}

std::string CommaNormal(std::string_view list) {
  StringList items;
  items.SetCommaText(list);
  return items.CommaText();
}

bool CommaSameItems(std::string_view a, std::string_view b) {
  return UpperItems(a) == UpperItems(b);
}
