// The tariff engine's ledger keeps its promises whatever the module's requests do: requests
// delivered twice or out of order leave the ledger of one clean delivery, a debit account
// never goes negative, an unfinished service is voided after its timeout, and every transfer's
// postings sum to zero, with the schema refusing what the engine must never do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ledger_audit.h"
#include "tariff_books.h"

namespace {
class TariffLedgerTest : public ::testing::Test, protected Books {};

TEST_F(TariffLedgerTest, RequestsDeliveredTwiceOrOutOfOrderLeaveTheLedgerOfOneCleanDelivery) {
  struct Update {
    double time;
    int32_t duration;
    bool final;
  };
  const std::vector<Update> inOrder = {{1, 60, false}, {2, 120, false}, {3, 185, true}};
  struct Delivery {
    const char* what;
    int createTimes = 1, startTimes = 1, finishTimes = 1;
    std::vector<Update> updates;
  };
  const Delivery deliveries[] = {
      {"clean", 1, 1, 1, inOrder},
      {"30 twice", 2, 1, 1, inOrder},
      {"40 twice", 1, 2, 1, inOrder},
      {"50s twice", 1, 1, 1, {inOrder[0], inOrder[0], inOrder[1], inOrder[2], inOrder[2]}},
      {"60 twice", 1, 1, 2, inOrder},
      {"50s reversed", 1, 1, 1, {inOrder[2], inOrder[1], inOrder[0]}},
      {"50s shuffled", 1, 1, 1, {inOrder[1], inOrder[0], inOrder[2], inOrder[1]}},
  };
  std::string cleanBeforeFinish, cleanAfter;
  for (const Delivery& d : deliveries) {
    SCOPED_TRACE(d.what);
    Books fresh;
    TariffEngine& e = fresh.engine;
    int32_t id = 0;
    const TariffEngine::ServiceRequest request = fresh.Request();
    for (int i = 0; i < d.createTimes; ++i) {
      const TariffEngine::Outcome created = e.CreateService(request);
      EXPECT_TRUE(id == 0 || created.serviceId == id) << "the same request, the same service";
      id = created.serviceId;
    }
    for (int i = 0; i < d.startTimes; ++i) e.StartService(id, "X");
    for (const Update& u : d.updates)
      EXPECT_EQ(e.UpdateService(id, u.duration, u.time, u.final, "X").error, 0);
    const std::string beforeFinish = fresh.Ledger();
    for (int i = 0; i < d.finishTimes; ++i) e.FinishService(id, 185, 4, 0, "X");
    const std::string after = fresh.Ledger();
    if (cleanAfter.empty()) {
      cleanBeforeFinish = beforeFinish;
      cleanAfter = after;
      // X and four started minutes of talk at 2.00 reserved, then posted.
      EXPECT_EQ(e.FindService(id)->charged, 30 * kUnit + 4 * 2 * kUnit);
      EXPECT_EQ(e.Balance(1), 500 * kUnit - 38 * kUnit);
    }
    EXPECT_EQ(beforeFinish, cleanBeforeFinish);
    EXPECT_EQ(after, cleanAfter);
    EXPECT_EQ(e.Services().size(), 1u);
    fresh.ExpectBalancedPostings();
  }
}

// Each service is charged what it reports; the talk is priced on the called side only, so
// the two services of one order that both report its talk charge it once.
TEST_F(TariffLedgerTest, EachServiceChargesWhatItReportsAndTheTalkOnTheCalledSide) {
  TariffEngine::ServiceRequest calling = Request(kBlank, "");
  calling.side = TariffEngine::kCallingSide;
  calling.phone = "84950000000";  // a rated zone, as an incoming caller's may be
  const int32_t a = engine.CreateService(calling).serviceId;
  const int32_t b = engine.CreateService(Request(kBlank, "X")).serviceId;
  for (int32_t id : {a, b}) engine.StartService(id, id == b ? "X" : "");
  EXPECT_EQ(engine.FinishService(a, 125, 1, 0, "").error, 0);
  EXPECT_EQ(engine.FinishService(b, 125, 1, 0, "X").error, 0);
  EXPECT_EQ(engine.FindService(a)->charged, 0);
  EXPECT_EQ(engine.FindService(b)->charged, 36 * kUnit) << "X and three started minutes";

  // A later service of the same order reports only what is new, and is charged just that.
  const int32_t again = engine.CreateService(Request(kBlank, "X")).serviceId;
  engine.StartService(again, "X");
  EXPECT_EQ(engine.FinishService(again, 61, 1, 0, "X").error, 0);
  EXPECT_EQ(engine.FindService(again)->charged, 34 * kUnit);
  EXPECT_EQ(engine.Balance(1), (500 - 36 - 34) * kUnit);
  ExpectBalancedPostings();
}

// A program that dropped the ledger's guards and wrote behind the engine: the audit names
// each promise it broke, and the check at open what the balances, the sums kept of their
// postings and the holds show of it.
TEST(LedgerAuditTest, NamesEachBrokenPromise) {
  struct Tampering {
    const char* sql;
    const char* fault;
    const char* atOpen;  // what the check at open names of it; nullptr: nothing
  } tamperings[] = {
      {"UPDATE accounts SET balance = balance + 1 WHERE id = 1", "account 1 balance",
       "account 1 balance"},
      {"UPDATE accounts SET held = held + 1 WHERE id = 1", "account 1 held", "account 1 held"},
      {"DELETE FROM postings WHERE amount > 0 AND transfer_id = (SELECT max(transfer_id) FROM"
       " postings)",
       "sum to", nullptr},
      // A pair of postings removed: the balances and their sums kept still count them.
      {"DELETE FROM postings WHERE transfer_id = (SELECT max(transfer_id) FROM postings)",
       "is posted with", nullptr},
      // ... and with the balances written to match them, the sums kept do not.
      {"DELETE FROM postings WHERE transfer_id = (SELECT max(transfer_id) FROM postings);"
       " UPDATE accounts SET balance = (SELECT coalesce(sum(amount), 0) FROM postings p"
       " WHERE p.account_id = accounts.id)",
       "is posted with", "account 1 balance"},
      {"UPDATE posting_sums SET postings = postings + 1 WHERE account_id = 1",
       "account 1: the sums kept say", nullptr},
      {"UPDATE accounts SET balance = balance + 7 WHERE role = 'revenue'; UPDATE accounts SET"
       " balance = balance - 7 WHERE role = 'funding'",
       "the revenue account -2 holds", "balance"},
      {"UPDATE services SET charged = charged + 1", "its transfer is posted with", nullptr},
      {"DELETE FROM usage_records", "is finished with no usage record", nullptr},
      // The order's mark charged a second time by a record of its own.
      {"UPDATE usage_records SET amount = amount + 300000, posted = posted + 300000", "was charged",
       nullptr},
  };
  for (const Tampering& t : tamperings) {
    SCOPED_TRACE(t.sql);
    Books books;
    TariffEngine& e = books.engine;
    const int32_t id = e.CreateService(books.Request()).serviceId;
    e.StartService(id, "X");
    ASSERT_EQ(e.FinishService(id, 125, 1, 0, "X").error, 0);
    ASSERT_EQ(AuditLedger(e.Db()), std::vector<std::string>{});

    std::string drop;
    Statement& triggers = e.Db().Prepare("SELECT name FROM sqlite_schema WHERE type = 'trigger'");
    while (triggers.Step()) drop += "DROP TRIGGER " + triggers.Text(0) + ";";
    triggers.Reset();
    e.Db().Exec(drop + t.sql);
    const auto all = [&](const std::vector<std::string>& faults) {
      std::string lines;
      for (const std::string& fault : faults) lines += fault + "\n";
      return lines;
    };
    EXPECT_NE(all(AuditLedger(e.Db())).find(t.fault), std::string::npos) << t.fault;
    const std::string atOpen = all(AuditLedger(e.Db(), LedgerAuditScope::AtOpen));
    if (t.atOpen)
      EXPECT_NE(atOpen.find(t.atOpen), std::string::npos) << atOpen;
    else
      EXPECT_EQ(atOpen, "");
  }
}

TEST_F(TariffLedgerTest, ADebitAccountNeverGoesNegative) {
  engine.SetBalance(1, 50 * kUnit);
  engine.SetSessionPhone(kBlank + 1, "111");  // a second order on the same account
  engine.Authorize(kBlank + 1, false);  // granted in full, as an execution does
  const int32_t first = engine.CreateService(Request(kBlank, "X")).serviceId;
  EXPECT_EQ(engine.Held(1), 30 * kUnit);

  // 40.00 wanted where 20.00 is free: nothing more is held, the answer says what is missing.
  const TariffEngine::Outcome second = engine.CreateService(Request(kBlank + 1, "Y"));
  EXPECT_EQ(second.balance, -20);
  EXPECT_EQ(engine.Held(1), 30 * kUnit);
  EXPECT_EQ(engine.StartService(second.serviceId, "Y").balance, -20);

  // Its finish is not posted: refused, answering the balance it would leave; the service
  // stays open for the same finish sent again.
  const TariffEngine::Outcome refused = engine.FinishService(second.serviceId, 0, 1, 0, "Y");
  EXPECT_EQ(refused.error, TariffEngine::kInsufficientFunds);
  EXPECT_EQ(refused.balance, -20);
  EXPECT_EQ(engine.FindService(second.serviceId)->charged, 0);
  EXPECT_EQ(engine.FindService(second.serviceId)->state, TariffEngine::ServiceState::Started);
  EXPECT_EQ(engine.Balance(1), 50 * kUnit);
  EXPECT_EQ(engine.Held(1), 30 * kUnit);

  // The first one, held all along, is paid; a finish that would take the rest and more is not.
  EXPECT_EQ(engine.FinishService(first, 0, 1, 0, "X").error, 0);
  EXPECT_EQ(engine.Balance(1), 20 * kUnit);
  const int32_t third = engine.CreateService(Request(kBlank + 1, "X,X")).serviceId;
  EXPECT_EQ(engine.FinishService(third, 0, 1, 0, "X,X").balance, -40);
  EXPECT_EQ(engine.Balance(1), 20 * kUnit);
  EXPECT_EQ(engine.FinishService(third, 0, 501, 0, "").error, 0) << "an abnormal end voids it";

  // After a top-up the refused finish, sent again, posts.
  engine.SetBalance(1, 60 * kUnit);
  EXPECT_EQ(engine.FinishService(second.serviceId, 0, 1, 0, "Y").error, 0);
  EXPECT_EQ(engine.Balance(1), 20 * kUnit);
  EXPECT_EQ(engine.Held(1), 0);

  // The schema refuses a hold beyond the credits, whoever asks.
  const int32_t fourth = engine.CreateService(Request(kBlank, "")).serviceId;
  EXPECT_THROW(engine.Db().Exec("UPDATE transfers SET held = 200001 WHERE request_key = 'service:" +
                                std::to_string(fourth) + "'"),
               DatabaseError);
  EXPECT_THROW(engine.SetBalance(1, -1), DatabaseError);
  EXPECT_EQ(engine.Balance(1), 20 * kUnit);
  ExpectBalancedPostings();
}

// An unfinished service is charged what its requests reported once its reservation times
// out: its account pays what it can, the receivable owes the rest, and a usage record says so.
TEST_F(TariffLedgerTest, AnUnfinishedServiceIsListedOpenAndChargedWhatItReportedAfterItsTimeout) {
  engine.SetReservationTimeout(3600);
  const int32_t lost = engine.CreateService(Request()).serviceId;
  engine.StartService(lost, "X");
  const int32_t finished = engine.CreateService(Request(kBlank, "Y")).serviceId;
  engine.FinishService(finished, 0, 1, 0, "");
  EXPECT_EQ(engine.OpenServices(), std::vector<int32_t>{lost});
  EXPECT_EQ(engine.Held(1), 30 * kUnit);

  // An update keeps it alive: the timeout counts from the last request it took.
  now += 3000;
  engine.UpdateService(lost, 30, 1, false, "X");
  now += 3599;
  EXPECT_EQ(engine.ExpireReservations(), std::vector<int32_t>{});
  now += 1;
  EXPECT_EQ(engine.ExpireReservations(), std::vector<int32_t>{lost});
  EXPECT_EQ(engine.ExpireReservations(), std::vector<int32_t>{}) << "voided once";
  EXPECT_EQ(engine.OpenServices(), std::vector<int32_t>{});
  EXPECT_EQ(engine.ExpiredServices(), std::vector<int32_t>{lost});
  EXPECT_EQ(engine.Held(1), 0);
  // X and the update's started minute of talk.
  EXPECT_EQ(engine.Balance(1), 500 * kUnit - 32 * kUnit);

  // The finish that comes after all is refused and charges nothing more.
  EXPECT_EQ(engine.FinishService(lost, 30, 2, 0, "X").error, TariffEngine::kServiceState);
  EXPECT_EQ(engine.Balance(1), 500 * kUnit - 32 * kUnit);

  // A debit account that cannot bear it all pays what it has; the receivable owes the rest.
  engine.SetSessionPhone(kBlank + 1, "111");  // another order on the account
  engine.Authorize(kBlank + 1, false);  // granted in full, as an execution does
  const int32_t costly = engine.CreateService(Request(kBlank + 1, "")).serviceId;
  engine.StartService(costly, "");
  engine.UpdateService(costly, 300 * 60, 1, false, "Y");  // 600.00 of talk, 40.00 of Y
  now += 3600;
  EXPECT_EQ(engine.ExpireReservations(), std::vector<int32_t>{costly});
  EXPECT_EQ(engine.Balance(1), 0);
  EXPECT_EQ(engine.Balance(TariffEngine::kReceivableAccount), -(640 - 468) * kUnit)
      << "the receivable pays the revenue what the customer owes";
  const std::vector<TariffEngine::UsageRecord> usage = engine.UsageRecords();
  ASSERT_EQ(usage.size(), 3u);
  EXPECT_EQ(usage[0].outcome, "expired");
  EXPECT_EQ(usage[0].posted, 32 * kUnit);
  EXPECT_EQ(usage[1].outcome, "posted");
  EXPECT_EQ(usage[2].outcome, "expired");
  EXPECT_EQ(usage[2].seconds, 300 * 60);
  EXPECT_EQ(usage[2].amount, 640 * kUnit);
  EXPECT_EQ(usage[2].posted, 468 * kUnit);
  EXPECT_EQ(usage[2].receivable, (640 - 468) * kUnit);
  ExpectBalancedPostings();

  // A new service expires what has waited too long on its own (the default: one day).
  TariffEngine other;
  int64_t clock = 0;
  other.SetClock([&clock] { return clock; });
  TariffEngine::Account account;
  account.phones = {"111"};
  account.balance = 100 * kUnit;
  other.AddAccount(1, account);
  other.SetSessionPhone(kBlank, "111");
  other.Authorize(kBlank, false);  // granted in full, as an execution does
  const int32_t old = other.CreateService(Request()).serviceId;
  clock += 86400;
  other.CreateService(Request(kBlank, "Y"));
  EXPECT_EQ(other.ExpiredServices(), std::vector<int32_t>{old});
}

TEST_F(TariffLedgerTest, PostingsSumToZeroAndNeitherPostingsNorResolvedTransfersChange) {
  TariffEngine::Account credit;
  credit.phones = {"222"};
  credit.balance = 10 * kUnit;
  credit.type = TariffEngine::kCredit;
  engine.AddAccount(2, credit);
  engine.SetSessionPhone(kBlank + 1, "222");
  engine.Authorize(kBlank + 1, false);  // granted in full, as an execution does
  for (int64_t blank : {kBlank, kBlank + 1}) {
    const int32_t id = engine.CreateService(Request(blank, "X,Y")).serviceId;
    engine.StartService(id, "X,Y");
    engine.UpdateService(id, 61, 1, true, "X,Y");
    engine.FinishService(id, 61, 2, 0, "X,Y");
  }
  const int32_t abnormal = engine.CreateService(Request(kBlank + 1, "X")).serviceId;
  engine.FinishService(abnormal, 10, 2, 501, "X");
  engine.SetBalance(1, 7 * kUnit);
  EXPECT_EQ(engine.Balance(1), 7 * kUnit);
  EXPECT_EQ(engine.Balance(2), 10 * kUnit - 74 * kUnit) << "a credit account may go below zero";
  EXPECT_EQ(engine.FindService(abnormal)->charged, 0) << "an abnormal finish is voided";
  EXPECT_EQ(engine.Balance(TariffEngine::kRevenueAccount), 2 * 74 * kUnit);
  ExpectBalancedPostings();

  // Whoever writes to the file: money moves only as the ledger moves it.
  TariffEngine::Account rouble;
  rouble.currencyId = 810;
  engine.AddAccount(3, rouble);
  const std::string ledgerBefore = Ledger();
  for (const char* sql :
       {"UPDATE postings SET amount = 0", "DELETE FROM postings",
        "UPDATE transfers SET state = 'voided' WHERE state = 'posted'",
        "UPDATE transfers SET state = 'pending' WHERE state = 'voided'",
        "UPDATE transfers SET debit_account = 2 WHERE debit_account = 1", "DELETE FROM transfers",
        "UPDATE services SET state = 'started' WHERE state = 'finished'", "DELETE FROM services",
        "UPDATE usage_records SET posted = 0", "DELETE FROM usage_records",
        "UPDATE accounts SET balance = balance + 1000000 WHERE id = 1",
        "UPDATE accounts SET held = 5 WHERE id = 2", "UPDATE accounts SET currency_id = 810",
        "DELETE FROM accounts WHERE id = 2",
        // A posting of a transfer that does not say so, or a second one of its account.
        "INSERT INTO postings (transfer_id, account_id, amount, created_at)"
        " SELECT transfer_id, account_id, amount, 0 FROM postings LIMIT 1",
        // Money of one currency into an account of another.
        "INSERT INTO transfers (request_key, purpose, currency_id, debit_account,"
        " credit_account, posted, state, created_at) VALUES ('x', 'funding', 0, -1, 3, 1,"
        " 'posted', 0)",
        // A credit beyond 64 bits: the balance would leave the integers.
        "BEGIN; INSERT INTO transfers (request_key, purpose, currency_id, debit_account,"
        " credit_account, posted, state, created_at) VALUES ('big', 'funding', 0, -1, 2,"
        " 9223372036854775807, 'posted', 0); INSERT INTO postings (transfer_id, account_id,"
        " amount, created_at) SELECT id, 2, 9223372036854775807, 0 FROM transfers"
        " WHERE request_key = 'big'; COMMIT"}) {
    EXPECT_THROW(engine.Db().Exec(sql), DatabaseError) << sql;
    engine.Db().Rollback();
  }
  EXPECT_EQ(Ledger(), ledgerBefore);
  ExpectBalancedPostings();
}
// An account comes with its opening balance or not at all, whatever the balance.
TEST(TariffAccountTest, AnAccountIsAddedWithItsOpeningBalanceOrNotAtAll) {
  const struct {
    int32_t type;
    int64_t balance;
    bool added;
  } cases[] = {{TariffEngine::kDebit, -10 * kUnit, false},
               {TariffEngine::kCredit, -10 * kUnit, true},
               {TariffEngine::kDebit, 0, true},
               {TariffEngine::kDebit, 500 * kUnit, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " balance " << c.balance);
    TariffEngine engine;
    TariffEngine::Account account;
    account.type = c.type;
    account.phones = {"700"};
    account.balance = c.balance;
    if (c.added) {
      engine.AddAccount(7, account);
      EXPECT_EQ(engine.Balance(7), c.balance);
      EXPECT_EQ(engine.AccountOfPhone("700"), 7);
    } else {
      EXPECT_THROW(engine.AddAccount(7, account), DatabaseError);
      EXPECT_EQ(engine.AccountOfPhone("700"), std::nullopt);
      EXPECT_EQ(engine.Db().QueryInt("SELECT count(*) FROM accounts WHERE id = 7"), 0);
    }
  }
}

// Prices that sum beyond 64 bits refuse the request rather than post a wrapped amount.
TEST_F(TariffLedgerTest, PricesSummingBeyondSixtyFourBitsRefuseTheRequestAndPostNothing) {
  engine.SetPrice("Z", 999'999'999'999'999'999);
  const int32_t id = engine.CreateService(Request(kBlank, "X")).serviceId;
  engine.StartService(id, "X");
  const std::string before = Ledger();
  EXPECT_THROW(engine.UpdateService(id, 0, 1, true, "Z,Z,Z,Z,Z,Z,Z,Z,Z,Z"), DatabaseError);
  EXPECT_THROW(engine.FinishService(id, 0, 2, 4, "Z,Z,Z,Z,Z,Z,Z,Z,Z,Z"), DatabaseError);
  EXPECT_EQ(Ledger(), before);
  EXPECT_THROW(engine.Cost("Z,Z,Z,Z,Z,Z,Z,Z,Z,Z", kCalled, 0), DatabaseError);
  ExpectBalancedPostings();
}
// Seeding a fresh database is all or nothing: a seed that fails leaves no part of the others.
TEST(TariffAccountTest, ASeedThatFailsLeavesTheDatabaseAsItWas) {
  TariffEngine engine;
  engine.AddCurrency({810, "RUB"});  // the demo seed adds this currency too
  engine.SetErrorText(-1, TariffEngine::kNoAccount, "свой");  // the texts' seed sets it again
  EXPECT_THROW(engine.SeedWhenFresh({"error_texts", "demo"}), DatabaseError);
  EXPECT_EQ(engine.ErrorText(-1, TariffEngine::kNoAccount), "свой");
  EXPECT_EQ(engine.Db().QueryInt("SELECT count(*) FROM currencies"), 1);
  TariffEngine fresh;
  EXPECT_TRUE(fresh.SeedWhenFresh({"error_texts", "demo"}));
  EXPECT_FALSE(fresh.SeedWhenFresh({"error_texts", "demo"})) << "seeded once";
}
}  // namespace

// Every service that ends leaves a record of what it used, what that cost and where the cost
// went; a creation delivered again, even after the finish, names the same service.
TEST_F(TariffLedgerTest, EveryEndedServiceLeavesAUsageRecordAndARepeatedCreationItsFirstAnswer) {
  const TariffEngine::ServiceRequest paid = Request(kBlank, "X");
  const TariffEngine::Outcome created = engine.CreateService(paid);
  engine.StartService(created.serviceId, "X");
  ASSERT_EQ(engine.FinishService(created.serviceId, 61, 2, 0, "X").error, 0);
  const std::string ledger = Ledger();
  const TariffEngine::Outcome again = engine.CreateService(paid);
  EXPECT_EQ(again.serviceId, created.serviceId);
  EXPECT_EQ(again.balance, created.balance);
  EXPECT_EQ(Ledger(), ledger) << "no second transfer";

  const int32_t abnormal = engine.CreateService(Request(kBlank, "X")).serviceId;
  engine.FinishService(abnormal, 20, 2, 501, "X");
  engine.SetBalance(1, 10 * kUnit);
  const int32_t refused = engine.CreateService(Request(kBlank, "Y")).serviceId;
  EXPECT_EQ(engine.FinishService(refused, 0, 2, 0, "Y").error, TariffEngine::kInsufficientFunds);

  struct Expected {
    int32_t id;
    const char* outcome;
    int32_t seconds;
    int64_t amount, posted;
  } expected[] = {{created.serviceId, "posted", 61, 34 * kUnit, 34 * kUnit},
                  {abnormal, "voided", 20, 0, 0}};
  const std::vector<TariffEngine::UsageRecord> usage = engine.UsageRecords();
  ASSERT_EQ(usage.size(), std::size(expected)) << "the refused finish ended nothing yet";
  for (size_t i = 0; i < usage.size(); ++i) {
    SCOPED_TRACE(expected[i].outcome);
    EXPECT_EQ(usage[i].serviceId, expected[i].id);
    EXPECT_EQ(usage[i].outcome, expected[i].outcome);
    EXPECT_EQ(usage[i].seconds, expected[i].seconds);
    EXPECT_EQ(usage[i].amount, expected[i].amount);
    EXPECT_EQ(usage[i].posted, expected[i].posted);
    EXPECT_EQ(usage[i].receivable, 0);
  }
}

// The settings that move money stay within their bounds, whoever writes them: a reservation
// timeout below zero would charge an order's own services as expired while it is worked.
TEST_F(TariffLedgerTest, TheSettingsTheEngineReadsStayWithinTheirBounds) {
  const struct {
    const char* name;
    int64_t value;
    bool kept;
  } cases[] = {
      {"reservation_timeout", -100000, false}, {"reservation_timeout", 0, false},
      {"reservation_timeout", 599, false},     {"reservation_timeout", 600, true},
      {"reservation_timeout", 2678400, true},  {"reservation_timeout", 2678401, false},
      {"update_period", 0, false},             {"update_period", 1, true},
      {"update_period", 3601, false},          {"busy_deadline_ms", -1, false},
      {"busy_deadline_ms", 100, true},         {"busy_deadline_ms", 600001, false},
      {"a_setting_of_nobody", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    const std::string sql = "INSERT INTO settings (name, value) VALUES ('" + std::string(c.name) +
                            "', " + std::to_string(c.value) +
                            ") ON CONFLICT (name) DO UPDATE SET value = excluded.value";
    if (c.kept) {
      EXPECT_NO_THROW(engine.Db().Exec(sql));
    } else {
      const int64_t before = engine.Db().QueryInt(
          "SELECT value FROM settings WHERE name = '" + std::string(c.name) + "'", -1);
      EXPECT_THROW(engine.Db().Exec(sql), DatabaseError);
      engine.Db().Rollback();
      EXPECT_EQ(engine.Db().QueryInt(
                    "SELECT value FROM settings WHERE name = '" + std::string(c.name) + "'", -1),
                before);
    }
  }
  EXPECT_THROW(engine.SetReservationTimeout(-100000), DatabaseError);
  EXPECT_THROW(engine.Db().Exec("DELETE FROM settings WHERE name = 'reservation_timeout'"),
               DatabaseError);
  engine.Db().Rollback();

  // So an order's service touched less than the shortest timeout ago is never expired.
  engine.SetReservationTimeout(600);
  const int32_t id = engine.CreateService(Request()).serviceId;
  now += 599;
  EXPECT_EQ(engine.ExpireReservations(), std::vector<int32_t>{});
  EXPECT_EQ(engine.FinishService(id, 0, 1, 0, "X").error, 0);
  EXPECT_EQ(engine.Balance(1), 470 * kUnit);
}

// An order is charged only once request 20 granted its account in full: the called side's
// service is refused until then, the calling side's (opened when the subscriber's call is
// answered, before the operator's execution) holds and charges nothing until then; the grant
// stays when the module later asks only to view, and is the account's it was made for.
TEST_F(TariffLedgerTest, AnOrderIsChargedOnlyOnceItsAccountWasGrantedInFull) {
  constexpr int64_t kOrder = kBlank + 2;
  engine.SetSessionPhone(kOrder, "111");
  TariffEngine::ServiceRequest called = Request(kOrder, "X");
  EXPECT_EQ(engine.CreateService(called).error, TariffEngine::kNotAuthorised);
  EXPECT_EQ(engine.Authorize(kOrder, true), 0) << "viewing";
  EXPECT_EQ(engine.CreateService(called).error, TariffEngine::kNotAuthorised);
  TariffEngine::ServiceRequest calling = Request(kOrder, "X");
  calling.side = TariffEngine::kCallingSide;
  const TariffEngine::Outcome a = engine.CreateService(calling);
  ASSERT_EQ(a.error, 0);
  EXPECT_EQ(engine.Held(1), 0) << "nothing held before the grant";

  // The operator executes: full access, then the module drops to viewing; the order pays.
  EXPECT_EQ(engine.Authorize(kOrder, false), 0);
  EXPECT_EQ(engine.Authorize(kOrder, true), 0);
  const TariffEngine::Outcome b = engine.CreateService(Request(kOrder, "X"));
  ASSERT_EQ(b.error, 0);
  EXPECT_EQ(engine.FinishService(b.serviceId, 61, 2, 0, "X").error, 0);
  EXPECT_EQ(engine.FinishService(a.serviceId, 0, 2, 0, "").error, 0);
  EXPECT_EQ(engine.Balance(1), (500 - 34) * kUnit) << "X and two started minutes, once";

  // A calling side's service of an order never granted in full charges nothing, even when it
  // expires with the order's mark.
  constexpr int64_t kUngranted = kBlank + 3;
  engine.SetSessionPhone(kUngranted, "111");
  TariffEngine::ServiceRequest lone = Request(kUngranted, "X");
  lone.side = TariffEngine::kCallingSide;
  ASSERT_EQ(engine.CreateService(lone).error, 0);
  now += 86400;
  EXPECT_EQ(engine.ExpireReservations().size(), 1u);
  EXPECT_EQ(engine.Balance(1), (500 - 34) * kUnit);

  // A grant is for the account it was made for: the session's phone of another account asks
  // for its own.
  TariffEngine::Account other;
  other.phones = {"222"};
  other.balance = 100 * kUnit;
  engine.AddAccount(2, other);
  engine.SetSessionPhone(kOrder, "222");
  EXPECT_EQ(engine.CreateService(Request(kOrder, "Y")).error, TariffEngine::kNotAuthorised);
  ExpectBalancedPostings();
}
