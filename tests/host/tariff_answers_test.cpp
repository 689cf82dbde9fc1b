// The tariff endpoint answering from the tariff engine: each request code, through Receive as
// the envelope hands records over, with records cut short, unknown accounts and services,
// lists longer than their room, and the services' requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/tariff_endpoint.h"
#include "store/tariff_engine.h"
#include "support/date_time.h"
#include "protocol/tariff_records.h"

namespace {
// The value needs more than 32 bits. Cut to 32 it would be 0x457, so a blank id narrowed on its
// way fails the comparisons with it.
constexpr int64_t kBlank = 0x200000457;
// The cast starts from the unsigned value, so this is 4294967295 with the upper half zero and not
// -1, which would set all 64 bits.
constexpr int64_t kNoBlank = int64_t(0xFFFFFFFFu);
// What the endpoint answers a code the engine leaves alone.
constexpr int32_t kDefaultError = 77, kDefaultStatus = 9;
constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0xCD;

// A request record as the module sends it: zero-filled, the header set, tarError and
// tarStatus preset 1 and 3; size bytes (the code's layout size unless given), followed by
// guard bytes the host must never touch.
class Record {
 public:
  // A size of 0 stands for the full layout size, so an empty record cannot be asked for. A smaller
  // size makes a record cut short, while View still describes it with the code's full layout.
  explicit Record(int32_t code, int64_t blankId = kBlank, size_t size = 0)
      : code_(code), size_(size ? size : TariffEndpoint::Layout(code).size) {
    // The whole buffer gets the guard value first and the record's part is then zeroed, which
    // leaves the guard only behind size_. Doing it the other way round would wipe out the zero
    // fill.
    bytes_.assign(size_ + kGuard, kGuardByte);
    std::fill_n(bytes_.begin(), size_, 0);
    // recSize carries the size actually sent, not the layout's, so a cut record states its own
    // length truthfully.
    Set("recSize", int64_t(size_));
    Set("requestCode", code);
    Set("timeout", 0x7FFFFFFF);
    Set("blankId", blankId);
    // The presets 1 and 3 differ from success (0) and from the defaults 77 and 9, so a test that
    // reads any of those knows the endpoint wrote it.
    Set("tarError", 1);
    Set("tarStatus", 3);
  }

  // Each call builds a new view over the same bytes, so what is set through a temporary view stays
  // in the record. The view is given size_ and not the buffer's length, which keeps the guard
  // outside it.
  BlockView View() { return BlockView(&TariffEndpoint::Layout(code_), bytes_.data(), size_); }
  // Header fields of a record too short for them are left out, as the bytes are not there.
  void Set(std::string_view field, int64_t value) {
    if (View().Has(field)) View().SetInt(field, value);
  }
  // Unlike Set, this does not ask Has first. Use it for fields that the chosen size holds; the
  // tests with cut records set no text.
  void SetText(std::string_view field, std::string_view text) { View().SetText(field, text); }
  int64_t Int(std::string_view field) { return View().Int(field); }
  std::string Text(std::string_view field) { return View().Text(field); }
  int32_t Status() { return int32_t(Int("tarStatus")); }
  int32_t Error() { return int32_t(Int("tarError")); }
  // Looks at the bytes from size_ to the end of the buffer. One changed byte there means a write
  // went past the record.
  bool GuardIntact() const {
    return std::all_of(bytes_.begin() + ptrdiff_t(size_), bytes_.end(),
                       [](uint8_t b) { return b == kGuardByte; });
  }
  uint8_t* Data() { return bytes_.data(); }

  // The endpoint is told size_ bytes, without the guard. The result says only that Receive took
  // the record: it is true for refused requests and for records without a whole header too, so the
  // outcome must be read from Status and Error.
  bool SendTo(TariffEndpoint& endpoint) {
    return endpoint.Receive({bytes_.data(), size_}, kDefaultError, kDefaultStatus);
  }

