// The service blank's texts: its template fields, their help text, and the talk
// information texts of its window.
#include <algorithm>

#include "boundary/field_value.h"
#include "service/service_blank.h"
#include "service/talk_texts.h"
#include "support/format.h"
#include "support/text.h"

namespace {
// Turns the blank's values into display text. EvaluateField answers the service's own template
// fields and hands other names to the base blank, while the free functions below format talk,
// limit, channel and order texts from plain arguments. Durations come in seconds and are split
// into minutes and seconds, with no hours.
const char* const kShortTalkInfo = "\"Разговор %4d:%2.2dс. \"DD\".\"MM\".\"YYYY HH\":\"NN";

// The result refers to one of the arguments, and the fallback may be a temporary made from a
// literal. It must be used or copied within the same expression, as EvaluateField does.
const std::string& Or(const std::string& format, const std::string& fallback) {
  return format.empty() ? fallback : format;
}
}  // namespace

std::string tServiceExMTFClass::GetFieldsHelp(int32_t) const {
  static const std::pair<const char*, const char*> kFields[] = {
      {"NORDER", "Номер заказа"},
      {"PAYMTYPE", "Тип бланка"},
      {"NOW", "Текущие дата и время"},
      {"ORDERTIME", "Время создания бланка"},
      {"CLOSETIME", "Время закрытия бланка"},
      {"STATUS", "Статус заказа"},
      {"CUROPER", "ID оператора, работающего с бланком"},
      {"FIRSTOPER", "ID оператора, создавшего бланк"},
      {"LASTOPER", "ID последнего оператора, работавшего с бланком"},
      {"HISTORY", "История исполнения заказа"},
      {"DESTPHONES", "Телефоны вызываемой стороны"},
      {"CNCTTOPHONES", "Телефоны вызывающей стороны"},
      {"INPUTZONE", "Название входной зоны"},
      {"SERVNOTES", "Отметки"},
      {"SHORTTALKINFO", "Краткая информация о состоявшемся разговоре"},
      {"ACCOUNTCURR", "Наименование валюты лицевого счета"},
  };
  std::string help;
  for (const auto& [field, description] : kFields) {
    if (!help.empty()) help += "\r\n";
    // The percent sign is part of an argument, so Format does not read it as a placeholder. Names
    // are padded to 15 characters to line up the descriptions; the longest, %SHORTTALKINFO, takes
    // 14.
    help += Format("%-15s%s", {std::string("%") + field, description});
  }
  return help;
}

void tServiceExMTF::EvaluateField(int32_t templateId, const std::string& name, std::string& text,
                                  tPTFieldValue* value, const std::string& format) {
  const std::string field = UpperCase(name);
  const std::string plain = Or(format, "%s");
  if (field == "DESTPHONES") {
    text = Format(plain, {FDestPhones});
  } else if (field == "INPUTZONE") {
    // The name comes first and the id second, so the default format shows the name alone and a
    // template's format can add the id.
    text = Format(plain, {GetInputZoneName(), GetInputZoneID()});
  } else if (field == "CNCTTOPHONES") {
    text = Format(plain, {FLocalPhones});
  } else if (field == "SERVNOTES") {
    text = Format(plain, {FServNotes});
  } else if (field == "ACCOUNTCURR") {
    text = Format(plain, {GetAccountCurrName(), GetAccountCurrID()});
  } else if (field == "SHORTTALKINFO") {
    const int32_t seconds = GetTalkSeconds();
    // The picture first fills in the date and keeps the quoted text, which is then the
    // text format of the minutes and seconds.
    text = seconds < 1 ? std::string()
                       : Format(FormatDateTime(Or(format, kShortTalkInfo), FTalkStart),
                                {seconds / 60, seconds % 60});
  } else {
    // The base gets the name as it was written and the value to fill, hence the return before the
    // value is stored below.
    tRMTBlank::EvaluateField(templateId, name, text, value, format);
    return;
  }
  PutFieldValue(value, fvText, text.data(), text.size());
}

std::string TalkLineText(int32_t talkSeconds) {
  if (talkSeconds < 1) return {};
  // 65 seconds give 1 and 05: the minutes are padded with blanks to four places, the seconds with
  // a zero to two.
  return Format("Разговор %4dм.%2.2dс.", {talkSeconds / 60, talkSeconds % 60});
}

std::string TalkDateText(TDateTime time, int32_t talkSeconds) {
  // The duration only decides whether a date is shown; without a talk of at least one second the
  // start time means nothing.
  if (talkSeconds < 1) return {};
  return FormatDateTime("DD\".\"MM\".\"YYYY HH\":\"NN", time);
}

std::string MaxDurationText(int32_t limit) {
  if (limit >= kShownNoLimit) return " Макс.длит.: неогр.";
  // A negative limit is shown as zero. 3661 seconds read 61:01.
  const int32_t shown = std::max(limit, 0);
  return Format(" Макс.длит.: %4d:%2.2dс.", {shown / 60, shown % 60});
}

std::string OrderedDurationText(int32_t seconds) {
  // A negative duration leaves blanks as wide as the digits would be, so the text keeps its
  // layout; zero is still shown as a number.
  if (seconds < 0) return Format("%4sм.%2sс.", {"", ""});
  return Format("%4dм.%2dс.", {seconds / 60, seconds % 60});
}

std::string ChannelText(int32_t channel, const std::string& ownNumber) {
  return Format("%4d {%s}", {channel, ownNumber});
}

std::string OrderDateText(TDateTime time) { return FormatDateTime("DD\".\"MM\".\"YYYY", time); }
std::string OrderTimeText(TDateTime time) { return FormatDateTime("HH\":\"NN", time); }
