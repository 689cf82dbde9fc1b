// An order is charged its marks and its talk once, on every path to its end: its two services
// carrying its mark and expiring together, a blank made anew for the order (after an expiry
// or a finish) reporting the whole order again, an abnormal end, and a later service of the
// same blank reporting only what is new. Each case is the module's requests as steps.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tariff_books.h"

namespace {
// The books and the module's requests on them, one step at a time.
struct OrderSteps : Books {
  // One step: "A open X" (the calling side's service, created with the notes X), "B start X",
  // "B update X 125", "B finish X 125", "B abort X 125" (an abnormal finish), "expire" (the
  // reservation timeout passes), "anew" (the module makes the order's blank anew).
  void Step(const std::string& step) {
    std::istringstream words(step);
    std::string party, verb, notes;
    int32_t seconds = 0;
    words >> party;
    if (party == "expire") {
      now += 86400;
      engine.ExpireReservations();
      return;
    }
    if (party == "anew") {
      engine.BeginOrderSession(kBlank);
      return;
    }
    words >> verb >> notes >> seconds;
    if (notes == "-") notes.clear();
    int32_t& id = FServices[party];
    if (verb == "open") {
      TariffEngine::ServiceRequest request = Request(kBlank, notes);
      request.side = party == "A" ? TariffEngine::kCallingSide : TariffEngine::kCalledSide;
      if (party == "A") request.phone = "111";
      id = engine.CreateService(request).serviceId;
    } else if (verb == "start") {
      EXPECT_EQ(engine.StartService(id, notes).error, 0) << step;
    } else if (verb == "update") {
      EXPECT_EQ(engine.UpdateService(id, seconds, ++FUpdates, false, notes).error, 0) << step;
    } else {
      const int32_t reason = verb == "abort" ? 501 : 1;
      EXPECT_EQ(engine.FinishService(id, seconds, 2, reason, notes).error, 0) << step;
    }
  }

  std::map<std::string, int32_t> FServices;
  double FUpdates = 0;
};

class OrderChargesTest : public ::testing::Test, protected OrderSteps {};

TEST_F(OrderChargesTest, AnOrderIsChargedItsMarksAndTalkOnceOnEveryPath) {
  // X is 30.00; the talk 2.00 a minute, so 125 s are 6.00 and 185 s 8.00.
  const struct {
    const char* what;
    std::vector<const char*> steps;
    int64_t charged;
  } cases[] = {
      {"both services carry X and expire", {"A open X", "B open X", "B start X", "expire"}, 30},
      {"both expire after the talk",
       {"A open X", "B open X", "B start X", "B update X 125", "A start -", "A update - 125",
        "expire"},
       36},
      {"the calling side expires unstarted beside a finished talk",
       {"A open X", "B open X", "B start X", "B finish X 125", "expire"},
       36},
      {"taken up anew after both expired",
       {"A open X", "B open X", "expire", "anew", "A open X", "B open X", "B start X",
        "A start -", "B finish X 125", "A finish - 125"},
       36},
      {"taken up anew after its charge was posted",
       {"B open X", "B start X", "B finish X 125", "anew", "B open X", "B start X",
        "B finish X 125"},
       36},
      {"taken up anew, talking on",
       {"B open X", "B start X", "B finish X 125", "anew", "B open X", "B start X",
        "B finish X 185"},
       38},
      {"expired during the talk, then finished by a blank made anew",
       {"B open X", "B start X", "B update X 61", "expire", "anew", "B open X", "B start X",
        "B finish X 125"},
       36},
      {"an abnormal end charges nothing, the blank made anew charges the order",
       {"B open X", "B start X", "B abort X 125", "anew", "B open X", "B start X",
        "B finish X 125"},
       36},
      {"a later service of the blank reports only the rest of the talk",
       {"B open X", "B start X", "B finish X 125", "B open -", "B start -", "B finish - 61"},
       40},
      {"a later service of the blank reports X ordered once more",
       {"B open X", "B start X", "B finish X 0", "B open X", "B start X", "B finish X 0"},
       60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OrderSteps books;
    for (const char* step : c.steps) books.Step(step);
    TariffEngine& e = books.engine;
    EXPECT_EQ(500 * kUnit - e.Balance(1), c.charged * kUnit);
    EXPECT_EQ(e.Balance(TariffEngine::kReceivableAccount), 0);
    EXPECT_EQ(e.Held(1), 0) << "nothing held by an order that ended";
    EXPECT_TRUE(e.OpenServices().empty());
    books.ExpectBalancedPostings();
  }
}

// While both services of an order are open, the order's reservation is its price once: the
// account holds X and the talk, not X on each side.
TEST_F(OrderChargesTest, AnOrderHoldsItsPriceOnceWhileItsServicesAreOpen) {
  for (const char* step : {"A open X", "B open X", "B start X", "A start -"}) Step(step);
  EXPECT_EQ(engine.Held(1), 30 * kUnit);
  Step("B update X 125");
  EXPECT_EQ(engine.Held(1), 36 * kUnit);
  Step("A update - 125");
  EXPECT_EQ(engine.Held(1), 36 * kUnit);
  Step("B finish X 125");
  EXPECT_EQ(engine.Held(1), 0);
  EXPECT_EQ(engine.Balance(1), (500 - 36) * kUnit);
  Step("A finish - 125");
  EXPECT_EQ(engine.Balance(1), (500 - 36) * kUnit);
  ExpectBalancedPostings();
}
}  // namespace
