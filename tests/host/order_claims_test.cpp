// Claims of orders by the workstations sharing a database: a claim is taken when the order is
// free, its lease expired or it is the workstation's own (renewed), never from another's live
// lease; only its holder gives it up; and of two connections racing for one order exactly one
// wins, every time.
#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/blank_store.h"
#include "store/postgres/postgres_database.h"
#include "temp_database.h"

namespace {
constexpr int64_t kRecord = 0x5001;
constexpr int64_t kNow = 1'700'000'000;  // seconds since 1970
constexpr int64_t kLease = 60;

// A store holding one created order, kRecord.
std::shared_ptr<Database> StoreWithAnOrder(const std::string& path) {
  std::shared_ptr<Database> db = Database::Open(path);
  BlankStore(db).Created(kRecord, 0x100000001, 13, "", 1, 45000.5);
  return db;
}

// Workstations by name and the instance of their program; a name in Windows-1251 as the store
// keeps every text.
const BlankStore::Claimant kDesk1{"desk-1", "1a"}, kDesk2{"desk-2", "2b"};
const BlankStore::Claimant kDesk1Again{"desk-1", "3c"};  // another program of the same name
const BlankStore::Claimant kCyrillic{"Пульт-1", "4d"}, kCyrillicAgain{"Пульт-1", "5e"};

TEST(OrderClaimsTest, AClaimIsTakenFreeExpiredOrOwnAndNeverFromAnothersLiveLease) {
  struct Case {
    const char* name;
    std::optional<BlankStore::Claimant> holder;  // the claim before, made at kNow for kLease
    int64_t now;                                 // when the workstation claims
    BlankStore::Claimant claimer;
    bool won;
  };
  const Case cases[] = {
      {"free", std::nullopt, kNow, kDesk1, true},
      {"own, renewed", kDesk1, kNow + 30, kDesk1, true},
      {"own, renewed after it expired", kDesk1, kNow + kLease + 5, kDesk1, true},
      {"another's live lease", kDesk2, kNow + 1, kDesk1, false},
      {"another's lease in its last second", kDesk2, kNow + kLease - 1, kDesk1, false},
      {"another's lease just expired", kDesk2, kNow + kLease, kDesk1, true},
      {"another's lease long expired", kDesk2, kNow + 10 * kLease, kDesk1, true},
      {"another program's of the same name", kDesk1, kNow + 1, kDesk1Again, false},
      {"another program's of the same name, expired", kDesk1, kNow + kLease, kDesk1Again, true},
      {"a Cyrillic name's own", kCyrillic, kNow + 1, kCyrillic, true},
      {"another program's of the same Cyrillic name", kCyrillic, kNow + 1, kCyrillicAgain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlankStore store(StoreWithAnOrder(":memory:"));
    if (c.holder) {
      ASSERT_TRUE(store.Claim(kRecord, *c.holder, kNow, kLease));
    }
    EXPECT_EQ(store.Claim(kRecord, c.claimer, c.now, kLease), c.won);
    const std::optional<BlankStore::Claimed> claim = store.ClaimOf(kRecord);
    ASSERT_TRUE(claim.has_value());
    // The winner holds it for a lease from its claim; a refused claim leaves the one there.
    EXPECT_EQ(claim->claimant, c.won ? c.claimer : *c.holder);
    EXPECT_EQ(claim->expiresAt, c.won ? c.now + kLease : kNow + kLease);
    // The queue reads the same with the order.
    const std::optional<BlankStore::Blank> blank = store.Find(kRecord);
    ASSERT_TRUE(blank.has_value());
    EXPECT_EQ(blank->claimedBy, claim->claimant);
    EXPECT_EQ(blank->claimedUntil, claim->expiresAt);
    ASSERT_EQ(store.OpenOrders(13).size(), 1u);
    EXPECT_EQ(store.OpenOrders(13)[0].claimedBy, claim->claimant);
  }
}

TEST(OrderClaimsTest, OnlyTheHolderGivesAClaimUp) {
  BlankStore store(StoreWithAnOrder(":memory:"));
  EXPECT_FALSE(store.Release(kRecord, kDesk1));  // nothing to give up
  ASSERT_TRUE(store.Claim(kRecord, kDesk1, kNow, kLease));
  EXPECT_FALSE(store.Release(kRecord, kDesk2));
  EXPECT_FALSE(store.Release(kRecord, kDesk1Again));
  EXPECT_EQ(store.ClaimOf(kRecord)->claimant, kDesk1);
  EXPECT_FALSE(store.Claim(kRecord, kDesk2, kNow + 1, kLease));
  EXPECT_TRUE(store.Release(kRecord, kDesk1));
  EXPECT_FALSE(store.ClaimOf(kRecord).has_value());
  EXPECT_TRUE(store.Find(kRecord)->claimedBy.name.empty());
  EXPECT_TRUE(store.Claim(kRecord, kDesk2, kNow + 1, kLease));
}

TEST(OrderClaimsTest, OnlyOrdersTheStoreHoldsAreClaimed) {
  BlankStore store(StoreWithAnOrder(":memory:"));
  EXPECT_FALSE(store.Claim(kRecord + 1, kDesk1, kNow, kLease));
  EXPECT_FALSE(store.ClaimOf(kRecord + 1).has_value());
  EXPECT_THROW(store.Claim(kRecord, {"", "6f"}, kNow, kLease), DatabaseError);
  EXPECT_FALSE(store.ClaimOf(kRecord).has_value());
}

// Two workstations, each with its own connection to one database, claim the same free order
// at the same moment, round after round: exactly one wins each round, and the claim names it.
void ExpectOneWinnerEachRound(const std::array<std::shared_ptr<Database>, 2>& connections) {
  constexpr int kRounds = 1000;
  const std::array<BlankStore::Claimant, 2> names{kDesk1, kDesk2};
  std::array<std::vector<char>, 2> won{std::vector<char>(kRounds), std::vector<char>(kRounds)};
  std::array<std::vector<BlankStore::Claimant>, 2> seen{
      std::vector<BlankStore::Claimant>(kRounds), std::vector<BlankStore::Claimant>(kRounds)};
  std::array<std::unique_ptr<BlankStore>, 2> stores;
  for (size_t i = 0; i < 2; ++i) stores[i] = std::make_unique<BlankStore>(connections[i]);
  std::barrier rounds(2);
  auto race = [&](size_t me) {
    for (int round = 0; round < kRounds; ++round) {
      rounds.arrive_and_wait();
      won[me][size_t(round)] = stores[me]->Claim(kRecord, names[me], kNow + round, kLease);
      rounds.arrive_and_wait();
      const std::optional<BlankStore::Claimed> claim = stores[me]->ClaimOf(kRecord);
      seen[me][size_t(round)] = claim ? claim->claimant : BlankStore::Claimant{};
      rounds.arrive_and_wait();
      // The winner gives the order up for the next round.
      if (won[me][size_t(round)]) stores[me]->Release(kRecord, names[me]);
    }
  };
  std::thread other(race, 1);
  race(0);
  other.join();

  for (int round = 0; round < kRounds; ++round) {
    const size_t r = size_t(round);
    ASSERT_NE(won[0][r], won[1][r])
        << "round " << round << ": " << (won[0][r] ? "both won" : "neither won");
    const BlankStore::Claimant& winner = names[won[0][r] ? 0 : 1];
    ASSERT_EQ(seen[0][r].name, winner.name) << "round " << round;
    ASSERT_EQ(seen[1][r].name, winner.name) << "round " << round;
  }
  EXPECT_FALSE(stores[0]->ClaimOf(kRecord).has_value());
}

TEST(OrderClaimsTest, OfTwoConnectionsToAFileRacingForAnOrderExactlyOneWins) {
  TempDatabase file("claims_race");
  StoreWithAnOrder(file.Path());
  std::array<std::shared_ptr<Database>, 2> connections;
  for (auto& db : connections) {
    db = Database::Open(file.Path());
    // Each round commits three times; the race is about the lock, not about the disk.
    db->Exec("PRAGMA synchronous = OFF");
  }
  ExpectOneWinnerEachRound(connections);
}

TEST(OrderClaimsTest, OfTwoConnectionsToAServerRacingForAnOrderExactlyOneWins) {
  const char* server = std::getenv("PT_TEST_POSTGRES");
  if (!server || !*server) GTEST_SKIP() << "PT_TEST_POSTGRES names no PostgreSQL server";
  // A schema of the test's own, which the second connection reaches by its search path.
  std::shared_ptr<PostgresDatabase> first = PostgresDatabase::OpenInNewSchema(server, "pt_claims");
  BlankStore(first).Created(kRecord, 0x100000001, 13, "", 1, 45000.5);
  const std::string uri = server;
  std::shared_ptr<Database> second =
      Database::Open(uri + (uri.find('?') == std::string::npos ? "?" : "&") +
                     "options=-csearch_path%3D" + first->Schema());
  ExpectOneWinnerEachRound({first, second});
}
}  // namespace
