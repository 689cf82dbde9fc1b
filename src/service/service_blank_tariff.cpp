// The service blank's side of tariffication: the account and its access level, the input
// zone of a phone, the number analysis and zone look-up with their caches, the directories,
// the orderable services, and the phones and channels that the tariff services charge.
#include <algorithm>

#include "protocol/call_info_record.h"
#include "proxies/host_services.h"
#include "proxies/rmt_call.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/text.h"
#include "tariff/tariff_request.h"

namespace {
// Sends the blank's tariff questions to the host and turns the answers into what the panel, the
// service list and the tariff services need. Authorize gets the access level, then renders the
// account panel and refreshes the orderable services when access appears or goes. Phones pass from
// the party's call or the stored lists through ParseNumber, whose answers are cached per text.
// Those answers depend on the input zone, so OpenZoneLookup empties that cache when the zone
// changes.
constexpr int32_t kRequestAnalyse = 25, kRequestZoneOf = 303;
// Services the operator may order: codes 1000 to 1999 in the high 16 bits.
constexpr int64_t kSelectableAbove = 65535999, kSelectableBelow = 131072000;

// A cache that holds this many texts starts again: the operator may type any number of
// texts, and each one asked is kept.
constexpr size_t kCacheRoom = 4096;

template <typename Cache, typename Value>
void Remember(Cache& cache, const std::string& text, Value value) {
  // Only a new text can empty a full cache; storing a text again just replaces its value. With
  // 4096 texts held, the next new one leaves a cache of one.
  if (cache.size() >= kCacheRoom && !cache.count(text)) cache.clear();
  cache[text] = std::move(value);
}
}  // namespace

std::string tServiceExMTF::SessionErrorText() {
  return FTarSession ? FTarSession->GetErrorText() : std::string();
}

uint8_t tServiceExMTF::GetAccountAccess() { return FTarSession ? FTarSession->GetAccess() : 0; }

bool tServiceExMTF::AuthorizeAccount(bool viewOnly, int32_t& errorCode) {
  errorCode = 0;
  return FTarSession &&
         FTarSession->RequestAccess(viewOnly, FClass.GetPaymentTypeId(), Now(), &errorCode);
}

bool tServiceExMTF::Authorize(bool fullAccess) {
  const bool wasNone = GetAccountAccess() == 0;
  int32_t errorCode = 0;
  const bool ok = AuthorizeAccount(!fullAccess, errorCode);
  if (IsDestroyed()) return false;
  if (ok) SetInfoText(RenderAccountInfo());
  if (IsDestroyed()) return false;
  if (wasNone != (GetAccountAccess() == 0)) RefreshServiceList();
  if (IsDestroyed()) return false;
  // A refused request says why: the host's text for its tariff error, or at least that the
  // blank is not authorised.
  FLastError.clear();
  if (errorCode != 0) {
    FLastError = GetTariffErrorText(GetBaseIndex(), errorCode);
    if (IsDestroyed()) return false;
    if (FLastError.empty()) FLastError = kNotAuthorizedText;
  }
  Refresh();
  return ok;
}

void tServiceExMTF::OpenZoneLookup(const std::string& phone) {
  if (tRMTBlank::GetBlankId() == -1 || !FTarSession) return;
  const int32_t before = GetInputZoneID();
  FTarSession->Open(-1, phone, 0, -1, HostValue(HV_TARIFF_SESSION_VALUE), -1, {}, Now());
  if (IsDestroyed()) return;
  if (GetInputZoneID() != before) {
    // ParseNumber sends the input zone with each number, so its kept answers no longer hold. The
    // zone id cache stays, because CheckNumber puts only the text in its request.
    if (FPhoneCache) FPhoneCache->clear();
    Refresh();
  }
}

void tServiceExMTF::ParseNumber(const std::string& text, std::string& first,
                                std::string& second, std::string& third) {
  const std::string number = Trim(text);
  // All three forms start as the trimmed number, which is what the caller gets when there is no
  // cache, the request fails or the prefix does not match.
  first = second = third = number;
  if (number.empty() || !FPhoneCache) return;
  if (const auto cached = FPhoneCache->find(number); cached != FPhoneCache->end()) {
    first = cached->second.first;
    second = cached->second.second;
    third = cached->second.third;
    return;
  }
  tTarAnalyseRequest r;
  InitTarRequest(r);
  r.inputZoneId = FTarSession ? FTarSession->GetInputZoneId() : GetInputZoneID();
  PutTarText(r.number, number);
  if (SendTariffRequest(kRequestAnalyse, &r, kTarTimeout, kTarNoBlankId, nullptr) == kTarDone) {
    const std::string prefix = GetTarText(r.recognisedPrefix);
    // The recognised prefix is swapped for each form's own. With number 8495123, recognised prefix
    // 8 and first prefix 7, the first form becomes 7495123.
    if (!prefix.empty() && number.compare(0, prefix.size(), prefix) == 0) {
      const std::string rest = number.substr(prefix.size());
      first = GetTarText(r.firstPrefix) + rest;
      second = GetTarText(r.secondPrefix) + rest;
      third = GetTarText(r.thirdPrefix) + rest;
    }
  }
  second = Trim(second);
  // An unchanged number is remembered as well, so the same text sends no second request until the
  // cache is emptied.
  Remember(*FPhoneCache, number, tNumberForms{first, second, third});
}

