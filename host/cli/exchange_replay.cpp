// Replaying a recording: the module loaded afresh, the host's messages sent again, the
// module's call-outs answered as recorded, and every difference listed.
//
// The handles that the module issued for its blanks are addresses of its own process, so the
// replayed module issues others: each recorded one stands for the one issued in its place by
// the same create, in the message's handle and in every handle field of the blocks.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "messages/block_view.h"
#include "protocol/message_codes.h"
#include "support/text.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/result_codes.h"
#include "cli/host_clock.h"
#include "exchange_recording.h"
#include "exchange/pt_host.h"
#include "exchange/pt_module.h"

namespace {
using Kind = RecordedMessage::Kind;

std::string MessageNameOf(const RecordedMessage& m) {
  switch (m.kind) {
    case Kind::Init: return "PT_Initialize";
    case Kind::Finalize: return "PT_Finalize";
    case Kind::ToModule: return MessageName(MessageDirection::ToModule, m.code);
    case Kind::ToHost: return MessageName(MessageDirection::ToHost, m.code);
    case Kind::Clock: return HostClock::kTraceName;
    case Kind::Key: return PtHost::kKeyName;
  }
  return {};
}

// A field's value as the trace shows it, from either decoding.
std::string Shown(const BlockView& view, std::string_view field) {
  // Decode(true) is asked first, and Decode(false) only for a field that the first does not list.
  for (bool answered : {true, false})
    for (const DecodedField& decoded : view.Decode(answered))
      if (decoded.name == field) return decoded.value;
  return "(outside the block)";
}

// Two texts that differ, each shown from a little before the first character where they do
// (the decoded fields show only a text's beginning, which may be the same in both).
std::pair<std::string, std::string> WhereTextsDiffer(const std::string& was,
                                                     const std::string& is) {
  constexpr size_t kBefore = 16, kShown = 48;
  const size_t common = std::min(was.size(), is.size());
  size_t at = 0;
  while (at < common && was[at] == is[at]) ++at;
  const size_t from = at > kBefore ? at - kBefore : 0;
  auto piece = [from](const std::string& text) {
    std::string shown = text.substr(std::min(from, text.size()), kShown);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return std::string(from ? "..." : "") + "\"" + Cp1251ToUtf8(shown) + "\"" +
           (from + kShown < text.size() ? "..." : "") + " (" + std::to_string(text.size()) +
           " chars)";
  };
  const std::string where = "from character " + std::to_string(at + 1) + ": ";
  return {where + piece(was), where + piece(is)};
}

bool IsText(const FieldLayout& field) {
  return field.kind == FieldKind::ShortText || field.kind == FieldKind::ZText ||
         field.kind == FieldKind::AreaText;
}

std::string FieldBytes(const BlockView& view, std::string_view field) {
  // A field outside the block is treated as a value, not as an error: outside both blocks it
  // compares equal, outside one of them it counts as a difference.
  try {
    const std::span<uint8_t> bytes = view.Bytes(field);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } catch (const BlockError&) {
    return "\x01outside";  // no field's bytes look like this marker and its length
  }
}

class Replayer {
 public:
  Replayer(const std::string& modulePath, const std::vector<RecordedMessage>& recording,
           const PtHost::Keyboard& keyboard)
      : FModule(modulePath), FRecording(recording), FKeyboard(keyboard) {}

  std::vector<ReplayDifference> Run() {
    Replayer* previous = current;
    current = this;
    while (FNext < FRecording.size()) {
      const RecordedMessage& m = FRecording[FNext++];
      switch (m.kind) {
        case Kind::Init: {
          const PtModule::InitResult init = FModule.Initialize(0, &Replayer::CallOut);
          Compare(m, "result", m.result, init.result != 0);
          Compare(m, "errOut", m.errOut, init.errOut);
          Compare(m, "paymentType", m.note, PtHost::PaymentTypeNote(init.typeId, init.typeName));
          break;
        }
        case Kind::Finalize: {
          int32_t errOut = -1;
          const bool result = FModule.Finalize(&errOut) != 0;
          Compare(m, "result", m.result, result);
          Compare(m, "errOut", m.errOut, errOut);
          break;
        }
        case Kind::ToModule: Send(m); break;
        case Kind::Key: Press(m); break;
        case Kind::Clock: HostClock::Set(m.clockSeconds); break;
        case Kind::ToHost:
          // Call-outs are taken while their message runs: one left here never came.
          Differ(m, "call-out", "made", "not made");
          break;
      }
    }
    current = previous;
    HostClock::Release();
    return std::move(FDifferences);
  }

