// TariffEngine: the host's tariffication in its database. It keeps the directories the module
// asks about (accounts found by phone, currencies, input zones, number analysis, zones of
// numbers with their per-minute rates, orderable services and their prices), the services
// the module creates, and a double-entry ledger of what they charge.
//
// The ledger's promises, kept by its transactions and its schema rather than by callers:
// - every transfer moves one currency and is two postings that sum to zero; balances are sums
//   of postings;
// - a service holds one transfer: creating and starting it reserves what its order is yet to
//   pay (pending; the order's service asked last holds it all), updates move that amount, the
//   finish posts what was used (also beyond the reservation) and releases the rest, an
//   abnormal finish voids it;
// - a service opens only for an account that may be charged, the called side's (the order's
//   charge) only once request 20 has granted its blank that account with full access, and no
//   service holds or charges before;
// - an order (the services of one blank) is charged its marks and its talk once, whichever of
//   its services ends and however (finished, expired, or reported again by a blank made anew
//   for the order): each service is charged what its order's claim (order_claim.h) comes to
//   beyond what the order's ended services were charged;
// - requests are identified: a creation by its blank, side and start time, an update by its
//   time, duration and final flag; one delivered again gets the answer it got first, and
//   updates delivered out of order leave the ledger as one clean delivery;
// - every ended service leaves a usage record of what it used, what that cost and where it
//   went (posted, owed by the receivable, or unbilled with its reason);
// - a reservation resolves once; one unfinished for the reservation timeout (a setting, one
//   day at first) is charged what its requests reported (the account pays what it can bear,
//   the receivable owes the rest) and listed as expired;
// - a debit account's posted and pending debits never exceed its credits: a reservation that
//   would is not moved, a finish that would is not posted (its service stays open, so that
//   the same finish sent again after a top-up posts), and both answer the balance they would
//   leave, negative.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "order_claim.h"

class TariffEngine {
 public:
  // tarStatus of a refused request; 0 is done.
  static constexpr int32_t kRefused = 1;
  // tarError of a refused request.
  static constexpr int32_t kBadRecord = 4;       // the record is too short for a field it needs
  static constexpr int32_t kNoAccount = 201;     // no account for the blank (or the phone)
  static constexpr int32_t kNoFullAccess = 202;  // the account allows viewing only
  static constexpr int32_t kNoService = 203;     // no created service has the request's id
  static constexpr int32_t kServiceState = 204;  // the service cannot take the request now
  static constexpr int32_t kNoZone = 205;        // no zone of numbers for the text
  static constexpr int32_t kInsufficientFunds = 206;  // the finish would overdraw a debit account
  // (207 is the endpoint's: its database busy.)
  static constexpr int32_t kOrderNotKept = 208;  // the blank store keeps no record of the order
  static constexpr int32_t kNotAuthorised = 209;  // the account was not granted in full (20)

  static constexpr int32_t kDebit = 0, kCredit = 1, kUnlimited = 2;
  // The side of a service (request 30): the called side's service is priced for the talk at
  // its number's zone rate; the calling side's reports the same talk and prices only marks.
  static constexpr int32_t kCalledSide = 0, kCallingSide = 2;
  // The system's own accounts of currency 0; each other currency gets its own when a
  // transfer first needs them.
  static constexpr int32_t kFundingAccount = -1, kRevenueAccount = -2, kReceivableAccount = -3;

  struct LastService {
    bool known = false;
    int32_t kind = 0;  // 11 automatic, 12 by order
    double time = 0;
    int64_t amount = 0;
    int32_t currencyId = 0;
  };

  struct Account {
    std::vector<std::string> phones;
    int64_t balance = 0;  // the credits at first; then the sum of the account's postings
    int32_t currencyId = 0;
    int32_t type = kDebit;
    bool fullAccess = true;  // whether it may be charged (full access); viewing always may
    LastService lastService;
  };

  // A currency (302) or an input zone (304).
  struct Entry {
    int32_t id = 0;
    std::string name;
  };

  struct AnalysisRule {
    int32_t inputZone = 0;
    std::string prefix;
    std::string second, first, third;
  };

  struct NumberZone {
    std::string prefix;
    int32_t zoneId = 0;
    std::string name;
  };

  struct Orderable {
    std::string mark;
    uint16_t code = 0;
    std::string flagText;
  };

  enum class ServiceState { Created, Started, Finished, Expired };

