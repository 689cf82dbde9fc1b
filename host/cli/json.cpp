// JSON values and their text.
#include "json.h"

#include <cstdio>

#include "support/text.h"

// Builds JSON values as a tree and writes them as compact text. Arrays and objects share the
// Members_ alternative and differ by its array flag, so Add and Push first check the shape and
// leave any other value unchanged. Texts are expected in UTF-8: FromCp1251 converts on the way in,
// and Dump walks the tree recursively, sending keys and texts through JsonQuote.
Json Json::FromCp1251(std::string_view text) { return Json(Cp1251ToUtf8(text)); }

Json Json::Object() {
  Json json;
  json.FValue = Members_{};
  return json;
}

Json Json::Array() {
  Json json;
  json.FValue = Members_{true, {}};
  return json;
}

// Equal keys are not looked for: a key added twice appears twice in the text, while Member finds
// the first.
Json& Json::Add(std::string key, Json value) {
  if (auto* members = std::get_if<Members_>(&FValue); members && !members->array)
    members->items.emplace_back(std::move(key), std::move(value));
  return *this;
}

Json& Json::Push(Json value) {
  if (auto* members = std::get_if<Members_>(&FValue); members && members->array)
    members->items.emplace_back(std::string(), std::move(value));
  return *this;
}

bool Json::IsObject() const {
  const auto* members = std::get_if<Members_>(&FValue);
  return members && !members->array;
}

const std::vector<std::pair<std::string, Json>>& Json::Members() const {
  // Static, so that the reference returned for a value without members outlives the call.
  static const std::vector<std::pair<std::string, Json>> none;
  const auto* members = std::get_if<Members_>(&FValue);
  return members ? members->items : none;
}

// The pointer leads into the items vector, so a later Add to this object may invalidate it.
Json* Json::Member(std::string_view key) {
  auto* members = std::get_if<Members_>(&FValue);
  if (!members || members->array) return nullptr;
  for (auto& member : members->items)
    if (member.first == key) return &member.second;
  return nullptr;
}

namespace {
// The length of the well-formed UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte's top bits give the length: 0xD0 >> 5 is 6, so two bytes. A continuation byte
  // such as 0x80 matches no case and gives 0.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || (lead & 0xFE) == 0xC0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}
}  // namespace

std::string JsonQuote(std::string_view utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A byte that is no part of well-formed UTF-8 would make the document unreadable.
      const size_t length = Utf8SequenceAt(utf8, i);
      // One replacement is written for each bad byte, and reading resumes at the byte after it.
      out += length ? std::string(utf8.substr(i, length)) : std::string("\\uFFFD");
      // The loop's own ++i takes the last step of the sequence.
      if (length) i += length - 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Json::Dump() const {
  switch (FValue.index()) {
    // The case numbers follow the order of the variant's alternatives in json.h; reordering those
    // breaks this switch and IsNull.
    case 0: return "null";
    case 1: return std::get<bool>(FValue) ? "true" : "false";
    case 2: return std::to_string(std::get<int64_t>(FValue));
    case 3: return JsonQuote(std::get<std::string>(FValue));
    default: break;
  }
  const Members_& members = std::get<Members_>(FValue);
  std::string out = members.array ? "[" : "{";
  for (size_t i = 0; i < members.items.size(); ++i) {
    if (i) out += ',';
    if (!members.array) out += JsonQuote(members.items[i].first) + ':';
    out += members.items[i].second.Dump();
  }
  return out + (members.array ? "]" : "}");
}

std::string Json::Plain() const {
  if (const auto* text = std::get_if<std::string>(&FValue)) return *text;
  return Dump();
}
