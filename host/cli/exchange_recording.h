// ExchangeRecording: an exchange between the host and a module kept as a plain line file,
// one message a line in the order the messages began, and its replay against the module
// loaded afresh. A line: the kind (init, to-module, to-host, finalize), the message's number,
// code=0x.. handle=0x.. result=0|1 err=N sent=HEX answered=HEX (a block's bytes before and
// after the receiver handled it, "-" for none), note=HEX (the init's payment type); or
// "clock N seconds=S" where the host's clock, which the module reads, was set to S; or
// "key N window=0x.. key=0x.. shift=N result=0|1 err=N", a key the operator pressed in the
// module's window. depth=N, on a line of a message sent while others ran, counts those: the
// host sends messages while it answers a call-out, as when it executes an order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/pt_host.h"
#include "messages/message_catalogue.h"
#include "protocol/pt_api.h"

class Trace;

class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RecordedMessage {
  enum class Kind { Init, ToModule, ToHost, Finalize, Clock, Key };
  Kind kind = Kind::ToModule;
  size_t index = 0;  // from 1
  int depth = 0;     // the messages still running when it began
  uint32_t code = 0;      // Key: the key's code
  tPTHandle handle = 0;   // Key: the window
  int32_t keyShift = 0;   // Key: the shift state
  bool result = false;
  int32_t errOut = 0;
  bool hasBlock = false;
  std::string sent, answered;  // block bytes
  std::string note;
  int64_t clockSeconds = 0;  // Clock: seconds since 1970
};

std::vector<RecordedMessage> RecordedMessages(const Trace& trace);
std::string RecordingText(const std::vector<RecordedMessage>& messages);
// RecordingError naming the file and line of a line it cannot read.
std::vector<RecordedMessage> ParseRecording(const std::string& text, const std::string& fileName);

// The trace as a recording file; RecordingError when the file cannot be written.
void WriteRecording(const Trace& trace, const std::string& path);
std::vector<RecordedMessage> ReadRecording(const std::string& path);

// A way the replay went otherwise than the recording.
struct ReplayDifference {
  size_t index = 0;   // the recorded message's number
  std::string message;  // its name
  std::string field;    // result, errOut, code, a block field's name, "bytes", "missing", ...
  std::string recorded, replayed;
};

// Loads the module afresh (PtModuleError when it cannot), sends it the recorded messages to
// the module in their order, presses the recorded keys in its windows with keyboard (the
// window the module shows now for the one it showed then), answers its call-outs from the
// recording, sending the messages the host sent while it answered one, and lists every
// difference in what the module answered or asked. The call-outs of a message are matched
// in their order: one of another code stands for the recorded one and is declined, one
// more than recorded is declined, and recorded ones that did not come are listed when the
// host's next message is due. A window's handle differs from run to run: it differs only
// when one of the two is none.
std::vector<ReplayDifference> Replay(const std::string& modulePath,
                                     const std::vector<RecordedMessage>& recording,
                                     const PtHost::Keyboard& keyboard);
