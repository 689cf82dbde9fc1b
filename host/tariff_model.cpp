// Look-ups of the in-memory tariffication.
#include "tariff_model.h"

#include <algorithm>

#include "support/string_list.h"

namespace {
// The entry whose prefix is the longest one that begins text, among those accepted.
template <typename T, typename Accept>
const T* LongestPrefix(const std::vector<T>& entries, std::string_view text, Accept accept) {
  // Among equally long prefixes the first entry stays, because only a strictly longer one replaces
  // it. For the text 1234, prefixes 1, 12 and 13 give 12. An empty prefix begins any text and so
  // serves as the fallback. The result points into the vector and is valid only while that is
  // unchanged.
  const T* best = nullptr;
  for (const T& entry : entries)
    if (accept(entry) && text.starts_with(entry.prefix) &&
        (!best || entry.prefix.size() > best->prefix.size()))
      best = &entry;
  return best;
}
}  // namespace

std::optional<int32_t> TariffModel::AccountOfPhone(std::string_view phone) const {
  // An empty phone must not match an account that happens to list an empty one.
  if (phone.empty()) return std::nullopt;
  for (const auto& [id, account] : accounts)
    if (std::find(account.phones.begin(), account.phones.end(), phone) != account.phones.end())
      return id;
  return std::nullopt;
}

std::optional<int32_t> TariffModel::AccountOfBlank(int64_t blankId) const {
  auto session = sessionPhones.find(blankId);
  if (session == sessionPhones.end()) return std::nullopt;
  // The session keeps the phone, not the account, so a change to the accounts' phones takes effect
  // at the next look-up.
  return AccountOfPhone(session->second);
}

int32_t TariffModel::InputZoneOfPhone(const std::string& phone) const {
  auto it = phoneZones.find(phone);
  return it != phoneZones.end() ? it->second : -1;
}

const TariffModel::AnalysisRule* TariffModel::AnalysisOf(int32_t inputZone,
                                                         std::string_view number) const {
  // The zone is part of the filter, so a longer prefix of another input zone cannot win.
  return LongestPrefix(analysis, number, [inputZone](const AnalysisRule& rule) {
    return rule.inputZone == inputZone;
  });
}

const TariffModel::NumberZone* TariffModel::ZoneOf(std::string_view text) const {
  return LongestPrefix(numberZones, text, [](const NumberZone&) { return true; });
}

int64_t TariffModel::PriceOf(std::string_view notes) const {
  StringList marks;
  marks.SetCommaText(notes);
  int64_t sum = 0;
  for (const std::string& mark : marks) {
    auto price = prices.find(mark);
    // A mark without a price adds nothing.
    if (price != prices.end()) sum += price->second;
  }
  return sum;
}

namespace {
// The price of notes with the marks already paid taken out; paid gets what this price pays.
int64_t PriceBeyond(const std::map<std::string, int64_t>& prices, std::string_view notes,
                    std::map<std::string, int>& paid) {
  StringList marks;
  marks.SetCommaText(notes);
  std::map<std::string, int> seen;
  int64_t sum = 0;
  for (const std::string& mark : marks) {
    // A mark is free as often as it was paid before. With A at 300 paid once and B at 200 unpaid,
    // the notes A,A,B skip the first A and cost 500; paid then holds A twice and B once.
    if (++seen[mark] <= paid[mark]) continue;
    auto price = prices.find(mark);
    if (price != prices.end()) sum += price->second;
  }
  // The larger count is kept, so later notes with fewer marks do not make paid ones chargeable
  // again.
  for (const auto& [mark, count] : seen) paid[mark] = std::max(paid[mark], count);
  return sum;
}
}  // namespace

int64_t TariffModel::UnchargedPriceOf(int64_t blankId, std::string_view notes) const {
  auto charged = chargedMarks.find(blankId);
  // PriceBeyond changes the map it is given, so asking for a price works on a copy.
  std::map<std::string, int> paid =
      charged == chargedMarks.end() ? std::map<std::string, int>{} : charged->second;
  return PriceBeyond(prices, notes, paid);
}

int64_t TariffModel::ChargeNotes(int64_t blankId, std::string_view notes) {
  // Here the blank's own record is passed and updated, so charging the same notes again gives 0.
  return PriceBeyond(prices, notes, chargedMarks[blankId]);
}

int32_t TariffModel::CreateService(Service service) {
  const int32_t id = FNextServiceId++;
  services.emplace(id, std::move(service));
  return id;
}

std::vector<int32_t> TariffModel::NotFinishedOnce() const {
  std::vector<int32_t> ids;
  for (const auto& [id, service] : services)
    if (service.finishes != 1) ids.push_back(id);
  return ids;
}
