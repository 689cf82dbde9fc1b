// The trace of messages and its text form.
#include "messages/trace.h"

#include <cstdio>

#include "protocol/result_codes.h"

namespace {
// The first field of that name wins. A missing field gives an empty string, so the caller cannot
// tell it from a field whose value is empty.
std::string Find(const std::vector<DecodedField>& fields, std::string_view name) {
  for (const DecodedField& f : fields)
    if (f.name == name) return f.value;
  return {};
}

std::string Fields(const std::vector<DecodedField>& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i)
    out += (i ? " " : "") + fields[i].name + "=" + fields[i].value;
  return out + "}";
}

// The fields of a block's kept bytes, read through the code's layout.
std::vector<DecodedField> DecodeBytes(const MessageLayout* layout, const std::string& bytes,
                                      bool answered) {
  std::vector<uint8_t> block(bytes.begin(), bytes.end());
  return BlockView(layout, block.empty() ? nullptr : block.data(), block.size()).Decode(answered);
}

std::vector<DecodedField> Nothing() { return {}; }
}  // namespace

const std::vector<DecodedField>& TraceEntry::SentFields() const {
  // Decodes once and keeps the list, so hasBlock, layout and sentBytes must be set before the
  // first call; a later change to them does not show.
  if (!FSentFields) FSentFields = hasBlock ? DecodeBytes(layout, sentBytes, false) : Nothing();
  return *FSentFields;
}

// The first call fixes this list too, even an empty one, so ask for it only after answerShown and
// answeredBytes have been set.
const std::vector<DecodedField>& TraceEntry::AnsweredFields() const {
  if (!FAnsweredFields)
    FAnsweredFields = hasBlock && answerShown ? DecodeBytes(layout, answeredBytes, true) : Nothing();
  return *FAnsweredFields;
}

std::string TraceEntry::Sent(std::string_view field) const { return Find(SentFields(), field); }
std::string TraceEntry::Answered(std::string_view field) const {
  return Find(AnsweredFields(), field);
}

std::string TraceEntry::ToText() const {
  char head[96];
  std::string out;
  if (entryPoint) {
    out = Name();
  } else {
    // An unknown code is named by its number already.
    if (FindMessage(direction, code))
      std::snprintf(head, sizeof head, " (0x%05X) handle 0x%X ", code, handle);
    else
      std::snprintf(head, sizeof head, " handle 0x%X ", handle);
    out = std::string(DirectionName(direction)) + " " + std::string(Name()) + head;
    out += hasBlock ? "block " + std::to_string(blockSize) + " " + Fields(SentFields()) : "no block";
  }
  // A running entry leaves here before AnsweredFields is called, so printing it does not cache an
  // empty answer.
  if (!done) return out + " -> (no answer)";
  out += std::string(" -> ") + (result ? "true" : "false") + ", err " + ResultCodeText(errOut);
  if (result && !AnsweredFields().empty()) out += " " + Fields(AnsweredFields());
  if (!note.empty()) out += " [" + note + "]";
  return out;
}

size_t Trace::Begin(TraceEntry entry) {
  FEntries.push_back(std::move(entry));
  // With 3 entries forgotten and 5 now kept, the new one gets index 7, which At turns back into
  // position 4.
  return FForgotten + FEntries.size() - 1;
}

void Trace::ForgetOldest(size_t keep) {
  // With keep at 100 nothing goes until 201 entries are kept; then up to 101 go in one erase, so
  // the vector is not shifted for each message.
  if (FEntries.size() <= 2 * keep) return;
  // Stopping at the first running entry keeps its index, and those of the entries after it, within
  // reach of At.
  size_t forget = 0;
  while (forget < FEntries.size() - keep && FEntries[forget].done) ++forget;
  FEntries.erase(FEntries.begin(), FEntries.begin() + std::ptrdiff_t(forget));
  FForgotten += forget;
}

void Trace::Add(TraceEntry entry) {
  entry.done = true;
  FEntries.push_back(std::move(entry));
}

std::vector<const TraceEntry*> Trace::Named(std::string_view name) const {
  // These point into FEntries, so adding, forgetting or clearing entries can leave them dangling.
  std::vector<const TraceEntry*> out;
  for (const TraceEntry& e : FEntries)
    if (e.Name() == name) out.push_back(&e);
  return out;
}

const TraceEntry* Trace::Last(std::string_view name) const {
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (it->Name() == name) return &*it;
  return nullptr;
}

std::string Trace::ToText() const {
  std::string out;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    char number[32];
    // Numbering counts the forgotten entries: after 3 are forgotten, the first line printed is
    // number 4.
    std::snprintf(number, sizeof number, "%3zu. ", FForgotten + i + 1);
    out += number + FEntries[i].ToText() + "\n";
  }
  return out;
}
