// Books: a tariff engine on a clock of its own with one debit account of 500.00 paying for a
// blank, the marks X (30.00) and Y (40.00) and a zone charged 2.00 a minute, as the ledger's
// tests start from; on the tests' private database (SQLite's or PostgreSQL's, test_backend.cpp).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ledger_audit.h"
#include "store/tariff_engine.h"

namespace tariff_books {
constexpr int64_t kUnit = 10000;
constexpr int64_t kBlank = 0x200000457;
constexpr char kCalled[] = "84951234567";

// An engine on its own clock, with a debit account of 500.00 paying for the blank, the
// marks X and Y, and a zone charged by the minute.
struct Books {
  Books() {
    engine.SetClock([this] { return now; });
    engine.AddNumberZone({"8495", 495, "Moscow"});
    engine.SetRate(495, 2 * kUnit);
    engine.SetPrice("X", 30 * kUnit);
    engine.SetPrice("Y", 40 * kUnit);
    TariffEngine::Account account;
    account.phones = {"111"};
    account.balance = 500 * kUnit;
    engine.AddAccount(1, account);
    engine.SetSessionPhone(kBlank, "111");
    engine.Authorize(kBlank, false);  // granted in full, as an execution does
  }

  // A creation of a new service of the module: each starts a second after the one before,
  // as the module's services of one side do.
  TariffEngine::ServiceRequest Request(int64_t blankId = kBlank, std::string notes = "X") {
    TariffEngine::ServiceRequest request;
    request.blankId = blankId;
    request.kind = 12;
    request.startTime = 45000.5 + ++created / 86400.0;
    request.phone = kCalled;
    request.notes = std::move(notes);
    return request;
  }

  // What the ledger holds: balances and holds, each service's money, and every posting.
  std::string Ledger() {
    std::string text;
    for (int32_t id : {1, TariffEngine::kFundingAccount, TariffEngine::kRevenueAccount}) {
      text += "account " + std::to_string(id) + ": " + std::to_string(engine.Balance(id)) +
              " held " + std::to_string(engine.Held(id)) + "\n";
    }
    for (const auto& [id, s] : engine.Services())
      text += "service " + std::to_string(id) + ": state " + std::to_string(int(s.state)) +
              " pending " + std::to_string(s.pending) + " charged " + std::to_string(s.charged) +
              " notes " + s.notes + " duration " + std::to_string(s.lastDuration) + "\n";
    for (const TariffEngine::Posting& p : engine.Postings())
      text += "posting " + std::to_string(p.transferId) + " " + std::to_string(p.accountId) + " " +
              std::to_string(p.amount) + "\n";
    return text;
  }

  // Every transfer's postings sum to zero (so all of them do).
  void ExpectBalancedPostings() {
    EXPECT_EQ(engine.PostingsSum(), 0);
    // And every other promise of the ledger.
    EXPECT_EQ(AuditLedger(engine.Db()), std::vector<std::string>{});
  }

  int64_t now = 1'700'000'000;
  int created = 0;
  TariffEngine engine;
};

}  // namespace tariff_books
using namespace tariff_books;
