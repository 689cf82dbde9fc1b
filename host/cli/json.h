// Json: a small JSON value for pt-host's --json output: null, booleans, integers, texts,
// arrays and objects whose keys keep the order they were added in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class Json {
 public:
  Json() = default;  // null
  Json(bool value) : FValue(value) {}
  Json(int value) : FValue(int64_t(value)) {}
  Json(int64_t value) : FValue(value) {}
  Json(uint32_t value) : FValue(int64_t(value)) {}
  // A UTF-8 text.
  Json(std::string value) : FValue(std::move(value)) {}
  Json(const char* value) : FValue(std::string(value)) {}
  // A text of the module's, in Windows-1251.
  static Json FromCp1251(std::string_view text);
  static Json Object();
  static Json Array();

  // Objects: appends a member. Arrays: appends an element.
  Json& Add(std::string key, Json value);
  Json& Push(Json value);

  bool IsObject() const;
  bool IsNull() const { return FValue.index() == 0; }
  // Members of an object, elements (keys empty) of an array; nothing for the rest.
  const std::vector<std::pair<std::string, Json>>& Members() const;
  // An object's member of that key (the first), or nullptr.
  Json* Member(std::string_view key);

  // Compact JSON text; texts escaped, control characters as \u00XX.
  std::string Dump() const;
  // The value as a person reads it: texts bare, the rest as in JSON.
  std::string Plain() const;

 private:
  struct Members_ {
    bool array = false;
    std::vector<std::pair<std::string, Json>> items;
  };
  std::variant<std::monostate, bool, int64_t, std::string, Members_> FValue;
};

// The text quoted and escaped for JSON.
std::string JsonQuote(std::string_view utf8);