  // A service as the requests that named it left it.
  struct Service {
    int64_t blankId = 0;
    std::optional<int32_t> accountId;  // the account it charges
    int32_t side = 0, kind = 0, channel = 0;
    std::string phone, callText;
    double startTime = 0;
    ServiceState state = ServiceState::Created;
    std::string notes;  // of the latest request that carried notes and was taken
    int32_t lastDuration = -1;
    bool lastFinal = false;
    int32_t finishReason = 0;
    int64_t charged = 0;  // what the finish priced (posted when it has an account)
    int64_t pending = 0;  // what its transfer holds
    // How many requests 40, 50 and 60 named the service, taken, refused or repeated.
    int starts = 0, updates = 0, finishes = 0;
  };

  // What an ended service used and cost, and where the cost went: posted to its account, to
  // the receivable, or nowhere (outcome "voided": an abnormal finish; "no account").
  struct Usage {
    int32_t seconds = 0;
    std::string notes;
    int64_t amount = 0, posted = 0, receivable = 0;
    const char* outcome = "posted";  // "posted", "expired", "voided", "no account"
    // What the order's marks and talk came to as this end priced them (0 when it charges
    // nothing): the order was charged once when its ends charged the most of these.
    int64_t orderPrice = 0;
  };
  struct UsageRecord {
    int32_t serviceId = 0;
    std::optional<int32_t> accountId;
    int32_t seconds = 0;
    std::string notes;
    int64_t amount = 0, posted = 0, receivable = 0;
    std::string outcome;
  };

  struct Posting {
    int64_t transferId = 0;
    int32_t accountId = 0;
    int64_t amount = 0;
  };

  // What a service request did: refused with error (0: taken), and the balance in whole units
  // that the account has left after it (or would have, when the money does not suffice).
  struct Outcome {
    int32_t error = 0;
    int32_t balance = 0;
    int32_t serviceId = 0;  // of a creation
  };

  // What the module sends to create a service (30).
  struct ServiceRequest {
    int64_t blankId = 0;
    int32_t side = 0, kind = 0, channel = 0;
    double startTime = 0;
    std::string phone, notes, callText;
  };

  // On a database of its own in memory, or on the one given (shared with the blank store).
  TariffEngine();
  explicit TariffEngine(std::shared_ptr<Database> database);
  Database& Db() { return *FDb; }
  // From now on the engine works in this database.
  void Attach(std::shared_ptr<Database> database) {
    FDbHolder = std::move(database);
    FDb = FDbHolder.get();
  }
  // The seed files in turn, when the database has no customer account yet: a database that
  // has some keeps its own. Whether it seeded.
  bool SeedWhenFresh(std::initializer_list<std::string_view> names);

  // The engine's clock, in seconds since 1970 (the system's at first): it times reservations.
  void SetClock(std::function<int64_t()> clock) { FClock = std::move(clock); }
  // The module made the blank anew (an order opened again): what its services report from now
  // on starts from nothing, as a blank that knows nothing of the order's earlier services
  // reports it. Until then a blank's services are one session of this engine.
  void BeginOrderSession(int64_t blankId);
  // The host's store refused to keep the blank's order: no service is opened for it
  // (kOrderNotKept), as nobody could see what it cost.
  void RefuseOrder(int64_t blankId) { FOrdersNotKept.insert(blankId); }

  // Filling the directories.
  void AddAccount(int32_t id, const Account& account);
  // Posts the difference to the balance as a transfer from or to the funding account of the
  // account's currency.
  void SetBalance(int32_t id, int64_t balance);
  void AddCurrency(const Entry& entry);
  void AddInputZone(const Entry& entry);
  void SetPhoneInputZone(const std::string& phone, int32_t inputZone);
  void AddAnalysis(const AnalysisRule& rule);
  void AddNumberZone(const NumberZone& zone);
  void SetRate(int32_t zoneId, int64_t perMinute);
  void AddOrderable(const Orderable& item);
  void SetPrice(const std::string& mark, int64_t amount);
  void SetErrorText(int32_t dbIndex, int32_t code, const std::string& text);
  void SetSessionPhone(int64_t blankId, const std::string& phone);
  void SetUpdatePeriod(int32_t seconds);
  void SetReservationTimeout(int64_t seconds);

