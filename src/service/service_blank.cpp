// tServiceExMTF: its fields, the class-level answers and the accessors of its phones,
// service notes, input zone and account currency.
#include "service/service_blank.h"

#include <algorithm>

#include "blank/blank_id.h"
#include "proxies/send_to_host.h"
#include "service/account_panel.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/format.h"
#include "support/text.h"
#include "tariff/blank_tar_service.h"

const tServiceExMTFClass& ServiceExClass() {
  static const tServiceExMTFClass blankClass;
  return blankClass;
}

tRMTBlank* tServiceExMTFClass::Create(tPTHandle hostHandle, tPTHandle sessionHandle,
                                      int64_t blankId) const {
  return new tServiceExMTF(*this, hostHandle, sessionHandle, blankId);
}

bool tServiceExMTFClass::GetTemplateIds(int32_t* ids, int32_t& count) const {
  const int32_t room = count;
  count = 2;
  if (!ids) return false;
  for (int32_t i = 0; i < std::min(room, 2); ++i) ids[i] = DefaultTemplateId();
  return room >= 2;
}

std::string tServiceExMTFClass::DescribeData(const uint8_t* data, int32_t size) const {
  if (!data || size <= 0) return {};
  try {
    // A blank of its own, never in the handle table: no host handle, no identifier.
    tServiceExMTF blank(*this, 0, 0, kNoBlankId);
    blank.LoadFromText(std::string(reinterpret_cast<const char*>(data), size_t(size)));
    return Format("%-8s -> %s",
                  {CommaItem(blank.GetLocalPhones(), 0), CommaItem(blank.GetDestPhones(), 0)});
  } catch (...) {
    return {};
  }
}

tServiceExMTF::tServiceExMTF(const tRMTBlankClass& blankClass, tPTHandle hostHandle,
                             tPTHandle sessionHandle, int64_t blankId)
    : tRMTBlank(blankClass, hostHandle, sessionHandle, blankId) {
  // The directories and caches belong to real orders only, not to a blank that describes
  // stored data.
  if (blankId != kNoBlankId) {
    FCurrencies = std::make_unique<StringList>();
    FZones = std::make_unique<StringList>();
    FServices = std::make_unique<StringList>();
    FPhoneCache = std::make_unique<tPhoneCache>();
    FZoneIdCache = std::make_unique<tZoneIdCache>();
  }
  CreateTarSession();
  FInfoTemplate = LoadInfoTemplate();
}

tServiceExMTF::~tServiceExMTF() { FreeTarSession(); }

void tServiceExMTF::CreateTarSession() {
  FTarSession = std::make_unique<tServiceBlankTarSession>(*this);
}

void tServiceExMTF::FreeTarSession() { FTarSession.reset(); }

void tServiceExMTF::GetDestPhonesText(std::string& text) { text = CommaItem(FDestPhones, 0); }

namespace {
// Stores text, read as a comma list, as the phones, and the phones it adds as added; answers
// whether the first phone changed.
bool StorePhones(std::string& phones, std::string& added, const std::string& text) {
  const std::string normal = CommaNormal(text);
  added = CommaAdded(phones, normal);
  const bool firstChanged = CommaItem(phones, 0) != CommaItem(normal, 0);
  phones = normal;
  return firstChanged;
}
}  // namespace

void tServiceExMTF::FollowFirstPhone(bool changed, const std::string& phones) {
  // While no party-A call tells where the caller is, the first phone decides the zone. The
  // host may destroy the blank while it is asked for the call.
  if (!changed || IsDestroyed()) return;
  const bool callerKnown = PartyCall('A') != nullptr;
  if (!callerKnown && !IsDestroyed()) OpenZoneLookup(CommaItem(phones, 0));
}

void tServiceExMTF::SetDestPhones(const std::string& text) {
  // The window calls it too: what follows a destroy inside its call-outs goes out no more.
  const tActingScope acting(this);
  const bool firstChanged = StorePhones(FDestPhones, FNewDestPhones, text);
  if (GetAccountAccess() == 0) {
    if (Authorize(false)) {
      // Fills the analysis caches; the forms are asked again when they are needed.
      std::string first, second, third;
      ParseNumber(CommaItem(FDestPhones, 0), first, second, third);
      if (IsDestroyed()) return;
      CheckNumber(third);
    } else if (!FDestPhones.empty()) {
      SetInfoText(FLastError);
      std::string info;
      GetInfoText(info);
      ShowMessage(info);
    } else {
      SetInfoText({});
    }
  }
  FollowFirstPhone(firstChanged, FDestPhones);
  if (!IsDestroyed()) Refresh();
}

void tServiceExMTF::SetLocalPhones(const std::string& text) {
  const tActingScope acting(this);
  FollowFirstPhone(StorePhones(FLocalPhones, FNewLocalPhones, text), FLocalPhones);
  if (!IsDestroyed()) Refresh();
}

void tServiceExMTF::SetServNotes(const std::string& text) {
  if (CommaSameItems(FServNotes, text)) return;
  FServNotes = text;
  Refresh();
}

TDateTime tServiceExMTF::GetEffectiveOrderTime() { return std::max(GetProcTime(), Now()); }

std::string tServiceExMTF::CurrencyNameOf(int32_t id) const { return NameOfId(FCurrencies.get(), id); }
std::string tServiceExMTF::ZoneNameOf(int32_t id) const { return NameOfId(FZones.get(), id); }

int32_t tServiceExMTF::GetInputZoneID() {
  if (tRMTBlank::GetBlankId() != kNoBlankId) FInputZoneID = GetHostInputZone();
  return FInputZoneID;
}

std::string tServiceExMTF::GetInputZoneName() {
  if (FZones && !FZones->Empty()) FInputZoneName = ZoneNameOf(GetInputZoneID());
  return FInputZoneName;
}

std::string tServiceExMTF::GetAccountCurrName() {
  FAccountCurrName = AccountCurrencyName(FCurrencies.get(), FAccountCurrID, FAccountCurrName);
  return FAccountCurrName;
}

int32_t tServiceExMTF::GetTalkTimeLimit(int32_t& error) {
  error = 0;
  return NoLimit;
}
