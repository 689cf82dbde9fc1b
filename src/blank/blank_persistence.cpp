// The blank's stored form: its base fields and history as name=value text, and the
// data that the host keeps for it.
#include "blank/blank_history.h"
#include "blank/date_stamp.h"
#include "blank/rmt_blank.h"
#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "boundary/result_codes.h"
#include "support/clock.h"
#include "support/name_value_text.h"
#include "support/text.h"

namespace {
int32_t IntValue(const NameValueText& text, const char* name, int32_t def) {
  const std::string* value = text.Find(name);
  return value ? StrToIntDef32(*value, def) : def;
}

TDateTime StampValue(const NameValueText& text, const char* name, TDateTime def) {
  const std::string* value = text.Find(name);
  return value ? StampToDate(*value, def) : def;
}
}  // namespace

void tRMTBlank::SaveToText(std::string& text) {
  NameValueText values;
  values.SetValue("0", std::to_string(GetAttributes()));
  values.SetValue("1", std::to_string(GetOrderNo()));
  values.SetValue("2", DateToStamp(GetOrderTime()));
  values.SetValue("3", DateToStamp(GetProcTime()));
  values.SetValue("50", DateToStamp(GetExecTime()));
  values.SetValue("99.-1", std::to_string(GetStatus()));
  values.SetValue("99.-10", std::to_string(GetFirstOper()));
  values.SetValue("99.-11", std::to_string(GetLastOper()));
  values.SetValue("99.-12", DateToStamp(GetCloseTime()));
  values.SetValue("14", std::to_string(GetOrderedDuration()));
  HistoryToText(values, FHistory.get());
  text = values.Text();
}

void tRMTBlank::LoadFromText(const std::string& text) {
  const NameValueText values(text);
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
  constexpr uint32_t kDataRoom = 8192;
  std::vector<uint8_t> block(13 + kDataRoom + 1, 0);  // 8206 bytes
  SetBlockSize(block.data(), uint32_t(block.size()));
  BlockPut<int32_t>(block.data(), 9, 2);
  if (!Send(HCM_BLANK_GET_DATA, block.data())) return false;
  // The host's count is clamped to the area it was given.
  const int32_t answered = BlockGet<int32_t>(block.data(), 9);
  const int32_t size = answered < 0 ? 0 : std::min<int32_t>(answered, kDataRoom);
  return LoadFromData(block.data() + 13, size, nullptr);
}