 private:
  // Kept beside the bytes because a very short record cannot hold its own code, and View needs the
  // code to find the layout.
  int32_t code_;
  size_t size_;
  std::vector<uint8_t> bytes_;
};

std::string Item(size_t i, const char* field) { return TariffEndpoint::Element("items", i, field); }
std::string Entry(size_t i, const char* field) {
  return TariffEndpoint::Element("entries", i, field);
}

class TariffAnswersTest : public ::testing::Test {
 protected:
  // Amounts are in ten-thousandths: account 1 is a debit account with 123.45, account 2 a credit
  // account with 0.50, and the marks X and Y cost 10.00 and 2.50. No rate is set here, so talk
  // time costs nothing until a test sets one.
  void SetUp() override {
    endpoint.UseEngine();
    // The last service's kind 11, amount 52500 and currency 840 differ from what a finish in these
    // tests would write (kind 12, currency 810), so a replaced last service can be told from an
    // untouched one.
    engine.AddAccount(1, {.phones = {"4950000001", "4951111111"},
                          .balance = 1234500,
                          .currencyId = 810,
                          .type = 0,
                          .fullAccess = true,
                          .lastService = {true, 11, lastTime, 52500, 840}});
    engine.AddAccount(2, {.phones = {"4952222222"},
                          .balance = 5000,
                          .currencyId = 978,
                          .type = 1,
                          .fullAccess = false,
                          .lastService = {}});
    engine.SetPrice("X", 100000);
    engine.SetPrice("Y", 25000);
  }

  // Request 5 for the blank: the phone becomes the blank's session phone.
  Record Open(const std::string& phone, int64_t blankId = kBlank) {
    // Only the delivery is checked here. The phone may name no account, and the caller judges the
    // answer from the returned record. The session outlives the record, as the engine keeps it
    // under the blank id.
    Record r(kTarOpenSession, blankId);
    r.SetText("callingNumber", phone);
    EXPECT_TRUE(r.SendTo(endpoint));
    return r;
  }

  int FCreated = 0;
  // Request 30 of the called side, once the account is granted in full (as an execution
  // does).
  int32_t Create(const std::string& notes, int64_t blankId = kBlank) {
    engine.Authorize(blankId, false);
    Record r(kTarCreateService, blankId);
    r.Set("side", 0);
    r.Set("kind", 12);
    // Each a service of its own: the module's services of one side start a second apart.
    r.View().SetDouble("startTime", 45000.5 + ++FCreated / 86400.0);
    r.SetText("phone", "4959999999");
    r.SetText("notes", notes);
    r.Set("channel", 4);
    r.SetText("callText", "89999999");
    EXPECT_TRUE(r.SendTo(endpoint));
    EXPECT_EQ(r.Status(), 0);
    return int32_t(r.Int("serviceId"));
  }

  // Requests 40, 50 and 60 for a service; the record as answered.
  Record ServiceRequest(int32_t code, int32_t id, const std::string& notes = "",
                        int32_t duration = 0) {
    // The record carries kBlank whichever blank created the service. The engine goes by serviceId,
    // so a service created for another blank keeps its own account, or none.
    Record r(code);
    r.Set("serviceId", id);
    r.SetText("notes", notes);
    if (code != kTarStartService) r.Set("duration", duration);
    // Only the finish carries a time, which becomes the time of the account's last service when
    // something is charged.
    if (code == kTarFinishService) r.View().SetDouble("time", finishTime);
    EXPECT_TRUE(r.SendTo(endpoint));
    return r;
  }

