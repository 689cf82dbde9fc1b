// Recording files: the trace's messages as lines, and back.
#include "exchange_recording.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "messages/block_view.h"
#include "cli/host_clock.h"
#include "support/text.h"
#include "messages/trace.h"

namespace {
// The leading '#' makes ParseRecording pass over this line as it does any comment, so a file
// without it reads the same.
constexpr char kHeader[] = "# pt-host recording: one message a line, in the order they began";

// These words are the ones ParseRecording compares a line's first word with; a kind added here
// must be added there too, or the file written cannot be read back.
const char* KindName(RecordedMessage::Kind kind) {
  switch (kind) {
    case RecordedMessage::Kind::Init: return "init";
    case RecordedMessage::Kind::ToModule: return "to-module";
    case RecordedMessage::Kind::ToHost: return "to-host";
    case RecordedMessage::Kind::Finalize: return "finalize";
    case RecordedMessage::Kind::Clock: return "clock";
    case RecordedMessage::Kind::Key: return "key";
  }
  return "";
}

// Writes two digits a byte, the high half first, so the byte 0xE7 becomes "E7".
std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up is negative, and without the cast it would index
    // outside the digit table.
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// Takes digits of either case, and an empty text as no bytes. On a bad digit, bytes keeps what was
// decoded before it, so a caller must not use it after false.
bool FromHex(const std::string& hex, std::string& bytes) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (hex.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // For "4F" high is 4 and low is 15, which gives 4 * 16 + 15 = 79.
    bytes += char(high * 16 + low);
  }
  return true;
}

std::string HexNumber(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}
}  // namespace

std::vector<RecordedMessage> RecordedMessages(const Trace& trace) {
  std::vector<RecordedMessage> messages;
  for (const TraceEntry& entry : trace.Entries()) {
    RecordedMessage message;
    // The size is taken before the message is added, so numbers run 1, 2, 3 without gaps, as
    // ParseRecording demands.
    message.index = messages.size() + 1;
    message.depth = entry.depth;
    // Keys and clock settings are entry points too. They must be picked out before the general
    // case below, which takes every entry point but PT_Initialize for a finalize.
    if (entry.entryPoint && entry.Name() == PtHost::kKeyName) {
      message.kind = RecordedMessage::Kind::Key;
      message.code = entry.code;
      message.handle = entry.handle;
      message.keyShift = entry.keyShift;
      message.result = entry.result;
      message.errOut = entry.errOut;
      messages.push_back(message);
      continue;
    }
    if (entry.entryPoint && entry.Name() == HostClock::kTraceName) {
      message.kind = RecordedMessage::Kind::Clock;
      // A note that yields no seconds is recorded as 0, the start of 1970.
      message.clockSeconds = HostClock::SecondsOfNote(entry.note).value_or(0);
      messages.push_back(message);
      continue;
    }
    if (entry.entryPoint)
      message.kind = entry.Name() == "PT_Initialize" ? RecordedMessage::Kind::Init
                                                   : RecordedMessage::Kind::Finalize;
    else
      message.kind = entry.direction == MessageDirection::ToModule ? RecordedMessage::Kind::ToModule
                                                                   : RecordedMessage::Kind::ToHost;
    message.code = entry.code;
    message.handle = entry.handle;
    message.result = entry.result;
    message.errOut = entry.errOut;
    message.hasBlock = entry.hasBlock;
    message.sent = entry.sentBytes;
    message.answered = entry.answeredBytes;
    if (entry.entryPoint) message.note = entry.note;
    messages.push_back(std::move(message));
  }
  return messages;
}

std::string RecordingText(const std::vector<RecordedMessage>& messages) {
  std::string out = std::string(kHeader) + "\n";
  for (const RecordedMessage& m : messages) {
    out += std::string(KindName(m.kind)) + " " + std::to_string(m.index);
    // Depth is left out when it is 0, the value a parsed message has by default.
    if (m.depth > 0) out += " depth=" + std::to_string(m.depth);
    if (m.kind == RecordedMessage::Kind::Key)
      out += " window=" + HexNumber(m.handle) + " key=" + HexNumber(m.code) +
             " shift=" + std::to_string(m.keyShift);
    // A clock line ends here, without result or err; a key line goes on and gets both.
    if (m.kind == RecordedMessage::Kind::Clock) {
      out += " seconds=" + std::to_string(m.clockSeconds) + "\n";
      continue;
    }
    const bool message =
        m.kind == RecordedMessage::Kind::ToModule || m.kind == RecordedMessage::Kind::ToHost;
    if (message) out += " code=" + HexNumber(m.code) + " handle=" + HexNumber(m.handle);
    out += " result=" + std::string(m.result ? "1" : "0") + " err=" + std::to_string(m.errOut);
    if (message) {
      // The dash keeps "no block" apart from a block of no bytes, whose hex is empty.
      out += " sent=" + (m.hasBlock ? ToHex(m.sent) : "-");
      out += " answered=" + (m.hasBlock ? ToHex(m.answered) : "-");
    }
    // Hex keeps blanks and line breaks in the note from splitting the line when it is read back.
    if (!m.note.empty()) out += " note=" + ToHex(m.note);
    out += "\n";
  }
  return out;
}

