// TraceEntry: one message or entry-point call as the host's trace keeps it, with the
// fields decoded as they were sent and as they were answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/block_view.h"
#include "protocol/pt_api.h"
#include "messages/message_catalogue.h"

struct TraceEntry {
  bool entryPoint = false;  // PT_Initialize / PT_Finalize / an operator's key rather than a message
  // How many entries were still running when this one began: the host sends messages while
  // it answers a call-out, and the module calls out while it handles a message or a key.
  int depth = 0;
  int32_t keyShift = 0;  // an operator's key: its shift state (code: the key, handle: the window)
  MessageDirection direction = MessageDirection::ToModule;
  uint32_t code = 0;
  tPTHandle handle = 0;
  bool hasBlock = false;
  uint32_t blockSize = 0;
  // How the block's bytes read: the catalogue's layout of the code (nullptr: no fields).
  const MessageLayout* layout = nullptr;
  // Whether the answered bytes carry an answer to show (the receiver answered with the block).
  bool answerShown = false;
  bool done = false;  // the answer came back (false while nested messages run)
  bool result = false;
  int32_t errOut = 0;
  std::string note;  // who answered, or what went wrong
  // The block's bytes as sent and as they were when the answer came back, for recording
  // an exchange and replaying it.
  std::string sentBytes;
  std::string answeredBytes;

  // The fields the sender filled, and those the receiver answered (none unless answerShown),
  // in layout order. Decoded from the bytes when first asked for: a trace keeps every
  // message of a shift, and only those a person or a test looks at need their fields.
  const std::vector<DecodedField>& SentFields() const;
  const std::vector<DecodedField>& AnsweredFields() const;
  // The decoded value of a field as sent or answered; empty when it is not there.
  std::string Sent(std::string_view field) const;
  std::string Answered(std::string_view field) const;
  // One line: number, direction, name, code, handle, block, fields, result.
  std::string ToText() const;

  // The message's or the entry point's name. A name that lasts as long as the program (the
  // catalogue's, a literal) is kept as a view, so that tracing a message copies no name; any
  // other is the entry's own.
  std::string_view Name() const { return FLastingName.data() ? FLastingName : std::string_view(FName); }
  void SetLastingName(std::string_view name) {
    FLastingName = name;
    FName.clear();
  }
  void SetName(std::string name) {
    FName = std::move(name);
    FLastingName = {};
  }

 private:
  std::string_view FLastingName;
  std::string FName;
  mutable std::optional<std::vector<DecodedField>> FSentFields;
  mutable std::optional<std::vector<DecodedField>> FAnsweredFields;
};
