// Template fields of the base blank: their values, default formats and typed values,
// the default template, the field help text and the class's template ids.
#include <cmath>

#include "blank/rmt_blank.h"
#include "blank/rmt_blank_class.h"
#include "support/clock.h"
#include "support/format.h"
#include "support/text.h"

namespace {
// Turns a template field's name and optional format into display text and, where the branch fills
// it, a typed value in the caller's record. EvaluateField picks the field and reads the blank
// through its getters, while the helpers here handle defaults and empty values. The class methods
// at the end supply the template ids and help text, and give access to the registered class.
const char* const kDateTimeFormat = "DD.MM.YYYY HH:NN";

// Returns a reference to one of its arguments. A literal fallback such as "%d" becomes a temporary
// string that dies with the full expression, so use the result inside the same call and never keep
// it in a local reference.
const std::string& Or(const std::string& format, const std::string& fallback) {
  return format.empty() ? fallback : format;
}

// A date-time field: formatted and typed when above 0, empty text otherwise.
void DateField(TDateTime value, const std::string& format, std::string& text,
               tPTFieldValue* record) {
  // Zero stands for no date, as LoadFromValues leaves the close time when it is not stored; the
  // record then gets an empty text instead of a date of 0.
  if (value > 0) {
    text = FormatDateTime(format.empty() ? kDateTimeFormat : format, value);
    PutFieldValue(record, fvDateTime, &value, sizeof value);
  } else {
    text.clear();
    PutFieldValue(record, fvText, nullptr, 0);
  }
}

// An operator id field: empty below 0.
void OperatorField(int32_t value, const std::string& format, std::string& text,
                   tPTFieldValue* record) {
  // Operator 0 is a real id and prints as "0"; -1, the value loaded when none is stored, gives
  // empty text.
  if (value < 0) {
    text.clear();
    PutFieldValue(record, fvText, nullptr, 0);
    return;
  }
  text = Format(Or(format, "%d"), {value});
  PutFieldValue(record, fvInt32, &value, sizeof value);
}

const char* StatusText(int32_t status) {
  switch (status) {
    case bsArchived:
      return "Архивирован";
    case bsAnnulled:
      return "Аннулирован";
    case bsPostponed:
      return "Отложен";
    case bsInService:
      return "На обслуживании";
    default:
      return "";
  }
}

// Writes a day heading whenever the day differs from the previous entry's, then the entry's time
// and text. Two entries on one day and a third on the next give two headings and three entry
// lines.
std::string HistoryListing(const tBlankHistory& history) {
  std::string out;
  double lastDay = 0;
  TDateTime t;
  std::string entry;
  for (int i = 0; i < history.Count(); ++i) {
    history.Get(i, t, entry);
    const double day = std::trunc(t);
    // The first entry needs its own test because lastDay starts at 0, which could equal that
    // entry's day and lose the heading.
    if (i == 0 || day != lastDay) {
      out += FormatDateTime("DD MMMM YYYY", t) + "\r\n";
      lastDay = day;
    }
    out += FormatDateTime("  HH:NN:SS ", t) + entry + "\r\n";
  }
  return out;
}
}  // namespace

void tRMTBlank::GetDefaultTemplate(std::string& text) {
  text =
      "  Заказ № {\\Norder   }  от {\\OrderTime,\"DD.MM.YYYY HH:NN\"}\r\n"
      "\r\n"
      "  История: \r\n" +
      std::string(10, ' ') + "{\\History" + std::string(38, ' ') + "}";
}

// Names match in any letter case, so the default template's Norder reaches the NORDER branch. An
// unknown name leaves the text empty and the record untouched.
void tRMTBlank::EvaluateField(int32_t, const std::string& name, std::string& text,
                              tPTFieldValue* record, const std::string& format) {
  const std::string field = UpperCase(name);
  text.clear();
  if (field == "NORDER") {
    const int32_t value = GetOrderNo();
    text = Format(Or(format, "%d"), {value});
    PutFieldValue(record, fvInt32, &value, sizeof value);
  } else if (field == "PAYMTYPE") {
    const std::string paymentType = FClass.GetPaymentTypeName();
    text = Format(Or(format, "%s"), {paymentType});
    PutFieldValue(record, fvText, paymentType.data(), paymentType.size());
  } else if (field == "NOW") {
    // The clock is read once so that the text and the typed value hold the same moment.
    const TDateTime now = Now();
    text = FormatDateTime(format.empty() ? kDateTimeFormat : format, now);
    PutFieldValue(record, fvDateTime, &now, sizeof now);
  } else if (field == "ORDERTIME") {
    DateField(GetOrderTime(), format, text, record);
  } else if (field == "PROCTIME") {
    DateField(GetProcTime(), format, text, record);
  } else if (field == "CLOSETIME") {
    DateField(GetCloseTime(), format, text, record);
  } else if (field == "ZAKDUR") {
    const int32_t seconds = GetOrderedDuration();
    if (seconds < 0) {
      PutFieldValue(record, fvText, nullptr, 0);
    } else {
      // The total comes first, so the default "%d" prints just that, while a custom format can
      // also use hours, minutes and seconds: 3725 passes 3725, 1, 2 and 5.
      text =
          Format(Or(format, "%d"), {seconds, seconds / 3600, (seconds % 3600) / 60, seconds % 60});
      PutFieldValue(record, fvInt32, &seconds, sizeof seconds);
    }
  } else if (field == "STATUS") {
    text = StatusText(GetStatus());
    PutFieldValue(record, fvText, text.data(), text.size());
  } else if (field == "CUROPER") {
    OperatorField(GetCurOper(), format, text, record);
  } else if (field == "FIRSTOPER") {
    OperatorField(GetFirstOper(), format, text, record);
  } else if (field == "LASTOPER") {
    OperatorField(GetLastOper(), format, text, record);
  } else if (field == "HISTORY") {
    text = HistoryListing(*FHistory);
  }
}

bool tRMTBlankClass::GetTemplateIds(int32_t* ids, int32_t& count) const {
  // On entry count is the room in ids, on return the number of ids there are, so the room must be
  // saved before it is overwritten. A null ids or no room returns false with count already 1,
  // which tells the caller how much to provide.
  const int32_t room = count;
  count = 1;
  if (!ids || room <= 0) return false;
  ids[0] = DefaultTemplateId();
  return true;
}

std::string tRMTBlankClass::GetFieldsHelp(int32_t) const {
  return "%NORDER      Номер заказа\r\n"
         "%PAYMTYPE    Тип бланка\r\n"
         "%NOW         Текущие дата и время\r\n"
         "%ORDERTIME   Время создания бланка\r\n"
         "%PROCTIME    Заказанное время разговора\r\n"
         "%CLOSETIME   Время закрытия бланка\r\n"
         "%STATUS      Статус заказа\r\n"
         "%CUROPER     ID оператора, работающего с бланком\r\n"
         "%FIRSTOPER   ID оператора, создавшего бланк\r\n"
         "%LASTOPER    ID последнего оператора, работавшего с бланком\r\n"
         "%HISTORY     История исполнения заказа";
}

// Gives null when no class is registered or the registered one does not derive from
// tRMTBlankClass, so check the result before use.
const tRMTBlankClass* RegisteredBlankClass() {
  return dynamic_cast<const tRMTBlankClass*>(Registration.BlankClass);
}
