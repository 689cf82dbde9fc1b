// The service blank's stored form: the base text with the service keys set after it, and
// the same text as the data the host keeps.
#include <algorithm>
#include <cstring>

#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "service/service_blank.h"
#include "support/name_value_text.h"
#include "support/text.h"

namespace {
int32_t IntValue(const NameValueReader& text, std::string_view name, int32_t def) {
  const std::string_view* value = text.Find(name);
  return value ? StrToIntDef32(*value, def) : def;
}

std::string TextValue(const NameValueReader& text, std::string_view name) {
  const std::string_view* value = text.Find(name);
  return value ? std::string(*value) : std::string();
}

// The lines of a list as "<prefix>Count" and "<prefix>0".."<prefix>n-1"; an empty line
// leaves its key out (the count still counts it).
void PutLines(NameValueWriter& values, const std::string& prefix, const StringList& lines) {
  values.Add(prefix + "Count", int64_t(lines.Count()));
  for (size_t i = 0; i < lines.Count(); ++i) values.Add(prefix + std::to_string(i), lines[i]);
}

// Stored lists are short (an operator's notes, the panel's values). A larger count reads as
// this many lines: a huge count costs little, and what loads saves back with the count it
// loaded with (a bound taken from the text's own lines would not: the empty lines that a
// count covers have no lines of their own).
constexpr int32_t kMostStoredLines = 10000;

// The values of "<prefix>0".."<prefix>n-1" for the stored count n (absent ones empty).
StringList GetLines(const NameValueReader& values, const std::string& prefix) {
  StringList lines;
  const int32_t count = std::min(IntValue(values, prefix + "Count", 0), kMostStoredLines);
  for (int32_t i = 0; i < count; ++i) lines.Add(TextValue(values, prefix + std::to_string(i)));
  return lines;
}
}  // namespace

// The service names follow the base text's; none of them is a base name, so each is
// written once at the end of the text.
void tServiceExMTF::SaveToText(std::string& text) {
  std::string out;
  tRMTBlank::SaveToText(out);
  NameValueWriter values(out);
  values.Add("ServNotes", Trim(FServNotes));
  const bool zoneNamed = !FInputZoneName.empty();
  values.Add("InputZoneID", GetInputZoneID());
  if (zoneNamed) values.Add("InputZoneName", GetInputZoneName());
  values.Add("AccountCurrID", GetAccountCurrID());
  // Without the blanks around it, which the load drops: what is saved is what a load keeps.
  values.Add("AccountCurrName", Trim(GetAccountCurrName()));
  if (!Trim(FNotes).empty()) {
    StringList notes;
    notes.SetText(FNotes);
    PutLines(values, "17.", notes);
  }
  if (!FFieldValues.Empty()) PutLines(values, "F.", FFieldValues);
  values.Add("numLKA", FNumLKA);
  values.Add("numLKB", FNumLKB);
  values.Add("destPhones", FDestPhones);
  values.Add("localPhones", FLocalPhones);
  values.Add("ActualDur", GetTalkSeconds());
  text = std::move(out);
}

// The text is read once, for the base fields and the service's alike.
void tServiceExMTF::LoadFromText(const std::string& text) {
  const NameValueReader values(text);
  LoadFromValues(values);
  FServNotes = TextValue(values, "ServNotes");
  FInputZoneID = IntValue(values, "InputZoneID", -1);
  FInputZoneName = TextValue(values, "InputZoneName");
  FAccountCurrID = IntValue(values, "AccountCurrID", -1);
  FAccountCurrName = Trim(TextValue(values, "AccountCurrName"));
  FPanelText.clear();
  FFieldValues.Clear();
  FNotes.clear();
  const StringList notes = GetLines(values, "17.");
  for (const std::string& line : notes) FNotes += line + "\r\n";
  for (const std::string& line : GetLines(values, "F.")) FFieldValues.Add(line);
  FNumLKA = IntValue(values, "numLKA", -1);
  FNumLKB = IntValue(values, "numLKB", -1);
  FDestPhones = TextValue(values, "destPhones");
  FLocalPhones = TextValue(values, "localPhones");
  SetTalkSeconds(IntValue(values, "ActualDur", 0));
}

bool tServiceExMTF::SaveToData(uint8_t* buffer, int32_t& size, int32_t* code) {
  SetResultCode(code, PTE_OK);
  std::string text;
  SaveToText(text);
  const int32_t room = size;
  size = int32_t(text.size());
  if (!buffer || room < size) return false;
  std::memcpy(buffer, text.data(), text.size());
  return true;
}

bool tServiceExMTF::LoadFromData(const uint8_t* data, int32_t size, int32_t* code) {
  SetResultCode(code, PTE_OK);
  if (data && size > 0) LoadFromText(std::string(reinterpret_cast<const char*>(data), size_t(size)));
  return true;
}