// Reads line by line and throws at the first line it cannot accept, so a caller gets the whole
// recording or none of it.
std::vector<RecordedMessage> ParseRecording(const std::string& text, const std::string& fileName) {
  std::vector<RecordedMessage> messages;
  int lineNo = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimRight(text.substr(start, end - start));
    start = end + 1;
    ++lineNo;
    // Always throws, so the code after a call to it can rely on the condition just checked. Blank
    // and comment lines count in the line number it reports.
    auto fail = [&](const std::string& what) {
      throw RecordingError(fileName + ":" + std::to_string(lineNo) + ": " + what);
    };
    if (line.empty() || line[0] == '#') continue;

    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
      // The minimum turns "not found" into the line's end. Of two blanks in a row the second gives
      // blank == at, and no empty word is added.
      const size_t blank = std::min(line.find(' ', at), line.size());
      if (blank > at) words.push_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    RecordedMessage m;
    const std::string& kind = words[0];
    if (kind == "init") m.kind = RecordedMessage::Kind::Init;
    else if (kind == "to-module") m.kind = RecordedMessage::Kind::ToModule;
    else if (kind == "to-host") m.kind = RecordedMessage::Kind::ToHost;
    else if (kind == "finalize") m.kind = RecordedMessage::Kind::Finalize;
    else if (kind == "clock") m.kind = RecordedMessage::Kind::Clock;
    else if (kind == "key") m.kind = RecordedMessage::Kind::Key;
    else fail("\"" + kind +
              "\" is no kind of line (init, to-module, to-host, finalize, clock, key)");
    int64_t number = 0;
    // The number must be one more than the messages read so far, so a line removed, doubled or
    // moved by hand is noticed here.
    if (words.size() < 2 || !TryStrToInt(words[1], number) || number != int64_t(messages.size()) + 1)
      fail("the message's number " + std::to_string(messages.size() + 1) + " is expected");
    m.index = size_t(number);

    std::map<std::string, std::string> values;
    for (size_t i = 2; i < words.size(); ++i) {
      const size_t eq = words[i].find('=');
      if (eq == std::string::npos) fail("\"" + words[i] + "\" is no name=value pair");
      // Only the first '=' separates name and value. A name given twice keeps its last value, and
      // a name that nothing below looks up is ignored.
      values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    const bool message = m.kind == RecordedMessage::Kind::ToModule ||
                         m.kind == RecordedMessage::Kind::ToHost;
    // The value is parsed in 64 bits and then held to the 32-bit range asked for: 0xFFFFFFFF
    // passes as unsigned but fails as signed. A missing name fails as well.
    auto number32 = [&](const char* name, bool isSigned) {
      int64_t value = 0;
      auto it = values.find(name);
      if (it == values.end() || !TryStrToInt(it->second, value) ||
          value < (isSigned ? INT32_MIN : 0) || value > (isSigned ? INT32_MAX : UINT32_MAX))
        fail(std::string(name) + "= with a 32-bit number is expected");
      return value;
    };
    if (values.count("depth")) {
      const int64_t depth = number32("depth", true);
      if (depth < 0) fail("depth= with a count of messages is expected");
      m.depth = int(depth);
    }
    if (m.kind == RecordedMessage::Kind::Key) {
      m.handle = tPTHandle(number32("window", false));
      m.code = uint32_t(number32("key", false));
      m.keyShift = int32_t(number32("shift", true));
    }
    if (m.kind == RecordedMessage::Kind::Clock) {
      // Seconds are kept in 64 bits, so they do not go through number32, which would refuse times
      // after January 2038.
      if (!values.count("seconds") || !TryStrToInt(values["seconds"], m.clockSeconds))
        fail("seconds= with the clock's seconds since 1970 is expected");
      messages.push_back(std::move(m));
      continue;
    }
    m.result = number32("result", true) != 0;
    m.errOut = int32_t(number32("err", true));
    if (message) {
      m.code = uint32_t(number32("code", false));
      m.handle = tPTHandle(number32("handle", false));
      // A missing sent= or answered= reads as an empty block, not as "no block", which only the
      // dash says.
      const std::string sent = values.count("sent") ? values["sent"] : "",
                        answered = values.count("answered") ? values["answered"] : "";
      m.hasBlock = sent != "-";
      if (m.hasBlock != (answered != "-") || (m.hasBlock && (!FromHex(sent, m.sent) ||
                                                             !FromHex(answered, m.answered))))
        fail("sent= and answered= with a block's bytes in hex, or both \"-\", are expected");
    }
    if (values.count("note") && !FromHex(values["note"], m.note)) fail("note= in hex is expected");
    // The module reads and writes a block as far as its size fields say: a block sent again
    // must hold every byte they claim.
    if (m.kind == RecordedMessage::Kind::ToModule && m.hasBlock) {
      std::string copy = m.sent;
      // The length is tested first, so that Received is not given a block of under four bytes. The
      // answer must be as long as the block sent, since both are the same block before and after
      // the call.
      if (copy.size() < 4 || m.answered.size() != copy.size() ||
          BlockView::Received(MessageDirection::ToModule, m.code, copy.data()).Extent() > copy.size())
        fail("the block's size fields claim more than its " + std::to_string(copy.size()) +
             " bytes");
    }
    messages.push_back(std::move(m));
  }
  return messages;
}

void WriteRecording(const Trace& trace, const std::string& path) {
  // Binary mode keeps line ends as written on every platform; a file already there is replaced.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << RecordingText(RecordedMessages(trace));
  // A failed open shows up here too: the stream stays in its failed state through the write and
  // the flush.
  if (!out.flush()) throw RecordingError(path + ": cannot be written");
}

std::vector<RecordedMessage> ReadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecordingError(path + ": cannot be read");
  // The path serves as the file name in parse errors. An empty file gives an empty recording, not
  // an error.
  return ParseRecording(std::string(std::istreambuf_iterator<char>(in), {}), path);
}
