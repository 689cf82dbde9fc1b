// The panel's placeholder scanner, the value of every placeholder name, and rendering and
// rebuilding the panel through the one scanner.
#include "service/account_panel.h"

#include <functional>
#include <initializer_list>

#include "support/format.h"
#include "support/text.h"

namespace {

// A last service this many days old or older is no longer shown.
constexpr double kLastServiceShownDays = 3650;
// Shown for a last service that is unknown or too old.
constexpr const char* kNoLastService = "---";

using tPlaceholderValue =
    std::function<std::string(const std::string& name, const std::string& format)>;

bool isLatinLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameChar(char c) { return isLatinLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Copies text, replacing each placeholder ("%", a Latin letter, then letters, digits and
// "_", optionally followed by "[format]") by valueOf(upper-cased name, format). A format
// without its "]" runs to the end of the text; a "%" that starts no placeholder is dropped.
std::string scanPlaceholders(std::string_view text, const tPlaceholderValue& valueOf) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t percent = text.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, percent - pos));
    pos = percent + 1;
    if (pos >= text.size() || !isLatinLetter(text[pos])) continue;

    const size_t nameStart = pos;
    while (pos < text.size() && isNameChar(text[pos])) ++pos;
    const std::string name = UpperCase(text.substr(nameStart, pos - nameStart));
    std::string format;
    if (pos < text.size() && text[pos] == '[') {
      const size_t close = text.find(']', pos + 1);
      const size_t formatEnd = close == std::string_view::npos ? text.size() : close;
      format = text.substr(pos + 1, formatEnd - pos - 1);
      pos = close == std::string_view::npos ? text.size() : close + 1;
    }
    out += valueOf(name, format);
  }
}

// Money of the tariff records, ten-thousandths, in currency units. FormatFloat reads a value
// to 15 significant digits, so every balance below 10^11 units shows exactly as stored.
double currencyUnits(int64_t tenThousandths) { return double(tenThousandths) / 10000.0; }

// The account record, which is there to read only while the access level is not 0.
const tTarAccountRequest* recordOf(const tAccountPanelData& data) {
  return data.accessLevel != 0 ? data.account : nullptr;
}

std::string accountStatus(std::string_view format, const tAccountPanelData& data) {
  switch (data.accessLevel) {
    case 2:
      return Format(format, {"АКТИВЕН"});
    case 1:
      return Format(format, {"ПРОСМОТР"});
    default:
      return {};
  }
}

std::string accountType(std::string_view format, const tAccountPanelData& data) {
  const tTarAccountRequest* record = recordOf(data);
  if (!record) return {};
  const int32_t type = record->accountType;
  switch (type) {
    case 0:
      return Format(format, {"ДЕБЕТ"});
    case 1:
      return Format(format, {"КРЕДИТ"});
    case 2:
      return Format(format, {"БЕЗЛИМИТ"});
    default:
      return Format("\?\?\?(%2d)", {type});
  }
}

std::string accountSumm(std::string_view format, const tAccountPanelData& data) {
  const tTarAccountRequest* record = recordOf(data);
  return record ? FormatFloat(format, currencyUnits(record->balance)) : std::string();
}

std::string accountCurrency(std::string_view format, const tAccountPanelData& data) {
  return Format(format,
                {AccountCurrencyName(data.currencies, data.accountCurrId, data.accountCurrName),
                 data.accountCurrId});
}

// The record of a last service that is known and recent enough to show; null otherwise. A
// time that is not a number counts as too old.
const tTarAccountRequest* shownLastService(const tAccountPanelData& data, std::string& value) {
  const tTarAccountRequest* record = recordOf(data);
  if (!record) return nullptr;
  const double time = record->lastServiceTime;
  if (record->lastServiceKnown == 0 || !(data.now - time < kLastServiceShownDays)) {
    value = kNoLastService;
    return nullptr;
  }
  return record;
}

std::string lastServiceTime(std::string_view format, const tAccountPanelData& data) {
  std::string value;
  if (const tTarAccountRequest* record = shownLastService(data, value))
    value = FormatDateTime(format, record->lastServiceTime);
  return value;
}