  // Reading.
  std::optional<Account> FindAccount(int32_t id);
  // The sum of the account's postings, and what its pending reservations hold (0 for an
  // account the engine does not have).
  int64_t Balance(int32_t id);
  int64_t Held(int32_t id);
  // The customers' accounts, by id (not the system's own).
  std::vector<int32_t> AccountIds();
  // The first account (by id) holding the phone.
  std::optional<int32_t> AccountOfPhone(std::string_view phone);
  // The account of the blank's session phone.
  std::optional<int32_t> AccountOfBlank(int64_t blankId);
  std::optional<std::string> SessionPhone(int64_t blankId);
  // -1 when the phone has no input zone.
  int32_t InputZoneOfPhone(std::string_view phone);
  // The rule of the input zone with the longest prefix that begins the number.
  std::optional<AnalysisRule> AnalysisOf(int32_t inputZone, std::string_view number);
  // The zone with the longest prefix that begins the text.
  std::optional<NumberZone> ZoneOf(std::string_view text);
  std::vector<Entry> Currencies();
  std::vector<Entry> InputZones();
  std::vector<Orderable> OrderableServices();
  std::optional<std::string> ErrorText(int32_t dbIndex, int32_t code);
  int32_t UpdatePeriod();
  // The sum of the prices of the marks in a comma list of notes, each occurrence counted.
  int64_t PriceOf(std::string_view notes);

  std::map<int32_t, Service> Services();
  // The services of one blank, by id.
  std::map<int32_t, Service> ServicesOfBlank(int64_t blankId);
  std::vector<UsageRecord> UsageRecords();
  // The usage records of one blank's services, by service.
  std::vector<UsageRecord> UsageRecordsOfBlank(int64_t blankId);
  std::optional<Service> FindService(int32_t id);
  // Ids of the created services that were not finished exactly once.
  std::vector<int32_t> NotFinishedOnce();
  // Services neither finished nor expired.
  std::vector<int32_t> OpenServices();
  std::vector<int32_t> ExpiredServices();
  // Requests 40, 50 and 60 that named no created service.
  int StrayServiceRequests();
  std::vector<Posting> Postings();
  int64_t PostingsSum();
  // The same sum as the ledger keeps it beside the balances, without reading the postings.
  int64_t PostingsSumAsKept();

  // Voids every reservation untouched for the timeout and ends its service as expired: the
  // services it expired now.
  std::vector<int32_t> ExpireReservations();

  // The module's requests. Each runs in one transaction: whole or not at all.
  // 5: the phone becomes the blank's session phone when an account holds it; its input zone.
  int32_t OpenSession(int64_t blankId, const std::string& phone);
  // 20: grants the blank's account to the blank for viewing, or with full access where the
  // account allows it, and keeps the grant (full access, once granted for the account, stays);
  // 0 or the error (a refusal leaves the grant as it was).
  int32_t Authorize(int64_t blankId, bool viewOnly);
  // 30 opens a service only for the blank's account, and only when that account may be
  // charged (full access): the account, or nothing with error kNoAccount or kNoFullAccess.
  // (The called side's service also needs the account granted in full: kNotAuthorised.)
  std::optional<int32_t> PayingAccount(int64_t blankId, int32_t& error);
  Outcome CreateService(const ServiceRequest& request);
  Outcome StartService(int32_t serviceId, const std::string& notes);
  Outcome UpdateService(int32_t serviceId, int32_t duration, double requestTime, bool final,
                        const std::string& notes);
  // reason 501 and above is an abnormal finish.
  Outcome FinishService(int32_t serviceId, int32_t duration, double time, int32_t reason,
                        const std::string& notes);
  // 31: keeps the refusal; the price the refused notes would have cost.
  int64_t RegisterRefusal(int32_t blankNumber, int32_t kind, double time, const std::string& phone,
                          const std::string& text);
  // 71: the talk seconds the blank's account pays for at the phone's zone rate (2147483647
  // without a rate or a limit), nullopt without an account.
  std::optional<int32_t> TalkLimit(int64_t blankId, std::string_view phone);
  // 72: what the notes and minutes of talk to the phone cost.
  int64_t Cost(std::string_view notes, std::string_view phone, int32_t minutes);

