// Blank messages: one row per code, with its minimum block size and the operation that
// reads its fields and writes the answer back.
#include "blank/blank_messages.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "blank/blank_window.h"
#include "blank/rmt_blank.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_dial_address_list.h"
#include "proxies/send_to_host.h"

namespace {
// Most messages carry one value: an answer, a call handle, a number or a party letter.
constexpr uint32_t kOneValue = sizeof(tPTOneValueBlock);
constexpr size_t kValue = offsetof(tPTOneValueBlock, value);
constexpr size_t kLetter = offsetof(tPTOneValueBlock, byte);

// Runs a row's operation; returns the result, may replace rc. A plain function: every
// message calls one, and the rows capture nothing.
using RunRow = bool (*)(tRMTBlank&, void* block, int32_t* rc);

// The dispatcher checks the block against minimum before it calls run, so an operation may use the
// fixed fields without checking again. A row with minimum 0 receives the block pointer unchecked,
// and anything that reads it must check it first.
struct Row {
  uint32_t minimum;  // 0: the message needs no block
  RunRow run;
};

// The answer travels in the block as a 32-bit 1 or 0. The row's own result says only whether the
// message was carried out, so a "no" still returns true.
void PutAnswer(void* block, bool answer) { BlockPut<int32_t>(block, kValue, answer ? 1 : 0); }
// The host names a call by its 32-bit handle, which is turned into a proxy afresh for each
// message.
tRMTCall* CallAt(void* block, size_t offset) {
  return CallProxy(BlockGet<uint32_t>(block, offset));
}
char LetterAt(void* block, size_t offset) { return char(BlockGet<uint8_t>(block, offset)); }

// The operation is a template argument rather than a captured value. That lets the lambda convert
// to the plain function pointer that RunRow requires; a capture would break the conversion.
template <void (tRMTBlank::*operation)()>
Row NoBlock() {
  return {0, [](tRMTBlank& b, void*, int32_t*) {
            (b.*operation)();
            return true;
          }};
}
template <bool (tRMTBlank::*operation)()>
Row Answer() {
  return {kOneValue, [](tRMTBlank& b, void* block, int32_t*) {
            PutAnswer(block, (b.*operation)());
            return true;
          }};
}
template <int32_t (tRMTBlank::*operation)()>
Row Value() {
  return {kOneValue, [](tRMTBlank& b, void* block, int32_t*) {
            BlockPut<int32_t>(block, kValue, (b.*operation)());
            return true;
          }};
}
template <void (tRMTBlank::*operation)(tRMTCall*)>
Row WithCall() {
  return {kOneValue, [](tRMTBlank& b, void* block, int32_t*) {
            (b.*operation)(CallAt(block, kValue));
            return true;
          }};
}
// One field serves both ways: it brings the call's handle in and takes the answer out. The handle
// is read and the operation finished before PutAnswer overwrites it.
template <bool (tRMTBlank::*operation)(tRMTCall*)>
Row AnswerWithCall() {
  return {kOneValue, [](tRMTBlank& b, void* block, int32_t*) {
            PutAnswer(block, (b.*operation)(CallAt(block, kValue)));
            return true;
          }};
}
template <bool (tRMTBlank::*operation)(char)>
Row AnswerForLetter() {
  return {kOneValue, [](tRMTBlank& b, void* block, int32_t*) {
            PutAnswer(block, (b.*operation)(LetterAt(block, kLetter)));
            return true;
          }};
}
// Asks the check first; the operation runs only when the check allows it.
template <bool (tRMTBlank::*check)(), bool (*operation)(tRMTBlank&)>
Row Checked() {
  // The host gets 0 both when the check refuses and when the operation itself fails; the answer
  // alone does not tell the two apart.
  return {kOneValue, [](tRMTBlank& b, void* block, int32_t*) {
            PutAnswer(block, (b.*check)() && operation(b));
            return true;
          }};
}
// The host's archive and annulment never keep party A's call.
bool ArchiveOrder(tRMTBlank& b) { return b.Archive(false); }
bool AnnulOrder(tRMTBlank& b) { return b.Annul(false); }
// Postpone needs no fixed argument, but it is wrapped all the same because Checked takes a free
// function, not a member.
bool PostponeOrder(tRMTBlank& b) { return b.Postpone(); }

// The table is built on first use and never changed afterwards. RowOf keeps pointers to its rows,
// so it must stay constant and live as long as the program.
const std::unordered_map<uint32_t, Row>& RowList() {
  static const std::unordered_map<uint32_t, Row> rows = {
      {PTM_BLANK_UPDATE_VIEW, NoBlock<&tRMTBlank::UpdateView>()},
      {PTM_BLANK_REFRESH, NoBlock<&tRMTBlank::Refresh>()},
      {PTM_BLANK_TIMER, NoBlock<&tRMTBlank::OnTimer>()},
      {PTM_BLANK_TALK_STARTED, NoBlock<&tRMTBlank::TalkStarted>()},
      {PTM_BLANK_TALK_STOPPED, NoBlock<&tRMTBlank::TalkStopped>()},
      {PTM_BLANK_EVENT_25, NoBlock<&tRMTBlank::OnHostEvent25>()},
      {PTM_BLANK_HIDE, NoBlock<&tRMTBlank::Hide>()},
      {PTM_BLANK_EVENT_2C, NoBlock<&tRMTBlank::OnHostEvent2C>()},
      {PTM_BLANK_SAVE_DATA,
       {sizeof(tPTLengthAndBytesBlock),
        [](tRMTBlank& b, void* block, int32_t* rc) {
          constexpr size_t kSize = offsetof(tPTLengthAndBytesBlock, length);
          constexpr size_t kData = offsetof(tPTLengthAndBytesBlock, bytes);
          // The area is what the host offers, never more than its block holds.
          const int64_t inBlock = int64_t(BlockSizeOf(block)) - int64_t(kData);
          // With room for 100 bytes, an offered length of 500 becomes 100 and one of -1 becomes 0.
          // The row's minimum size has to cover the start of the data, since clamp needs an upper
          // bound that is not below zero.
          int32_t size = int32_t(std::clamp<int64_t>(BlockGet<int32_t>(block, kSize), 0, inBlock));
          const bool ok = b.SaveToData(static_cast<uint8_t*>(block) + kData, size, rc);
          // The length is written back even when the save returns false, so the host sees whatever
          // size SaveToData left, together with its rc.
          BlockPut<int32_t>(block, kSize, size);
          return ok;
        }}},
      {PTM_BLANK_GET_PROPERTY,
       {0, [](tRMTBlank& b, void* block, int32_t* rc) { return b.GetProperty(block, rc); }}},
      {PTM_BLANK_SET_PROPERTY,
       {0, [](tRMTBlank& b, void* block, int32_t* rc) { return b.SetProperty(block, rc); }}},
      {PTM_BLANK_GET_HOST_FLAG, Answer<&tRMTBlank::GetHostFlag>()},
      {PTM_BLANK_CAN_CHANGE_CALL, AnswerForLetter<&tRMTBlank::CanChangeCall>()},
      {PTM_BLANK_HAS_CALL, AnswerForLetter<&tRMTBlank::HasCall>()},
      {PTM_BLANK_PARSE_NUMBER,
       {sizeof(tPTParseNumberBlock),
        [](tRMTBlank& b, void* block, int32_t*) {
          using B = tPTParseNumberBlock;
          std::string part1, part2, part3;
          // The number is read out before either part is written to the block. Each limit is one
          // less than the field's size, which keeps one byte of the field back from the
          // characters.
          b.ParseNumber(ReadShortText(block, offsetof(B, number), sizeof B::number - 1), part1,
                        part2, part3);
          // ParseNumber yields three parts, but the answer carries only the first two; part3 is
          // dropped here.
          WriteShortText(block, offsetof(B, part2), part2, sizeof B::part2 - 1);
          WriteShortText(block, offsetof(B, part1), part1, sizeof B::part1 - 1);
          return true;
        }}},
      {PTM_BLANK_EVENT_17,
       {kOneValue,
        [](tRMTBlank& b, void* block, int32_t*) {
          b.OnHostEvent17(BlockGet<int32_t>(block, kValue));
          return true;
        }}},
      {PTM_BLANK_CALL_ATTACHED, WithCall<&tRMTBlank::RecordCallAttached>()},
      {PTM_BLANK_CALL_DETACHED, WithCall<&tRMTBlank::RecordCallDetached>()},
      {PTM_BLANK_CALL_CHANGED,
       {sizeof(tPTTwoValuesBlock),
        [](tRMTBlank& b, void* block, int32_t*) {
          b.CallChanged(CallAt(block, offsetof(tPTTwoValuesBlock, first)),
                        BlockGet<int32_t>(block, offsetof(tPTTwoValuesBlock, second)));
          return true;
        }}},
      {PTM_BLANK_CALL_TAR_CHANGED, WithCall<&tRMTBlank::CallTarChanged>()},
      {PTM_BLANK_CALL_RELEASED, WithCall<&tRMTBlank::CallReleased>()},
      {PTM_BLANK_CALL_STATE_CHANGED, WithCall<&tRMTBlank::CallStateChanged>()},
      {PTM_BLANK_CALL_ANSWERED, AnswerWithCall<&tRMTBlank::CallAnswered>()},
      {PTM_BLANK_GET_DIAL_ADDRESSES,
       {sizeof(tPTDialAddressesBlock),
        [](tRMTBlank& b, void* block, int32_t*) {
          using B = tPTDialAddressesBlock;
          // The copy below takes the size from the block's field, so an image of another size
          // would be read past its end or cut short. A mismatch stops the build instead.
          static_assert(sizeof B::list == tRMTDialAddressList::kImageSize);
          // Clearing the first four bytes beforehand means that, when the blank has no list for
          // this letter, the host finds zero there and not what the block held before. The message
          // counts as handled either way.
          BlockPut<int32_t>(block, offsetof(B, list), 0);
          // The operation answers the list: a payment type may build it on demand.
          if (tRMTDialAddressList* list =
                  b.GetDialAddressList(LetterAt(block, offsetof(B, letter))))
            std::memcpy(static_cast<uint8_t*>(block) + offsetof(B, list), list->Image(),
                        sizeof B::list);
          return true;
        }}},
      {PTM_BLANK_EVENT_20, Answer<&tRMTBlank::OnHostEvent20>()},
      {PTM_BLANK_CHECK_TALK_LIMIT, Answer<&tRMTBlank::CheckTalkLimit>()},
      {PTM_BLANK_EVENT_24, Answer<&tRMTBlank::OnHostEvent24>()},
      {PTM_BLANK_EVENT_26,
       {kOneValue,
        [](tRMTBlank& b, void* block, int32_t*) {
          b.OnHostEvent26(BlockGet<uint8_t>(block, offsetof(tPTOneValueBlock, byte)));
          return true;
        }}},
      {PTM_BLANK_EVENT_27,
       {sizeof(tPTValueAndFlagBlock),
        [](tRMTBlank& b, void* block, int32_t*) {
          b.OnHostEvent27(BlockGet<int32_t>(block, offsetof(tPTValueAndFlagBlock, value)),
                          BlockGet<uint8_t>(block, offsetof(tPTValueAndFlagBlock, flag)));
          return true;
        }}},
      {PTM_BLANK_SHOW,
       {kOneValue,
        [](tRMTBlank& b, void* block, int32_t*) {
          // The value field is the argument of Show on the way in and the window handle on the way
          // out, with 0 standing for no window.
          b.Show(BlockGet<int32_t>(block, kValue));
          // Binding asks the host questions; a blank it destroyed meanwhile has no window.
          const bool shown = !b.IsDestroyed() && b.Form();
          BlockPut<uint32_t>(block, kValue, shown ? b.Form()->WindowHandle() : 0);
          return true;
        }}},
      {PTM_BLANK_GET_HEADER_TEXT,
       {sizeof(tPTHeaderTextBlock),
        [](tRMTBlank& b, void* block, int32_t*) {
          using B = tPTHeaderTextBlock;
          std::string text;
          b.GetHeaderText(BlockGet<int32_t>(block, offsetof(B, index)), text);
          WriteShortText(block, offsetof(B, text), text, sizeof B::text - 1);
          return true;
        }}},
      {PTM_BLANK_GET_CALL_TEXT,
       {sizeof(tPTCallTextOfPartyBlock),
        [](tRMTBlank& b, void* block, int32_t*) {
          using B = tPTCallTextOfPartyBlock;
          std::string text;
          b.GetCallText(LetterAt(block, offsetof(B, letter)),
                        BlockGet<int32_t>(block, offsetof(B, kind)), text);
          WriteShortText(block, offsetof(B, text), text, sizeof B::text - 1);
          return true;
        }}},
      {PTM_BLANK_EVENT_2D, WithCall<&tRMTBlank::OnHostEvent2D>()},
      {PTM_BLANK_GET_EXTRA_VALUE, Value<&tRMTBlank::GetExtraValue>()},
      {PTM_BLANK_CAN_ARCHIVE, Answer<&tRMTBlank::CanArchive>()},
      {PTM_BLANK_CAN_ANNUL, Answer<&tRMTBlank::CanAnnul>()},
      {PTM_BLANK_CAN_POSTPONE, Answer<&tRMTBlank::CanPostpone>()},
      {PTM_BLANK_ARCHIVE, Checked<&tRMTBlank::CanArchive, ArchiveOrder>()},
      {PTM_BLANK_ANNUL, Checked<&tRMTBlank::CanAnnul, AnnulOrder>()},
      {PTM_BLANK_POSTPONE, Checked<&tRMTBlank::CanPostpone, PostponeOrder>()},
      {PTM_BLANK_EVENT_40,
       {sizeof(tPTValueListBlock),
        [](tRMTBlank& b, void* block, int32_t* rc) {
          using B = tPTValueListBlock;
          constexpr size_t kValues = offsetof(B, values);
          // The row's minimum covers only the fixed layout, while the count comes from the host,
          // so the needed size is worked out here: three values need 12 bytes beyond kValues. The
          // sum is done in 64 bits, because four times a large 32-bit count would overflow.
          const int32_t count = BlockGet<int32_t>(block, offsetof(B, count));
          // The values are read only where the block holds them.
          if (count < 0 || int64_t(kValues) + 4 * int64_t(count) > int64_t(BlockSizeOf(block))) {
            *rc = PTE_BLOCK_TOO_SMALL;
            return false;
          }
          // The operation works on a copy of the values, not on the host's block. With a count of
          // 0 the copy is skipped and the pointer passed on may be null, so the count must be
          // looked at first.
          std::vector<int32_t> values(static_cast<size_t>(count));
          if (count > 0)
            std::memcpy(values.data(), static_cast<uint8_t*>(block) + kValues, 4 * size_t(count));
          b.OnHostEvent40(BlockGet<int32_t>(block, offsetof(B, value)), values.data(), count,
                          BlockGet<uint8_t>(block, offsetof(B, flag)));
          return true;
        }}},
      {PTM_BLANK_GET_EXTRA_VALUE2, Value<&tRMTBlank::GetExtraValue2>()},
      {PTM_BLANK_EVENT_42, AnswerWithCall<&tRMTBlank::OnHostEvent42>()},
  };
  return rows;
}

// The rows by code, 0x30000 onward: a message finds its row by index.
constexpr uint32_t kFirstCode = 0x30000, kRowCount = 0x43;
// Gives null both for a code outside the range and for a gap inside it, and the dispatcher treats
// the two alike. The last index is 0x42, so 0x30042 can have a row and 0x30043 cannot.
const Row* RowOf(uint32_t code) {
  static const std::vector<const Row*> byCode = [] {
    std::vector<const Row*> table(kRowCount, nullptr);
    // A row whose code lies outside the range makes at() throw rather than write past the table; a
    // code below the first wraps to a huge index and throws too. Adding a message beyond 0x30042
    // therefore means raising kRowCount as well.
    for (const auto& [rowCode, row] : RowList()) table.at(rowCode - kFirstCode) = &row;
    return table;
  }();
  // The lower bound is tested first because the subtraction is unsigned and would wrap for a
  // smaller code.
  if (code < kFirstCode || code - kFirstCode >= kRowCount) return nullptr;
  return byCode[code - kFirstCode];
}
}  // namespace

bool DispatchBlankMessage(tPTHandle handle, uint32_t code, void* block, int32_t* rc) {
  *rc = PTE_NO_OBJECT;
  if (handle == 0) {
    if (code == PTM_BLANK_HIDE && Registration.Form) Registration.Form->Hide();
    return false;
  }
  tRMTBlank* blank = ObjectManager ? ObjectManager->Find<tRMTBlank>(handle, okBlank) : nullptr;
  if (!blank) return false;
  *rc = PTE_NOT_HANDLED;
  const Row* row = RowOf(code);
  if (!row) return false;
  const tActingScope acting(blank);
  try {
    if (row->minimum > 0) {
      if (!CheckBlock(block, row->minimum, rc)) return false;
    } else {
      *rc = PTE_OK;
    }
    return row->run(*blank, block, rc);
  } catch (...) {
    *rc = PTE_ERROR;
    return false;
  }
}