std::string lastServiceType(std::string_view format, const tAccountPanelData& data) {
  std::string value;
  if (const tTarAccountRequest* record = shownLastService(data, value)) {
    const int32_t kind = record->lastServiceKind;
    if (kind == 11) value = Format(format, {"автоматика", "автоматике", kind});
    if (kind == 12) value = Format(format, {"заказа", "заказу", kind});
  }
  return value;
}

std::string lastServicePay(std::string_view format, const tAccountPanelData& data) {
  std::string value;
  if (const tTarAccountRequest* record = shownLastService(data, value))
    value = FormatFloat(format, currencyUnits(record->lastPaymentAmount));
  return value;
}

std::string lastServiceCurr(std::string_view format, const tAccountPanelData& data) {
  std::string value;
  if (const tTarAccountRequest* record = shownLastService(data, value)) {
    const int32_t id = record->lastPaymentCurrencyId;
    value = Format(format, {LowerCase(NameOfId(data.currencies, id)), id});
  }
  return value;
}

struct tAccountField {
  std::string_view name;
  std::string_view defaultFormat;
  std::string (*value)(std::string_view format, const tAccountPanelData& data);
};

constexpr tAccountField kAccountFields[] = {
    {"ACCOUNT_STATUS", "%s", accountStatus},
    {"ACCOUNT_TYPE", "%s", accountType},
    {"ACCOUNT_SUMM", "0.00", accountSumm},
    {"ACCOUNT_CURRENCY", "%s", accountCurrency},
    {"LASTSERV_TIME", "DD.MM.YYYY в HH:NN", lastServiceTime},
    {"LASTSERV_TYPE", "%1:s", lastServiceType},
    {"LASTSERV_PAY", "0.00", lastServicePay},
    {"LASTSERV_CURR", "%s", lastServiceCurr},
};

}  // namespace

std::string NameOfId(const StringList* list, int64_t id) {
  if (!list) return {};
  for (size_t i = 0; i < list->Count(); ++i)
    if (list->Data(i) == id) return list->Get(i);
  return {};
}

std::string AccountCurrencyName(const StringList* currencies, int32_t id,
                                std::string_view storedName) {
  if (!currencies || currencies->Empty()) return std::string(storedName);
  return LowerCase(NameOfId(currencies, id));
}

std::string GetAccountField(std::string_view name, std::string_view format,
                            const tAccountPanelData& data) {
  const std::string upperName = UpperCase(name);
  for (const tAccountField& field : kAccountFields)
    if (field.name == upperName)
      return field.value(format.empty() ? field.defaultFormat : format, data);
  return {};
}

std::string RenderAccountPanel(std::string_view infoTemplate, const tAccountPanelData& data,
                               StringList& fieldValues) {
  fieldValues.Clear();
  return scanPlaceholders(infoTemplate, [&](const std::string& name, const std::string& format) {
    std::string value;
    try {
      value = GetAccountField(name, format, data);
    } catch (...) {
      return std::string();
    }
    // Stored with the blank as one line of its name=value text.
    if (!value.empty()) fieldValues.SetValue(name, OneLine(value));
    return value;
  });
}

std::string RebuildAccountPanel(std::string_view infoTemplate, const StringList& fieldValues) {
  return scanPlaceholders(infoTemplate, [&](const std::string& name, const std::string&) {
    return fieldValues.Value(name);
  });
}

// The "C" of "Cчет" is the Latin letter: the built-in text is kept byte for byte.
std::string GetDefaultInfoTemplate() {
  return "<body scroll=\"no\" color=\"#000\" bgcolor=\"#FFFFC0\" topmargin=\"3\" "
         "leftmargin=\"5\" rightmargin=\"0\" bottommargin=\"0\"><b>%Account_Status</b> "
         "Cчет:<b>%Account_Type</b> На счете:<b><i>%Account_Summ</i></b>(%Account_Currency)"
         "</body>";
}