 private:
  struct Row;  // a service's row as the requests need it
  struct Money {
    int32_t type = kDebit;
    int64_t balance = 0, held = 0;
  };
  // A transfer as the engine writes it: posted at once (its postings with it) when posted is
  // not 0 or resolved is set, pending otherwise.
  struct NewTransfer {
    std::string key;
    const char* purpose = "funding";
    std::optional<int32_t> serviceId;
    int32_t from = 0, to = 0;
    int64_t posted = 0;
    bool resolved = false;
  };
  std::optional<Money> MoneyOf(int32_t accountId);
  int64_t AddTransfer(const NewTransfer& transfer);
  // The system's account of the role ("funding", "revenue", "receivable") for the currency,
  // made when it has none yet.
  int32_t SystemAccount(const char* role, int32_t currencyId);
  int32_t CurrencyOf(int32_t accountId);
  std::optional<Outcome> AnswerGiven(int32_t serviceId, int32_t code, std::string_view request);
  void RememberAnswer(int32_t serviceId, int32_t code, std::string_view request,
                      const Outcome& outcome);
  void RecordUsage(const Row& service, const Usage& usage);
  // What an end charges: the order's price (its ended services' claims widened by the
  // ending one's) beyond what its ended services were charged.
  struct EndCharge {
    int64_t orderPrice = 0, used = 0;
  };
  Usage ChargeExpired(const Row& service, const EndCharge& charge);
  void PostService(const Row& row, int64_t used, const char* unused);
  std::optional<Outcome> RefuseFinish(int32_t serviceId, const std::optional<Row>& row);
  bool PayForFinish(const Row& row, int64_t used, bool abnormal, double time, Outcome& outcome);
  void NoteLastPayment(const Row& row, int64_t used, double time);
  std::map<int32_t, Service> ReadServices(Statement& s);
  std::optional<Row> LoadService(int32_t id);
  void CountRequest(int32_t id, const char* counter);
  void Stray(int32_t code, int32_t id);
  int64_t PerMinute(std::string_view phone);
  // The session of this engine that the blank's new services belong to.
  std::string OrderSession(int64_t blankId);
  // What the service's request says the order comes to: its report of the notes and the talk
  // added to the reports of the finished services of its blank's session and side.
  OrderClaim ClaimOf(const Row& service, std::string_view notes, int32_t duration);
  void KeepClaim(int32_t serviceId, const OrderClaim& claim);
  // The claims of the order's ended services (finished or expired, not voided) widened by
  // claim, and what the order's ended services were charged.
  OrderClaim EndedClaims(const Row& service, OrderClaim claim);
  int64_t ChargedToOrder(int64_t blankId);
  int64_t PriceOfClaim(const OrderClaim& claim);
  // Whether request 20 granted the service's blank its account with full access. A service
  // charges and holds nothing without it: the module opens the calling side's service when
  // the subscriber's call is answered, before the operator's execution authorises the account
  // in full, and an order whose account was never so authorised is never charged.
  bool GrantedInFull(const Row& service);
  bool Granted(int64_t blankId, int32_t accountId);
  // What the service is charged when it ends with the claim (nothing unless GrantedInFull).
  EndCharge ChargeAtEnd(const Row& service, const OrderClaim& claim);
  // What the order holds while the service makes the claim: as at the service's end, counting
  // the claims of the order's other open services too.
  int64_t HoldFor(const Row& service, const OrderClaim& claim);
  // The order's other open services give up what they hold; the service as it is then.
  Row TakeOrderHold(const Row& service);
  // After one of the order's services ended, the newest of its open ones holds what the
  // order's open services still claim.
  void HoldForRestOfOrder(int64_t blankId);
  // The service's request made the claim of the notes and talk: kept, and the order's hold
  // moved to the service; the balance it leaves (or would).
  int32_t ReserveForClaim(const Row& service, std::string_view notes, int32_t duration);
  // Moves the service's reservation to wanted when the account can bear it; the balance it
  // leaves (or would).
  int32_t Reserve(const Row& service, int64_t wanted);
  int32_t BalanceUnits(int64_t money);
  // SetBalance's posting, inside the caller's transaction.
  void PostBalance(int32_t id, int64_t balance);
  void ResolveTransfer(int32_t serviceId, const char* state, int64_t posted);
  int64_t Now() { return FClock(); }
  int64_t Setting(const char* name);
  void SetSetting(const char* name, int64_t value);

  std::shared_ptr<Database> FDbHolder;
  Database* FDb;
  std::function<int64_t()> FClock;
  int64_t FAdjustments = 0;
  // This engine's sessions of orders: a random name of the engine's own and a count.
  std::string FSessionPrefix;
  int64_t FSessionCount = 0;
  std::map<int64_t, std::string> FOrderSessions;
  std::set<int64_t> FOrdersNotKept;
};
