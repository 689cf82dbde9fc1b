// The panel's placeholder scanner, the value of every placeholder name, and rendering and
// rebuilding the panel through the one scanner.
#include "service/account_panel.h"

#include <functional>
#include <initializer_list>
#include <vector>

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

// One "%" of a text: a placeholder ("%", a Latin letter, then letters, digits and "_",
// optionally followed by "[format]"), or a "%" that starts none and is dropped.
struct tPlaceholder {
  size_t start = 0;  // the "%"
  size_t end = 0;    // just past the name or its format
  std::string name;  // upper-cased; empty for a "%" that starts no placeholder
  std::string format;
};

// Every "%" of text in order. A format without its "]" runs to the end of the text.
std::vector<tPlaceholder> findPlaceholders(std::string_view text) {
  std::vector<tPlaceholder> found;
  size_t pos = 0;
  for (;;) {
    const size_t percent = text.find('%', pos);
    if (percent == std::string_view::npos) return found;
    tPlaceholder placeholder;
    placeholder.start = percent;
    pos = percent + 1;
    if (pos < text.size() && isLatinLetter(text[pos])) {
      const size_t nameStart = pos;
      while (pos < text.size() && isNameChar(text[pos])) ++pos;
      placeholder.name = UpperCase(text.substr(nameStart, pos - nameStart));
      if (pos < text.size() && text[pos] == '[') {
        const size_t close = text.find(']', pos + 1);
        const size_t formatEnd = close == std::string_view::npos ? text.size() : close;
        placeholder.format = text.substr(pos + 1, formatEnd - pos - 1);
        pos = close == std::string_view::npos ? text.size() : close + 1;
      }
    }
    placeholder.end = pos;
    found.push_back(std::move(placeholder));
  }
}

// Copies text, replacing each placeholder by valueOf(upper-cased name, format); a "%" that
// starts no placeholder is dropped.
std::string scanPlaceholders(std::string_view text, const tPlaceholderValue& valueOf) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (const tPlaceholder& placeholder : findPlaceholders(text)) {
    out.append(text.substr(pos, placeholder.start - pos));
    if (!placeholder.name.empty()) out += valueOf(placeholder.name, placeholder.format);
    pos = placeholder.end;
  }
  out.append(text.substr(pos));
  return out;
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

namespace {

// The end of a line-break tag ("<br>", "<BR/>", "<br class=x>") that starts at pos; npos when
// none starts there.
size_t lineBreakTagEnd(std::string_view text, size_t pos) {
  if (pos + 3 > text.size() || text[pos] != '<' || UpperChar(text[pos + 1]) != 'B' ||
      UpperChar(text[pos + 2]) != 'R')
    return std::string_view::npos;
  const size_t after = pos + 3;
  if (after < text.size() && text[after] != '>' && text[after] != '/' && text[after] != ' ' &&
      text[after] != '\t')
    return std::string_view::npos;
  const size_t close = text.find('>', after);
  return close == std::string_view::npos ? close : close + 1;
}

// One line of a template: from the end of the line before up to and with its own end, a
// line break (tag and the CR LF or LF after it) or a CR LF / LF alone.
struct tTemplateLine {
  size_t start = 0;
  size_t end = 0;
  bool endsInLineBreakTag = false;
};

// The template's lines. A line never ends inside a placeholder, so that each line scans
// alone exactly as it does within the whole template.
std::vector<tTemplateLine> templateLines(std::string_view text,
                                         const std::vector<tPlaceholder>& placeholders) {
  std::vector<tTemplateLine> lines;
  size_t start = 0, pos = 0, next = 0;  // next: the first placeholder not yet passed
  const auto endLine = [&](size_t end, bool tag) {
    lines.push_back({start, end, tag});
    start = pos = end;
  };
  while (pos < text.size()) {
    if (next < placeholders.size() && placeholders[next].start == pos) {
      pos = placeholders[next++].end;
      continue;
    }
    const size_t nextStart = next < placeholders.size() ? placeholders[next].start : text.size();
    if (text[pos] == '\n') {
      endLine(pos + 1, false);
    } else if (const size_t tagEnd = lineBreakTagEnd(text, pos);
               tagEnd != std::string_view::npos && tagEnd <= nextStart) {
      size_t end = tagEnd;
      if (text.substr(end, 2) == "\r\n") {
        end += 2;
      } else if (text.substr(end, 1) == "\n") {
        end += 1;
      }
      endLine(end, true);
    } else {
      ++pos;
    }
  }
  if (start < text.size()) lines.push_back({start, text.size(), false});
  return lines;
}

// The tags of a left-out line, so that what the line opens or closes stays in place; its
// line-break tags, its text and its placeholders go.
// placeholders[next, last) are the line's own, their places counted from lineStart.
std::string tagsOf(std::string_view line, size_t lineStart,
                   const std::vector<tPlaceholder>& placeholders, size_t next, size_t last) {
  std::string tags;
  size_t pos = 0;
  while (pos < line.size()) {
    if (next < last && placeholders[next].start - lineStart == pos) {
      pos = placeholders[next++].end - lineStart;
      continue;
    }
    const size_t nextStart = next < last ? placeholders[next].start - lineStart : line.size();
    const size_t close = line[pos] == '<' ? line.find('>', pos) : std::string_view::npos;
    if (close == std::string_view::npos || close >= nextStart) {
      ++pos;
      continue;
    }
    if (lineBreakTagEnd(line, pos) == std::string_view::npos)
      tags.append(line.substr(pos, close + 1 - pos));
    pos = close + 1;
  }
  return tags;
}

}  // namespace

std::string DisplayAccountPanel(std::string_view infoTemplate, const StringList& fieldValues) {
  const std::vector<tPlaceholder> placeholders = findPlaceholders(infoTemplate);
  std::string out;
  out.reserve(infoTemplate.size());
  size_t first = 0;  // the first placeholder of the line
  for (const tTemplateLine& line : templateLines(infoTemplate, placeholders)) {
    size_t last = first;
    bool named = false, filled = false;
    for (; last < placeholders.size() && placeholders[last].start < line.end; ++last) {
      if (placeholders[last].name.empty()) continue;
      named = true;
      filled = filled || !fieldValues.Value(placeholders[last].name).empty();
    }
    const std::string_view text = infoTemplate.substr(line.start, line.end - line.start);
    if (line.endsInLineBreakTag && named && !filled) {
      out += tagsOf(text, line.start, placeholders, first, last);
    } else {
      out += RebuildAccountPanel(text, fieldValues);
    }
    first = last;
  }
  return out;
}

std::string AccountPanelToShow(std::string_view infoText, std::string_view infoTemplate,
                               const StringList& fieldValues) {
  if (fieldValues.Empty() || Trim(infoText) != Trim(RebuildAccountPanel(infoTemplate, fieldValues)))
    return std::string(infoText);
  return DisplayAccountPanel(infoTemplate, fieldValues);
}

// The "C" of "Cчет" is the Latin letter: the built-in text is kept byte for byte.
std::string GetDefaultInfoTemplate() {
  return "<body scroll=\"no\" color=\"#000\" bgcolor=\"#FFFFC0\" topmargin=\"3\" "
         "leftmargin=\"5\" rightmargin=\"0\" bottommargin=\"0\"><b>%Account_Status</b> "
         "Cчет:<b>%Account_Type</b> На счете:<b><i>%Account_Summ</i></b>(%Account_Currency)"
         "</body>";
}