int32_t tServiceExMTF::CheckNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  // Zero means nothing was asked; -1 means the request did not succeed, and that answer is cached
  // like a found zone.
  if (trimmed.empty() || !FZoneIdCache) return 0;
  if (const auto cached = FZoneIdCache->find(trimmed); cached != FZoneIdCache->end())
    return cached->second;
  tTarZoneRequest r;
  InitTarRequest(r);
  PutTarText(r.text, trimmed);
  const int32_t zone =
      SendTariffRequest(kRequestZoneOf, &r, kTarTimeout, kTarNoBlankId, nullptr) == kTarDone
          ? int32_t(r.zoneId)
          : -1;
  Remember(*FZoneIdCache, trimmed, zone);
  return zone;
}

void tServiceExMTF::FillDirectories() {
  if (FCurrencies) FillCurrencyList(*FCurrencies);
  if (FZones) FillZoneList(*FZones);
}

void tServiceExMTF::RefreshServiceList() {
  // Cleared before the access test, so a blank without access shows no services; its notes are
  // left as they were.
  if (FServices) FServices->Clear();
  if (GetAccountAccess() == 0 || !FServices || !FTarSession) return;
  if (!FTarSession->ReadServices(FClass.GetPaymentTypeId(), *FServices)) return;
  if (IsDestroyed()) return;
  StringList selectable;
  GetSelectableServices(selectable);
  StringList notes;
  notes.SetCommaText(FServNotes);
  // Runs from the end, because deleting an entry moves only the later ones, which have already
  // been checked. Notes that are no longer orderable are dropped.
  for (size_t i = notes.Count(); i-- > 0;)
    if (selectable.IndexOf(notes[i]) < 0) notes.Delete(i);
  SetServNotes(notes.CommaText());
}

int32_t tServiceExMTF::GetSelectableServices(StringList& list) {
  list.Clear();
  if (!FServices) return 0;
  for (size_t i = 0; i < FServices->Count(); ++i) {
    const int64_t number = FServices->Data(i);
    // Both bounds are exclusive: 1000 * 65536 = 65536000 is the first number accepted, and 2000 *
    // 65536 = 131072000 the first one refused.
    if (number > kSelectableAbove && number < kSelectableBelow) list.Add((*FServices)[i]);
  }
  return int32_t(list.Count());
}

namespace {
// A call of the blank's party that is not incoming, with its dial address when it has one.
struct OutgoingCall {
  tRMTCall* call = nullptr;
  const tCallInfoRecord* address = nullptr;
};

OutgoingCall Outgoing(tRMTCall* call) {
  OutgoingCall outgoing;
  // Both pointers stay null for a missing or incoming call, so callers need to test only the
  // address before using the call.
  if (!call || call->IsIncoming() != 0) return outgoing;
  outgoing.call = call;
  outgoing.address = call->GetDialAddress();
  return outgoing;
}
}  // namespace

std::string tServiceExMTF::GetCallingPhone() {
  const OutgoingCall a = Outgoing(PartyCall('A'));
  // The dialled text counts only with a dial flag of 0; otherwise the first of the local phones
  // stands in.
  if (a.address && a.address->dialFlag == 0) return a.call->GetDialText();
  return CommaItem(FLocalPhones, 0);
}

int32_t tServiceExMTF::GetCallingChannel() {
  tRMTCall* call = PartyCall('A');
  if (!call || call->IsIncoming() != 0) return -1;
  return call->GetChannel();
}

std::string tServiceExMTF::GetTarCallingPhone() {
  const std::string phone = GetCallingPhone();
  if (phone.empty()) return {};
  std::string first, second, third;
  ParseNumber(phone, first, second, third);
  return first;
}

std::string tServiceExMTF::GetCalledTarPhone() {
  // The first destination phone is the default, replaced by the dialled text of party B's outgoing
  // call when its dial flag is 0.
  std::string phone = CommaItem(FDestPhones, 0);
  const OutgoingCall b = Outgoing(PartyCall('B'));
  if (b.address && b.address->dialFlag == 0) phone = b.call->GetDialText();
  std::string first, second, third;
  ParseNumber(phone, first, second, third);
  return first;
}

int32_t tServiceExMTF::GetCalledChannel() {
  tRMTCall* call = PartyCall('B');
  // Unlike the calling side, an incoming call gives its channel here too; -1 means there is no
  // call.
  return call ? call->GetChannel() : -1;
}
