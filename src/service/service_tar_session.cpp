// The account authorisation and the directory lists of the service blank's tariffication.
#include "service/service_tar_session.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>

#include "support/string_list.h"
#include "support/text.h"
#include "tariff/tar_blank.h"
#include "tariff/tariff_request.h"

namespace {
// Asks the tariff host to authorise an account and to deliver two directories of names and ids.
// RequestAccess sends its record under the blank's identifier and keeps the outcome in FAccess.
// The list functions need no session: both go through FillDirectory and differ only in request
// type and code.
constexpr int32_t kDirectoryAsked = 100;
constexpr int32_t kRequestAccess = 20, kRequestCurrencies = 302, kRequestZones = 304;
}  // namespace

bool tServiceBlankTarSession::RequestAccess(bool viewOnly, int32_t paymentTypeId,
                                           TDateTime time, int32_t* error) {
  if (error) *error = 0;
  const int64_t blankId = FBlank->GetBlankId();
  if (blankId == -1) {
    FAccess = 0;
    return false;
  }
  tTarAuthorizeRequest r;
  InitTarRequest(r);
  r.requestTime = time;
  r.viewOnly = viewOnly ? 1 : 0;
  r.paymentTypeId = paymentTypeId;
  r.value109 = 4;
  r.value113 = 4;
  r.areaOffset = 133;
  if (Send(kRequestAccess, &r, error, blankId) == kTarDone) {
    FAccess = viewOnly ? 1 : 2;
    if (error) *error = 0;
    return true;
  }
  if (FAccess != 2) FAccess = 0;
  return false;
}

namespace {
// Sends a directory request (count 100, room for 101 entries of their own size) and adds
// each delivered entry, no more than the record holds.
template <typename Request>
void FillDirectory(int32_t code, StringList& list) {
  // Cleared before sending, so the early return on failure leaves no entries from a previous fill.
  list.Clear();
  auto r = std::make_unique<Request>();
  InitTarRequest(*r);
  r->count = kDirectoryAsked;
  r->entryOffset = int32_t(offsetof(Request, entries));
  for (auto& entry : r->entries) entry.size = int32_t(sizeof entry);
  if (SendTariffRequest(code, r.get(), kTarTimeout, kTarNoBlankId, nullptr) != kTarDone) return;
  // The count goes out as 100 and is read back as the number delivered. The clamp keeps a negative
  // or too large answer from driving the loop outside the entries.
  const int32_t delivered = std::clamp<int32_t>(r->count, 0, int32_t(std::size(r->entries)));
  for (int32_t i = 0; i < delivered; ++i)
    list.Add(UpperCase(GetTarText(r->entries[i].name)), r->entries[i].id);
}
}  // namespace

void FillCurrencyList(StringList& list) {
  FillDirectory<tTarCurrenciesRequest>(kRequestCurrencies, list);
}

void FillZoneList(StringList& list) { FillDirectory<tTarInputZonesRequest>(kRequestZones, list); }