  TariffEndpoint endpoint;
  // Bound while the fixture is constructed, so it must be declared after endpoint, whose engine it
  // refers to. SetUp then makes the endpoint answer from that same engine.
  TariffEngine& engine = endpoint.Engine();
  // Returns a copy of the service as it is at the call, so it must be called again after each
  // request to see the change.
  TariffEngine::Service Service(int32_t id) { return engine.FindService(id).value(); }
  const TDateTime lastTime = EncodeDateTime(2024, 2, 1, 9, 30, 0, 0);
  const TDateTime finishTime = EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
};

TEST_F(TariffAnswersTest, OpeningASessionAnswersThePhonesInputZoneAndKeepsThePayingPhone) {
  engine.SetPhoneInputZone("4951111111", 42);
  struct {
    const char* phone;
    int32_t zone;
  } cases[] = {{"4951111111", 42}, {"3430000000", -1}};
  // The order matters, as both cases use one blank. The first phone names account 1 and is kept;
  // the second names none and must leave the first in place. It has no input zone either, which is
  // answered as -1.
  for (const auto& c : cases) {
    Record r = Open(c.phone);
    EXPECT_EQ(r.Status(), 0) << c.phone;
    EXPECT_EQ(r.Int("inputZone"), c.zone) << c.phone;
    EXPECT_EQ(r.Text("callingNumberText"), c.phone);
    // Only a phone that names an account becomes the blank's paying phone.
    EXPECT_EQ(engine.SessionPhone(kBlank), "4951111111");
  }
}

TEST_F(TariffAnswersTest, AuthorisesViewingForAKnownAccountAndFullAccessOnlyWhereAllowed) {
  struct {
    const char* phone;  // nullptr: the blank opened no session
    int32_t viewOnly;
    int32_t status, error;
  } cases[] = {
      {"4951111111", 1, 0, 0},
      {"4950000001", 0, 0, 0},  // any phone of the account
      {"4952222222", 1, 0, 0},
      {"4952222222", 0, TariffEngine::kRefused, TariffEngine::kNoFullAccess},
      {"3430000000", 1, TariffEngine::kRefused, TariffEngine::kNoAccount},
      {nullptr, 1, TariffEngine::kRefused, TariffEngine::kNoAccount},
  };
  int64_t blankId = kBlank;
  for (const auto& c : cases) {
    // A blank of its own for each case, because an earlier paying phone survives an unknown one.
    // On a shared blank, the last two cases would find the account of 4952222222 and not be
    // refused.
    ++blankId;
    if (c.phone) Open(c.phone, blankId);
    Record r(kTarAuthorize, blankId);
    r.Set("viewOnly", c.viewOnly);
    EXPECT_TRUE(r.SendTo(endpoint));
    const std::string what =
        std::string(c.phone ? c.phone : "none") + " viewOnly " + std::to_string(c.viewOnly);
    EXPECT_EQ(r.Status(), c.status) << what;
    EXPECT_EQ(r.Error(), c.error) << what;
  }
}

TEST_F(TariffAnswersTest, ReadsTheBlanksAccountIntoTheRecordTheModuleReads) {
  Open("4951111111");
  // The module's own structure is sent instead of a Record, so a member whose place differs from
  // the endpoint's layout shows up as a wrong value.
  tTarAccountRequest account{};
  account.header = {int32_t(sizeof account), kTarReadAccount, 0, 0x7FFFFFFF, kBlank, 1, 3, {}};
  EXPECT_TRUE(endpoint.Receive({reinterpret_cast<uint8_t*>(&account), sizeof account},
                               kDefaultError, kDefaultStatus));
  EXPECT_EQ(int32_t(account.header.tarStatus), 0);
  // This request answers the balance in ten-thousandths, where the service requests answer whole
  // units: 1234500 here is 123 there.
  EXPECT_EQ(int64_t(account.balance), 1234500);
  EXPECT_EQ(int32_t(account.currencyId), 810);
  EXPECT_EQ(int32_t(account.accountType), 0);
  EXPECT_EQ(int(account.lastServiceKnown), 1);
  EXPECT_EQ(int32_t(account.lastServiceKind), 11);
  EXPECT_EQ(double(account.lastServiceTime), lastTime);
  EXPECT_EQ(int64_t(account.lastPaymentAmount), 52500);
  EXPECT_EQ(int32_t(account.lastPaymentCurrencyId), 840);

  // A blank that never named a phone with an account: refused, nothing filled in.
  Record unknown(kTarReadAccount);
  unknown.View().SetInt("blankId", kBlank + 1);
  EXPECT_TRUE(unknown.SendTo(endpoint));
  EXPECT_EQ(unknown.Status(), TariffEngine::kRefused);
  EXPECT_EQ(unknown.Error(), TariffEngine::kNoAccount);
  // These are still the zeros of the new record, because a refusal writes only the error and the
  // status.
  EXPECT_EQ(unknown.Int("balance"), 0);
  EXPECT_EQ(unknown.Int("currencyId"), 0);
}

TEST_F(TariffAnswersTest, AnalysisAnswersTheLongestPrefixRecognisedInTheInputZone) {
  // Two rules of zone 7 match 84951234567, and the longer must win. 84957654321 matches only 8495.
  // The rule of zone 9 shows that a prefix counts only within its own zone.
  for (const TariffEngine::AnalysisRule& rule :
       {TariffEngine::AnalysisRule{7, "84951", "4951", "84951", "74951"},
        TariffEngine::AnalysisRule{7, "8495", "495", "8495", "7495"},
        TariffEngine::AnalysisRule{9, "8343", "343", "8343", "7343"}})
    engine.AddAnalysis(rule);
  struct {
    int32_t zone;
    const char* number;
    const char* recognised;
    const char* second;
  } cases[] = {
      {7, "84957654321", "8495", "495"},
      {7, "84951234567", "84951", "4951"},  // the longer of two
      {9, "84951234567", "", ""},           // another zone's prefix
      {7, "3431234567", "", ""},            // nothing recognised
  };
  // A number that nothing recognises is still answered with status 0 and empty prefixes, unlike
  // the zone request, which refuses a number it cannot place.
  for (const auto& c : cases) {
    Record r(kTarAnalyseNumber, kNoBlank);
    r.Set("inputZoneId", c.zone);
    r.SetText("number", c.number);
    EXPECT_TRUE(r.SendTo(endpoint));
    EXPECT_EQ(r.Status(), 0) << c.number;
    EXPECT_EQ(r.Text("recognisedPrefix"), c.recognised) << c.zone << " " << c.number;
    EXPECT_EQ(r.Text("secondPrefix"), c.second) << c.zone << " " << c.number;
  }
  Record r(kTarAnalyseNumber, kNoBlank);
  r.Set("inputZoneId", 7);
  r.SetText("number", "84951234567");
  r.SendTo(endpoint);
  EXPECT_EQ(r.Text("firstPrefix"), "84951");
  EXPECT_EQ(r.Text("thirdPrefix"), "74951");
}

TEST_F(TariffAnswersTest, AnErrorTextOfTheBaseWinsOverTheOneEveryBaseShares) {
  engine.SetErrorText(-1, 901, "общий");
  engine.SetErrorText(2, 901, "свой");
  engine.SetErrorText(2, 903, "только свой");
  const struct {
    int32_t dbIndex, code;
    std::optional<std::string> text;
  } cases[] = {{2, 901, "свой"},  {3, 901, "общий"}, {-1, 901, "общий"},
               {2, 903, "только свой"}, {3, 903, std::nullopt}, {2, 902, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(engine.ErrorText(c.dbIndex, c.code), c.text) << c.dbIndex << " " << c.code;
}

TEST_F(TariffAnswersTest, ZoneOfANumberIsTheLongestPrefixOrARefusal) {
  // The shorter prefix is added first, so an engine that took the first match would answer zone 3
  // for 84951234567 instead of 4.
  engine.AddNumberZone({"8495", 3, "Moscow"});
  engine.AddNumberZone({"849512", 4, "Zelenograd"});
  struct {
    const char* text;
    int32_t status, zone;
    const char* name;
  } cases[] = {{"84957654321", 0, 3, "Moscow"},
               {"84951234567", 0, 4, "Zelenograd"},
               {"3431234567", TariffEngine::kRefused, 0, ""}};
  for (const auto& c : cases) {
    Record r(kTarZoneOfNumber, kNoBlank);
    r.SetText("text", c.text);
    EXPECT_TRUE(r.SendTo(endpoint));
    EXPECT_EQ(r.Status(), c.status) << c.text;
    EXPECT_EQ(r.Int("zoneId"), c.zone) << c.text;
    EXPECT_EQ(r.Text("zoneName"), c.name) << c.text;
  }
}

TEST_F(TariffAnswersTest, ListsAnswerNoMoreThanTheRoomAskedForAndTheRecordHolds) {
  // 150 entries are more than any record holds, so each answer below is limited by the room asked
  // for or by the record, never by a lack of entries. The input zone names have 300 characters to
  // outgrow their field.
  for (int32_t i = 0; i < 150; ++i) {
    engine.AddCurrency({1000 + i, "CUR" + std::to_string(i)});
    engine.AddInputZone({2000 + i, std::string(300, char('a' + i % 26))});
    engine.AddOrderable({"S" + std::to_string(i), uint16_t(1000 + i), "@"});
  }
  // The cut sizes are the bytes before the list, some whole entries and part of one more. For
  // currencies 56 + 2 * 45 + 20 = 166 bytes leave two whole entries; for input zones 56 + 269 +
  // 100 = 425 leave one; for services 60 + 3 * 76 + 50 = 338 leave three. A partial entry is not
  // counted.
  struct {
    int32_t code;
    int32_t room;
    size_t size;  // 0: the whole record
    int64_t answered;
  } cases[] = {
      {kTarCurrencies, 100, 0, 100},
      {kTarCurrencies, 200, 0, 101},  // the record holds 101
      {kTarCurrencies, 3, 0, 3},
      {kTarCurrencies, -5, 0, 0},
      {kTarCurrencies, 100, 56 + 2 * 45 + 20, 2},  // the third entry is cut
      {kTarInputZones, 100, 0, 100},
      {kTarInputZones, 200, 0, 101},
      {kTarInputZones, 100, 56 + 269 + 100, 1},
      {kTarReadServices, 100, 0, 100},
      {kTarReadServices, 200, 0, 100},  // the record holds 100
      {kTarReadServices, 100, 60 + 3 * 76 + 50, 3},
  };
  for (const auto& c : cases) {
    Record r(c.code, kNoBlank, c.size);
    // The field serves both ways: it is sent as the room the caller has and comes back as the
    // number of entries answered. A negative room is answered with 0.
    r.Set("count", c.room);
    EXPECT_TRUE(r.SendTo(endpoint));
    const std::string what = std::to_string(c.code) + " room " + std::to_string(c.room) + " size " +
                             std::to_string(c.size);
    EXPECT_EQ(r.Status(), 0) << what;
    EXPECT_EQ(r.Int("count"), c.answered) << what;
    EXPECT_TRUE(r.GuardIntact()) << what;
    // With nothing answered this wraps round to the largest size_t, so last may be used only where
    // answered is above 0.
    const size_t last = size_t(c.answered) - 1;
    if (c.code == kTarReadServices) {
      if (c.answered > 0) {
        EXPECT_EQ(r.Int(Item(last, "code")), 1000 + int64_t(last)) << what;
        EXPECT_EQ(r.Text(Item(last, "mark")), "S" + std::to_string(last)) << what;
        EXPECT_EQ(r.Text(Item(last, "flagText")), "@") << what;
      }
    } else if (c.answered > 0) {
      // The expected entries come from the engine's own lists, so the check also needs the record
      // to keep their order.
      const auto entries = c.code == kTarCurrencies ? engine.Currencies() : engine.InputZones();
      EXPECT_EQ(r.Int(Entry(last, "id")), entries[last].id) << what;
      // A name longer than its room is cut to it.
      const size_t room = c.code == kTarCurrencies ? 33 : 257;
      EXPECT_EQ(r.Text(Entry(last, "name")), entries[last].name.substr(0, room)) << what;
    }
  }
}

TEST_F(TariffAnswersTest, FinishingChargesTheReportedMarksToTheBlanksAccount) {
  Open("4951111111");
  const int32_t id = Create("X,Y,X,Z");  // Z has no price
  // The account comes from the session phone of the blank, as the service's own phone names none.
  EXPECT_EQ(Service(id).accountId, 1);
  EXPECT_EQ(Service(id).notes, "X,Y,X,Z");
  EXPECT_EQ(Service(id).callText, "89999999");
  EXPECT_EQ(endpoint.Last(kTarCreateService)->Int("blankId"), kBlank);

  Record start = ServiceRequest(kTarStartService, id, "X,Y,X,Z");
  EXPECT_EQ(start.Status(), 0);
  // 123.45 less 22.50 to pay for the notes
  EXPECT_EQ(start.Int("balance"), 100);
  // X, Y, X and the unpriced Z: 100000 + 25000 + 100000 + 0. A mark named twice is counted twice.
  EXPECT_EQ(Service(id).pending, 225000);
  Record update = ServiceRequest(kTarUpdateService, id, "X", 65);
  EXPECT_EQ(update.Status(), 0);
  // The update's notes replace those of the start: 123.45 less 10.00 is 113.45, answered as 113.
  // Adding them up would have given 90.
  EXPECT_EQ(update.Int("balance"), 113);
  EXPECT_EQ(Service(id).lastDuration, 65);
  EXPECT_EQ(Service(id).pending, 100000) << "the update moves the reservation";
  EXPECT_EQ(engine.Balance(1), 1234500) << "nothing is posted before the finish";

  Record finish = ServiceRequest(kTarFinishService, id, "X,Y,X,Z", 70);
  EXPECT_EQ(finish.Status(), 0);
  EXPECT_EQ(finish.Int("result1"), 100) << "the balance the finish leaves";
  // The finish is charged by its own notes, not by the X of the last update. The 70 reported as
  // duration add nothing, as no rate is set.
  EXPECT_EQ(Service(id).charged, 225000);
  EXPECT_EQ(Service(id).pending, 0);
  const TariffEngine::Account account = *engine.FindAccount(1);
  EXPECT_EQ(account.balance, 1234500 - 225000);
  // Posting the charge also releases the hold, so the same money is not taken from the free
  // balance twice.
  EXPECT_EQ(engine.Held(1), 0);
  EXPECT_EQ(account.lastService.kind, 12);
  EXPECT_EQ(account.lastService.time, finishTime);
  EXPECT_EQ(account.lastService.amount, 225000);
  EXPECT_EQ(account.lastService.currencyId, 810);
  EXPECT_EQ(engine.NotFinishedOnce(), std::vector<int32_t>{});

  // A second finish gets the first one's answer, charges nothing and shows in the services'
  // requests.
  Record again = ServiceRequest(kTarFinishService, id, "X,Y,X,Z", 70);
  EXPECT_EQ(again.Status(), 0);
  EXPECT_EQ(again.Int("result1"), 100);
  EXPECT_EQ(engine.Balance(1), 1234500 - 225000);
  EXPECT_EQ(Service(id).starts, 1);
  EXPECT_EQ(Service(id).updates, 1);
  // Repeats are counted although they change no money, and a count other than one is what puts the
  // service in the list below.
  EXPECT_EQ(Service(id).finishes, 2);
  EXPECT_EQ(engine.NotFinishedOnce(), std::vector<int32_t>{id});

  // A later service of the same order is charged what it reports: the module reports each
  // mark once, so a double charge shows.
  const int32_t next = Create("Y");
  ServiceRequest(kTarStartService, next, "Y");
  ServiceRequest(kTarFinishService, next, "Y", 10);
  // Charged 25000 for its own Y, although the earlier service of this blank has already paid for
  // one.
  EXPECT_EQ(Service(next).charged, engine.PriceOf("Y"));
  EXPECT_EQ(engine.Balance(1), 1234500 - 225000 - engine.PriceOf("Y"));
}

TEST_F(TariffAnswersTest, ACreditAccountMayGoNegativeAndTheAnswersShowIt) {
  engine.AddAccount(3, {.phones = {"4953333333"},
                        .balance = 5000,
                        .currencyId = 978,
                        .type = TariffEngine::kCredit,
                        .fullAccess = true,
                        .lastService = {}});
  Open("4953333333");  // 0.5000 on the credit account
  const int32_t id = Create("X");
  ServiceRequest(kTarStartService, id, "X");
  // Whole units rounded down: 9.50 short reads -10, half a unit left reads 0.
  EXPECT_EQ(ServiceRequest(kTarUpdateService, id, "X", 10).Int("balance"), -10);
  EXPECT_EQ(ServiceRequest(kTarUpdateService, id, "", 11).Int("balance"), 0);
  EXPECT_EQ(ServiceRequest(kTarFinishService, id, "X,Y", 11).Status(), 0);
  EXPECT_EQ(engine.Balance(3), 5000 - 125000);

  Record account(kTarReadAccount);
  account.SendTo(endpoint);
  EXPECT_EQ(account.Int("balance"), 5000 - 125000);
}

TEST_F(TariffAnswersTest, ServiceRequestsOutOfTurnAreRefusedAndCounted) {
  Open("4951111111");
  // Never started, so an update must be refused, while a finish is still accepted at the end.
  const int32_t created = Create("");
  const int32_t started = Create("Y");  // another request: another service
  ServiceRequest(kTarStartService, started);
  // A start delivered again gets the first one's answer.
  EXPECT_EQ(ServiceRequest(kTarStartService, started).Status(), 0);
  struct {
    int32_t code, id, error;
  } cases[] = {
      {kTarUpdateService, created, TariffEngine::kServiceState},  // not started
      {kTarStartService, 999, TariffEngine::kNoService},
      {kTarUpdateService, 999, TariffEngine::kNoService},
      {kTarFinishService, 999, TariffEngine::kNoService},
  };
  for (const auto& c : cases) {
    Record r = ServiceRequest(c.code, c.id);
    EXPECT_EQ(r.Status(), TariffEngine::kRefused) << c.code << " " << c.id;
    EXPECT_EQ(r.Error(), c.error) << c.code << " " << c.id;
  }
  // The refused update is counted on the service it named. The three requests for 999 have no
  // service to count on and go to the stray counter.
  EXPECT_EQ(Service(created).updates, 1);
  EXPECT_EQ(Service(started).starts, 2);
  EXPECT_EQ(engine.StrayServiceRequests(), 3);

  // A service that was only created is finished too, and charges nothing without notes.
  EXPECT_EQ(ServiceRequest(kTarFinishService, created).Status(), 0);
  // This service was created with Y, but its finish reports no notes, so nothing is charged and
  // the balance stays whole.
  EXPECT_EQ(ServiceRequest(kTarFinishService, started).Status(), 0);
  EXPECT_EQ(engine.NotFinishedOnce(), std::vector<int32_t>{});
  EXPECT_EQ(engine.Balance(1), 1234500);
  EXPECT_EQ(engine.FindAccount(1)->lastService.kind, 11) << "no charge, no last service";
}

// A service nobody may pay for is never opened: not for a blank whose session names no
// account (whoever the request's phone is), nor for an account that allows viewing only. The
// refusal's text is in every database, for the module to show.
TEST_F(TariffAnswersTest, AServiceNobodyMayPayForIsRefusedWithItsText) {
  const struct {
    const char* what;
    std::string sessionPhone;  // empty: no request 5
    int32_t error;
  } cases[] = {
      {"no session phone", "", TariffEngine::kNoAccount},
      {"a phone of no account", "4957777777", TariffEngine::kNoAccount},
      {"a view-only account", "4952222222", TariffEngine::kNoFullAccess},
  };
  int64_t blankId = kBlank + 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.sessionPhone.empty()) Open(c.sessionPhone, ++blankId);
    Record r(kTarCreateService, blankId);
    r.SetText("phone", "4951111111");  // the phone of an account that may pay
    r.SetText("notes", "Y");
    EXPECT_TRUE(r.SendTo(endpoint));
    EXPECT_EQ(r.Status(), TariffEngine::kRefused);
    EXPECT_EQ(r.Error(), c.error);
    EXPECT_FALSE(engine.ErrorText(2, c.error).value_or("").empty());
  }
  EXPECT_TRUE(engine.Services().empty());
  EXPECT_EQ(engine.Balance(1), 1234500);
  EXPECT_EQ(engine.Held(1), 0);
  // Nor does the database open one, whoever writes to it.
  EXPECT_THROW(engine.Db().Exec("INSERT INTO services (request_key, blank_id, account_id, side,"
                                " kind, channel, phone, call_text, start_time, touched_at)"
                                " VALUES ('x', 1, 2, 0, 12, 0, '', '', 0, 0)"),
               DatabaseError);
}

TEST_F(TariffAnswersTest, LimitsCostsPairsAndRefusalsAreAnsweredFromRatesAndPrices) {
  engine.AddNumberZone({"8495", 495, "Moscow"});
  engine.SetRate(495, 20000);  // 2.0000 a minute
  Open("4951111111");          // 123.45 on the debit account

  Record limit(kTarQueryLimit);
  limit.SetText("phone", "84951234567");
  EXPECT_TRUE(limit.SendTo(endpoint));
  EXPECT_EQ(limit.Status(), 0);
  // 123.45 at 2.00 a minute pays for 61.7 minutes. Only whole ones count, and the answer is in
  // seconds: 61 * 60 = 3660.
  EXPECT_EQ(limit.Int("answer"), 61 * 60) << "whole minutes the balance pays for";
  Record local(kTarQueryLimit);
  local.SetText("phone", "3430000000");
  local.SendTo(endpoint);
  // The largest 32-bit value stands for no limit, so it loses to a real limit when the pair below
  // takes the smaller of the two.
  EXPECT_EQ(local.Int("answer"), 2147483647) << "no rate, no limit";

  Record pair(kTarQueryPair);
  pair.Set("count", 2);
  pair.SetText(TariffEndpoint::Element("subRecords", 0, "phone"), "3430000000");
  pair.SetText(TariffEndpoint::Element("subRecords", 1, "phone"), "84951234567");
  pair.SendTo(endpoint);
  EXPECT_EQ(pair.Int("answer"), 61 * 60) << "the smaller of the two";

  Record cost(kTarQueryCost, kBlank);
  cost.SetText("phone", "84951234567");
  cost.SetText("text", "X,Y");
  cost.Set("value2", 3);
  cost.SendTo(endpoint);
  // value2 counts minutes: 10.00 for X, 2.50 for Y and three minutes at 2.00 make 18.50, or
  // 185000.
  EXPECT_EQ(cost.Int("cost"), 100000 + 25000 + 3 * 20000);

  Record refusal(kTarRegisterRefusal);
  refusal.SetText("text", "Y");
  refusal.SendTo(endpoint);
  EXPECT_EQ(refusal.Status(), 0);
  EXPECT_EQ(refusal.Int("money"), 25000);
  EXPECT_EQ(engine.Balance(1), 1234500) << "a refusal charges nothing";

  // No session was opened for this blank and no phone is set, so there is no account whose balance
  // could give a limit.
  Record noAccount(kTarQueryLimit, kBlank + 1);
  noAccount.SendTo(endpoint);
  EXPECT_EQ(noAccount.Error(), TariffEngine::kNoAccount);
}

TEST_F(TariffAnswersTest, ScriptsWinAndUnknownCodesKeepTheDefault) {
  Open("4951111111");
  // The engine could answer this request with 1234500, so reading 5 shows that the script is asked
  // before it.
  endpoint.Script(kTarReadAccount, {[](BlockView& r) { r.SetInt("balance", 5); }, 0, 0, true});
  Record scripted(kTarReadAccount);
  scripted.SendTo(endpoint);
  EXPECT_EQ(scripted.Int("balance"), 5);

  Record unknown(999);
  EXPECT_TRUE(unknown.SendTo(endpoint));
  // Both presets are replaced by the defaults that SendTo passes, so an unknown code is answered
  // and not left as it was sent.
  EXPECT_EQ(unknown.Status(), kDefaultStatus);
  EXPECT_EQ(unknown.Error(), kDefaultError);

  endpoint.Unscript(kTarReadAccount);
  // Both steps are needed: with the script gone but the engine still in use, the account would be
  // answered with status 0.
  endpoint.UseEngine(false);
  Record unused(kTarReadAccount);
  unused.SendTo(endpoint);
  EXPECT_EQ(unused.Status(), kDefaultStatus);
  EXPECT_EQ(unused.Int("balance"), 0);
}

TEST_F(TariffAnswersTest, ARecordShorterThanItsLayoutIsNeverWrittenBeyond) {
  Open("4951111111");
  // The account record cut inside the last service's kind: what fits is answered.
  Record account(kTarReadAccount, kBlank, 75);
  EXPECT_TRUE(account.SendTo(endpoint));
  EXPECT_EQ(account.Status(), 0);
  EXPECT_EQ(account.Int("accountType"), 0);
  EXPECT_EQ(account.Int("lastServiceKnown"), 1);
  // The size of 75 ends inside this field, and a field that is there only in part counts as
  // absent. The fields before it are answered and the request succeeds.
  EXPECT_FALSE(account.View().Has("lastServiceKind"));
  EXPECT_TRUE(account.GuardIntact());

  // Too short for a field the request needs: refused, the engine unchanged.
  struct {
    int32_t code;
    size_t size;
    int32_t status;  // -1: the header itself is cut, nothing is written
  } cases[] = {
      {kTarCreateService, 1200, TariffEngine::kRefused},  // no room for the call text
      {kTarOpenSession, 80, TariffEngine::kRefused},
      {kTarFinishService, 600, TariffEngine::kRefused},
      {kTarZoneOfNumber, 100, TariffEngine::kRefused},
      {kTarCurrencies, 50, TariffEngine::kRefused},  // no room for the count
      {kTarAuthorize, 20, -1},
      {kTarReadAccount, 6, -1},  // not even the code
  };
  // Taken before the loop, so that a service created from a cut record would show afterwards.
  const size_t services = engine.Services().size();
  for (const auto& c : cases) {
    // A blank without a session, so that a session opened from the cut record would show in the
    // check after the loop.
    Record r(c.code, kBlank + 1, c.size);
    EXPECT_TRUE(r.SendTo(endpoint)) << c.code;
    // Where the header is cut, the record has no whole status and error to read, so only the guard
    // can be checked.
    if (c.status >= 0) {
      EXPECT_EQ(r.Status(), c.status) << c.code;
      EXPECT_EQ(r.Error(), TariffEngine::kBadRecord) << c.code;
    }
    EXPECT_TRUE(r.GuardIntact()) << c.code;
  }
  EXPECT_EQ(engine.Services().size(), services);
  EXPECT_EQ(engine.SessionPhone(kBlank + 1), std::nullopt);
  // The cut finish is turned down before it reaches the engine's services, so it is not counted as
  // a request for an unknown one.
  EXPECT_EQ(engine.StrayServiceRequests(), 0);
}
}  // namespace
