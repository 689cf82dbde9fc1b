// The blank's stored form: its base fields and history as name=value text, and the
// data that the host keeps for it.
#include "blank/blank_history.h"
#include "blank/date_stamp.h"
#include "blank/rmt_blank.h"
#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/result_codes.h"
#include "support/clock.h"
#include "support/name_value_text.h"
#include "support/text.h"

namespace {
int32_t IntValue(const NameValueReader& text, const char* name, int32_t def) {
  const std::string_view* value = text.Find(name);
  return value ? StrToIntDef32(*value, def) : def;
}

TDateTime StampValue(const NameValueReader& text, const char* name, TDateTime def) {
  const std::string_view* value = text.Find(name);
  return value ? StampToDate(*value, def) : def;
}
}  // namespace

// Each name is written once, in this order, straight into the text: no look-ups, and one
// pass over the history.
void tRMTBlank::SaveToText(std::string& text) {
  std::string out;
  size_t historyBytes = 0;
  if (FHistory)
    for (const std::string& line : FHistory->Lines()) historyBytes += line.size() + 16;
  out.reserve(256 + historyBytes);
  NameValueWriter values(out);
  values.Add("0", GetAttributes());
  values.Add("1", GetOrderNo());
  values.Add("2", DateToStamp(GetOrderTime()));
  values.Add("3", DateToStamp(GetProcTime()));
  values.Add("50", DateToStamp(GetExecTime()));
  values.Add("99.-1", GetStatus());
  values.Add("99.-10", GetFirstOper());
  values.Add("99.-11", GetLastOper());
  values.Add("99.-12", DateToStamp(GetCloseTime()));
  values.Add("14", GetOrderedDuration());
  HistoryToText(values, FHistory.get());
  text = std::move(out);
}

void tRMTBlank::LoadFromText(const std::string& text) { LoadFromValues(NameValueReader(text)); }

void tRMTBlank::LoadFromValues(const NameValueReader& values) {
  const TDateTime now = Now();
  FAttributes = IntValue(values, "0", 0);
  FOrderNo = IntValue(values, "1", -1);
  FOrderTime = StampValue(values, "2", now);
  FProcTime = StampValue(values, "3", now);
  // "50" wins whenever it is present, even unreadable; "ExecTime" is the older name.
  FExecTime = values.Find("50") ? StampValue(values, "50", 0) : StampValue(values, "ExecTime", 0);
  FStatus = IntValue(values, "99.-1", bsInService);
  FFirstOper = IntValue(values, "99.-10", -1);
  FLastOper = IntValue(values, "99.-11", -1);
  FCloseTime = StampValue(values, "99.-12", 0);
  FOrderedDuration = IntValue(values, "14", -1);
  HistoryFromText(values, FHistory.get());
}

bool tRMTBlank::SaveToData(uint8_t*, int32_t& size, int32_t* code) {
  size = 0;
  SetResultCode(code, PTE_OK);
  return true;
}

bool tRMTBlank::LoadFromData(const uint8_t*, int32_t, int32_t* code) {
  SetResultCode(code, PTE_OK);
  return true;
}

bool tRMTBlank::LoadFromHost() {
  using B = tPTBlankDataBlock;
  constexpr int32_t kDataRoom = sizeof B::data;
  std::vector<uint8_t> block(sizeof(B), 0);
  SetBlockSize(block.data(), uint32_t(block.size()));
  BlockPut<int32_t>(block.data(), offsetof(B, dataSize), 2);
  if (!Send(HCM_BLANK_GET_DATA, block.data())) return false;
  // The host's count is clamped to the area it was given.
  const int32_t answered = BlockGet<int32_t>(block.data(), offsetof(B, dataSize));
  const int32_t size = answered < 0 ? 0 : std::min<int32_t>(answered, kDataRoom);
  return LoadFromData(block.data() + offsetof(B, data), size, nullptr);
}
