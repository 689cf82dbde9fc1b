// TariffModel: the host's tariffication in memory, filled by a test or the demo: accounts
// found by phone, currencies, input zones, number analysis, zones of numbers, orderable
// services with their prices, and the services the module created, with a ledger of every
// request that named them. The tariff endpoint answers requests from it (tariff_answers.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// tarStatus of a request the model refuses; 0 is done.
constexpr int32_t kTarModelRefused = 1;

// tarError of a refused request.
enum TariffModelError : int32_t {
  kTarModelBadRecord = 4,       // the record is too short for a field the request needs
  kTarModelNoAccount = 201,     // no account for the blank (or the request's phone)
  kTarModelNoFullAccess = 202,  // the account allows viewing only
  kTarModelNoService = 203,     // no created service has the request's id
  kTarModelServiceState = 204,  // the service cannot take the request in its state
  kTarModelNoZone = 205,        // no zone of numbers for the text
};

class TariffModel {
 public:
  // Money is in ten-thousandths of the currency unit throughout.
  struct LastService {
    bool known = false;
    int32_t kind = 0;  // 11 automatic, 12 by order
    double time = 0;
    int64_t amount = 0;
    int32_t currencyId = 0;
  };

  struct Account {
    std::vector<std::string> phones;
    int64_t balance = 0;  // may go negative by charging
    int32_t currencyId = 0;
    int32_t type = 0;         // 0 debit, 1 credit, 2 unlimited
    bool fullAccess = false;  // whether full access may be granted; viewing always may
    LastService lastService;
  };

  // A currency (302) or an input zone (304).
  struct Entry {
    int32_t id = 0;
    std::string name;
  };

  // Number analysis (25): in an input zone, a number that begins with prefix has it replaced
  // by the three forms' prefixes.
  struct AnalysisRule {
    int32_t inputZone = 0;
    std::string prefix;
    std::string second, first, third;
  };

  // A zone of numbers (303): the texts that begin with prefix.
  struct NumberZone {
    std::string prefix;
    int32_t zoneId = 0;
    std::string name;
  };

  // An orderable service (70): the mark the operator picks and the service's code.
  struct Orderable {
    std::string mark;
    uint16_t code = 0;
    std::string flagText;
  };

  enum class ServiceState { Created, Started, Finished };

  // A service the module created (30), as the requests that named it left it.
  struct Service {
    int64_t blankId = 0;
    std::optional<int32_t> accountId;  // the account it charges
    int32_t side = 0, kind = 0, channel = 0;
    std::string phone, callText;
    double startTime = 0;
    ServiceState state = ServiceState::Created;
    std::string notes;  // of the latest request that carried notes
    int32_t lastDuration = -1;
    bool lastFinal = false;
    int32_t finishReason = 0;
    int64_t charged = 0;
    // The ledger: how many requests 40, 50 and 60 named the service, taken or refused.
    int starts = 0, updates = 0, finishes = 0;
  };

  // What the host holds.
  std::map<int32_t, Account> accounts;        // by account id
  std::map<std::string, int32_t> phoneZones;  // input zone that opening a session answers
  std::vector<Entry> currencies;
  std::vector<Entry> inputZones;
  std::vector<AnalysisRule> analysis;
  std::vector<NumberZone> numberZones;
  std::vector<Orderable> orderable;
  std::map<std::string, int64_t> prices;  // by service mark; a mark without a price is free
  int32_t updatePeriod = 60;              // talk seconds between the module's updates

  // What the module told it. A blank's account is the account holding the calling number
  // of the blank's latest request 5 whose number an account holds (its session phone).
  std::map<int64_t, std::string> sessionPhones;  // by blank id
  std::map<int32_t, Service> services;           // by service id, in creation order
  // The marks each blank has paid for, with how many times.
  std::map<int64_t, std::map<std::string, int>> chargedMarks;
  int strayServiceRequests = 0;                  // 40, 50 or 60 naming no created service

  // The first account (by id) holding the phone.
  std::optional<int32_t> AccountOfPhone(std::string_view phone) const;
  std::optional<int32_t> AccountOfBlank(int64_t blankId) const;
  // -1 when the phone has no input zone.
  int32_t InputZoneOfPhone(const std::string& phone) const;
  // The rule of the input zone with the longest prefix that begins the number.
  const AnalysisRule* AnalysisOf(int32_t inputZone, std::string_view number) const;
  // The zone with the longest prefix that begins the text.
  const NumberZone* ZoneOf(std::string_view text) const;
  // The sum of the prices of the marks in a comma list of service notes, each occurrence
  // counted.
  int64_t PriceOf(std::string_view notes) const;
  // What the notes still cost the blank: an order's services are charged once, so each
  // occurrence of a mark that an earlier finished service of the blank paid for is free.
  int64_t UnchargedPriceOf(int64_t blankId, std::string_view notes) const;
  // Charges the notes to the blank as UnchargedPriceOf prices them, and answers that price.
  int64_t ChargeNotes(int64_t blankId, std::string_view notes);

  int32_t CreateService(Service service);
  // Ids of the created services that were not finished exactly once.
  std::vector<int32_t> NotFinishedOnce() const;

 private:
  int32_t FNextServiceId = 1;
};
