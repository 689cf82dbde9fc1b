// MessageTable: the module's 100 numbered stock texts (dialog titles, button captions, error
// texts), kept in one place so that a translation file can replace them all.
#pragma once

#include <array>
#include <string>
#include <string_view>

class MessageTable {
 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 100;

  // Every entry holds its built-in text.
  MessageTable();

  // Entry k, 1 to 100; a number outside the table reads as an empty text.
  const std::string& Text(int k) const;
  // A number outside the table is ignored.
  void SetText(int k, std::string_view text);
  // Puts the built-in text back into every entry.
  void Reset();

  // The text entry k has when the module loads; empty outside the table.
  static std::string_view BuiltInText(int k);

 private:
  std::array<std::string, kLast> entries_;
};

// The module's one table, filled with the built-in texts when the module loads; every reader
// and the translator share it, so a replaced entry is seen everywhere.
MessageTable& Messages();
// Shorthands for Messages().Text(k) and Messages().SetText(k, text).
const std::string& MessageText(int k);
void SetMessageText(int k, std::string_view text);