 private:
  void Send(const RecordedMessage& m) {
    const std::string sent = Translated(MessageDirection::ToModule, m.code, m.sent);
    std::vector<uint8_t> block(sent.begin(), sent.end());
    int32_t errOut = -1;
    const bool result = FModule.ProcessMessage(Translated(m.handle), m.code,
                                               m.hasBlock ? block.data() : nullptr, &errOut) != 0;
    Compare(m, "result", m.result, result);
    Compare(m, "errOut", m.errOut, errOut);
    if (!m.hasBlock) return;
    if (m.code == PTM_OBJECT_CREATE) NoteIssuedHandle(m, block);
    std::string answered(block.begin(), block.end());
    FollowWindow(m, answered);
    CompareBlocks(m, MessageDirection::ToModule,
                  Translated(MessageDirection::ToModule, m.code, m.answered), std::move(answered));
  }

  // The window the module answered now stands for the one it answered then: keys recorded
  // in that one are pressed in this one, and the two handles count as the same.
  void FollowWindow(const RecordedMessage& m, std::string& answered) {
    const MessageLayout* layout = FindMessage(MessageDirection::ToModule, m.code);
    if (!layout || !layout->Field("window")) return;
    std::string recordedCopy = m.answered;
    const BlockView was(layout, reinterpret_cast<uint8_t*>(recordedCopy.data()),
                        recordedCopy.size());
    BlockView is(layout, reinterpret_cast<uint8_t*>(answered.data()), answered.size());
    if (!was.Has("window") || !is.Has("window")) return;
    const uint32_t then = uint32_t(was.Int("window")), now = uint32_t(is.Int("window"));
    if (then == 0 || now == 0) return;
    FWindows[then] = now;
    is.SetInt("window", then);
  }

  void Press(const RecordedMessage& m) {
    const auto shown = FWindows.find(m.handle);
    const uint32_t window = shown == FWindows.end() ? m.handle : shown->second;
    const bool pressed = FKeyboard && FKeyboard(window, uint16_t(m.code), m.keyShift);
    Compare(m, "result", m.result, pressed);
  }

  // What the host did while it answered the call-out m: the messages it sent (and the keys
  // pressed) then, sent again now.
  void SendNested(const RecordedMessage& m) {
    while (FNext < FRecording.size() && FRecording[FNext].depth > m.depth) {
      const RecordedMessage& nested = FRecording[FNext];
      if (nested.kind != Kind::ToModule && nested.kind != Kind::Key) break;
      ++FNext;
      nested.kind == Kind::Key ? Press(nested) : Send(nested);
    }
  }

  // The blank handle that the replayed create answered in place of the recorded one.
  void NoteIssuedHandle(const RecordedMessage& m, const std::vector<uint8_t>& block) {
    constexpr size_t at = offsetof(tPTObjectCreateBlock, blankHandle);
    if (m.answered.size() < at + 4 || block.size() < at + 4) return;
    const auto recorded = BlockGet<uint32_t>(m.answered.data(), at);
    const auto replayed = BlockGet<uint32_t>(block.data(), at);
    if (recorded != 0 && replayed != 0) FIssued[recorded] = replayed;
  }

  tPTHandle Translated(tPTHandle recorded) const {
    const auto found = FIssued.find(recorded);
    return found == FIssued.end() ? recorded : found->second;
  }

  // The recorded block with each handle field that holds an issued handle translated.
  std::string Translated(MessageDirection direction, uint32_t code, std::string bytes) const {
    const MessageLayout* layout = FindMessage(direction, code);
    if (!layout || FIssued.empty()) return bytes;
    for (const FieldLayout& field : layout->fields) {
      if (field.kind != FieldKind::Handle || bytes.size() < size_t(field.offset) + 4) continue;
      const auto value = BlockGet<uint32_t>(bytes.data(), field.offset);
      BlockPut<uint32_t>(bytes.data(), field.offset, Translated(value));
    }
    return bytes;
  }

  static int32_t PT_API CallOut(int32_t, tPTHandle handle, uint32_t code, void* block,
                                int32_t* errOut) {
    return current ? current->Answer(handle, code, block, errOut) : 0;
  }

