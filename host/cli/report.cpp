// Plain and JSON output of a run.
#include "report.h"

#include "messages/trace.h"

namespace {
// Only the values are converted from Windows-1251; the names go in as they are.
Json FieldsJson(const std::vector<DecodedField>& fields) {
  Json object = Json::Object();
  for (const DecodedField& field : fields) object.Add(field.name, Json::FromCp1251(field.value));
  return object;
}

Json EntryJson(size_t index, const TraceEntry& entry) {
  Json json = Json::Object();
  json.Add("index", int64_t(index + 1));
  json.Add("name", std::string(entry.Name()));
  if (!entry.entryPoint) {
    json.Add("direction", DirectionName(entry.direction));
    json.Add("code", entry.code);
    json.Add("handle", entry.handle);
    json.Add("block", entry.hasBlock ? Json(entry.blockSize) : Json());
    json.Add("sent", FieldsJson(entry.SentFields()));
  }
  if (entry.done) {
    json.Add("result", entry.result);
    json.Add("errOut", entry.errOut);
    if (entry.result && !entry.AnsweredFields().empty())
      json.Add("answered", FieldsJson(entry.AnsweredFields()));
  }
  if (!entry.note.empty()) json.Add("note", Json::FromCp1251(entry.note));
  return json;
}
}  // namespace

std::string PlainMembers(const Json& object) {
  std::string out;
  for (const auto& [name, value] : object.Members())
    out += (out.empty() ? "" : ", ") + name + " " + value.Plain();
  return out;
}

Report::Report(bool json, std::FILE* out) : FJson(json), FOut(out) {}

void Report::Set(const std::string& key, Json value) {
  if (!FJson)
    std::fprintf(FOut, "%s: %s\n", key.c_str(),
                 (value.IsObject() ? PlainMembers(value) : value.Plain()).c_str());
  // The plain line is printed first because the value is moved away here. The document is filled
  // in plain mode too, though Finish prints it only for JSON.
  FDocument.Add(key, std::move(value));
}

// Creates the list at its first use. The reference points into FDocument's members, so it must be
// used before another member is added to the document.
Json& Report::ListOf(const std::string& list) {
  if (Json* existing = FDocument.Member(list)) return *existing;
  FDocument.Add(list, Json::Array());
  return *FDocument.Member(list);
}

void Report::Append(const std::string& list, Json entry, const std::string& line) {
  if (!FJson) std::fprintf(FOut, "%s\n", (line.empty() ? PlainMembers(entry) : line).c_str());
  ListOf(list).Push(std::move(entry));
}

void Report::AddTrace(const Trace& trace) {
  if (!FJson) {
    std::fputs(trace.ToText().c_str(), FOut);
    return;
  }
  Json& entries = ListOf("trace");
  for (size_t i = 0; i < trace.Size(); ++i) entries.Push(EntryJson(i, trace.Entries()[i]));
}

// JSON output appears only here, so a run that skips this call prints no document.
void Report::Finish() {
  if (FJson) std::fprintf(FOut, "%s\n", FDocument.Dump().c_str());
  std::fflush(FOut);
}
