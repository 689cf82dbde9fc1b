// The account information panel of the service blank: an HTML text rendered from a template
// whose %Name[format] placeholders take the values of the account that pays for the order,
// the NAME=value lines that are stored with the blank, and the text rebuilt from those lines.
//
// What the blank does around RenderAccountPanel:
//   1. Ask its tariff session for the account (ReadAccount). When that fails, the panel is
//      empty: clear the field values and render nothing.
//   2. Otherwise set FAccountCurrID to the record's currency id and FAccountCurrName to
//      LowerCase(NameOfId(FCurrencies, that id)).
//   3. Fill tAccountPanelData (access level, GetAccount, FCurrencies, FAccountCurrName,
//      FAccountCurrID, Now()) and render FInfoTemplate into FPanelText and FFieldValues.
// Without a host handle and without FPanelText, the blank shows RebuildAccountPanel of
// FInfoTemplate and FFieldValues instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/date_time.h"
#include "support/string_list.h"
#include "protocol/tariff_records.h"

// What the placeholders' values are made of; the blank fills it, nothing here is kept.
struct tAccountPanelData {
  // 0 not authorised, 1 view only, 2 active.
  uint8_t accessLevel = 0;
  // The tariff session's account record (GetAccount); null when there is none. It is read
  // only while the access level is not 0.
  const tTarAccountRequest* account = nullptr;
  // Upper-cased currency names with their ids as associated numbers; may be null.
  const StringList* currencies = nullptr;
  // FAccountCurrName: the account currency's name when the currency list is null or empty.
  std::string accountCurrName;
  // FAccountCurrID.
  int32_t accountCurrId = -1;
  // The moment the last service's age is measured from.
  TDateTime now = 0;
};

// The text of the first item of a directory (currencies, zones) whose associated number is
// id; empty when there is none or no list.
std::string NameOfId(const StringList* list, int64_t id);

// GetAccountCurrName: the lower-cased name that a non-empty currency list holds for id (empty
// when it holds none); with a null or empty list, storedName.
std::string AccountCurrencyName(const StringList* currencies, int32_t id,
                                std::string_view storedName);

// The value of one placeholder: name is compared after upper-casing, an empty format means
// the name's default one. Money is shown in currency units (ten-thousandths / 10000) through
// a FormatFloat picture; times through a FormatDateTime pattern; texts through Format.
// Throws FormatError when a text format does not fit the name's arguments.
std::string GetAccountField(std::string_view name, std::string_view format,
                            const tAccountPanelData& data);

// The template with each placeholder replaced by GetAccountField's value (empty when that
// throws). fieldValues is cleared, then gets a NAME=value line (name upper-cased, value as
// one line) for each placeholder whose value is not empty, a repeated name keeping its first
// line with the last value.
std::string RenderAccountPanel(std::string_view infoTemplate, const tAccountPanelData& data,
                               StringList& fieldValues);

// The template with each placeholder replaced by its value in fieldValues (empty when absent).
std::string RebuildAccountPanel(std::string_view infoTemplate, const StringList& fieldValues);

// What a window shows of the panel: the template rebuilt from fieldValues, leaving out each
// line that ends in a line-break tag ("<br>") and whose placeholders all lack a value (a line
// without placeholders stays), so that no caption stands there without its value. A line
// left out keeps its other tags (what it opens or closes), nothing of its text. The stored
// text and values are not touched.
std::string DisplayAccountPanel(std::string_view infoTemplate, const StringList& fieldValues);

// The information text as a window shows it: DisplayAccountPanel when infoText is the
// template rebuilt from fieldValues (blanks around both aside); infoText itself when there
// are no values or it is another text (an error of the authorisation, say).
std::string AccountPanelToShow(std::string_view infoText, std::string_view infoTemplate,
                               const StringList& fieldValues);

// The built-in template, used when neither a ".nfo" file nor a resource gives one.
std::string GetDefaultInfoTemplate();
