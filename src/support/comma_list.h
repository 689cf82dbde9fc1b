// Comma lists: phones and service marks kept as the comma text of a string list (items
// split at commas and blanks, a quoted item may hold either). Items compare without
// regard to case.
#pragma once

#include <string>
#include <string_view>

// The item at index (from 0) of the trimmed list, trimmed; empty outside the list.
std::string CommaItem(std::string_view list, int index);
// The index of the trimmed item in the trimmed list; -1 when absent.
int CommaIndexOf(std::string_view list, std::string_view item);
// The items of next that old does not hold, in next's order (an item that old holds is
// dropped with all its repetitions).
std::string CommaAdded(std::string_view old, std::string_view next);
// The items of list followed by the items of extra, repetitions kept.
std::string CommaAppend(std::string_view list, std::string_view extra);
// The items of list less one occurrence of each item of taken, in list's order.
std::string CommaRemoved(std::string_view list, std::string_view taken);
// The list read and written again: the normal form that is stored.
std::string CommaNormal(std::string_view list);
// Whether the two lists hold the same items with the same multiplicities, in any order.
bool CommaSameItems(std::string_view a, std::string_view b);