  int32_t Answer(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
    BlockView view = BlockView::Received(MessageDirection::ToHost, code, block);
    const std::string bytes =
        block ? std::string(reinterpret_cast<const char*>(view.Data()), view.Extent()) : "";
    if (FNext >= FRecording.size() || FRecording[FNext].kind != Kind::ToHost) {
      // A call-out more than the message had: declined.
      ReplayDifference difference;
      difference.index = FNext < FRecording.size() ? FRecording[FNext].index : FRecording.size();
      difference.message = MessageName(MessageDirection::ToHost, code);
      difference.field = "call-out";
      difference.recorded = "not made";
      difference.replayed = "made";
      FDifferences.push_back(difference);
      SetResultCode(errOut, PTE_NOT_HANDLED);
      return 0;
    }
    if (FRecording[FNext].code != code) {
      // Another call-out in its place: it stands for the recorded one, declined, as the
      // recorded answer belongs to another message.
      const RecordedMessage& m = FRecording[FNext++];
      Differ(m, "code", MessageName(MessageDirection::ToHost, m.code),
             MessageName(MessageDirection::ToHost, code));
      SetResultCode(errOut, PTE_NOT_HANDLED);
      return 0;
    }
    const RecordedMessage& m = FRecording[FNext++];
    Compare(m, "handle", Translated(m.handle), handle);
    if (m.hasBlock != (block != nullptr))
      Differ(m, "block", m.hasBlock ? "given" : "none", block ? "given" : "none");
    if (m.hasBlock && block) {
      CompareBlocks(m, MessageDirection::ToHost,
                    Translated(MessageDirection::ToHost, code, m.sent), bytes);
      // The recorded answer, as far as this block reaches.
      const std::string answered = Translated(MessageDirection::ToHost, code, m.answered);
      std::memcpy(view.Data(), answered.data(), std::min(answered.size(), view.Extent()));
    }
    SendNested(m);
    SetResultCode(errOut, m.errOut);
    return m.result ? 1 : 0;
  }

  void CompareBlocks(const RecordedMessage& m, MessageDirection direction,
                     const std::string& recorded, std::string replayed) {
    if (recorded == replayed) return;
    std::string recordedCopy = recorded;
    const MessageLayout* layout = FindMessage(direction, m.code);
    const BlockView was(layout, reinterpret_cast<uint8_t*>(recordedCopy.data()), recordedCopy.size());
    const BlockView is(layout, reinterpret_cast<uint8_t*>(replayed.data()), replayed.size());
    bool named = false;
    if (layout)
      for (const FieldLayout& field : layout->fields) {
        if (FieldBytes(was, field.name) == FieldBytes(is, field.name)) continue;
        named = true;
        if (IsText(field) && was.Has(field.name) && is.Has(field.name)) {
          const auto [then, now] = WhereTextsDiffer(was.Text(field.name), is.Text(field.name));
          if (then != now) {
            Differ(m, std::string(field.name), then, now);
            continue;
          }
        }
        Differ(m, std::string(field.name), Shown(was, field.name), Shown(is, field.name));
      }
    // Bytes that no field covers, or a block of another size.
    if (!named)
      Differ(m, "bytes", std::to_string(recorded.size()) + " bytes",
             std::to_string(replayed.size()) + " bytes, other content");
  }

  template <typename T>
  void Compare(const RecordedMessage& m, const std::string& field, const T& recorded,
               const T& replayed) {
    if (recorded == replayed) return;
    // std::to_string takes no std::string, so its branch must not be compiled for one. A bool is
    // shown as 0 or 1.
    if constexpr (std::is_same_v<T, std::string>)
      Differ(m, field, recorded, replayed);
    else
      Differ(m, field, std::to_string(recorded), std::to_string(replayed));
  }

  void Differ(const RecordedMessage& m, std::string field, std::string recorded,
              std::string replayed) {
    FDifferences.push_back(
        {m.index, MessageNameOf(m), std::move(field), std::move(recorded), std::move(replayed)});
  }

  static Replayer* current;
  PtModule FModule;
  const std::vector<RecordedMessage>& FRecording;
  const PtHost::Keyboard& FKeyboard;
  std::map<uint32_t, uint32_t> FWindows;  // the window then, the window now
  size_t FNext = 0;
  std::vector<ReplayDifference> FDifferences;
  std::unordered_map<tPTHandle, tPTHandle> FIssued;  // recorded blank handle -> replayed
};

Replayer* Replayer::current = nullptr;
}  // namespace

std::vector<ReplayDifference> Replay(const std::string& modulePath,
                                     const std::vector<RecordedMessage>& recording,
                                     const PtHost::Keyboard& keyboard) {
  return Replayer(modulePath, recording, keyboard).Run();
}
