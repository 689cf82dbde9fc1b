// Random order lives: a generator that follows what the order has come to, their text and
// their replay on a scenario.
#include "scenario/random_order.h"

#include <cstdio>
#include <random>

namespace {
using Kind = OrderStep::Kind;

constexpr tPTHandle kFirstCall = 0x7001;
constexpr int kStepKinds = int(Kind::Destroy) + 1;  // the kinds it picks; the destroy is the last
// One step in this many is any step at all.
constexpr uint32_t kArbitraryOneIn = 7;

// What the generator knows of the order so far, to keep most steps plausible.
struct PartyState {
  bool attached = false;
  bool dialled = false;
  bool answered = false;
  bool released = false;
};

class Generator {
  struct Candidate {
    OrderStep step;
    uint32_t weight;
  };
  static constexpr uint32_t kOnward = 8, kAside = 1;

 public:
  explicit Generator(uint32_t seed) : FRandom(seed) {}

  OrderStep Next() {
    const std::vector<Candidate> plausible = Plausible();
    OrderStep step =
        plausible.empty() || Below(kArbitraryOneIn) == 0 ? Arbitrary() : Pick(plausible);
    Follow(step);
    return step;
  }

 private:
  OrderStep Pick(const std::vector<Candidate>& candidates) {
    uint32_t total = 0;
    for (const Candidate& c : candidates) total += c.weight;
    uint32_t at = Below(total);
    for (const Candidate& c : candidates) {
      if (at < c.weight) return c.step;
      at -= c.weight;
    }
    return candidates.back().step;
  }

  // A number below n, the same on every standard library (unlike the distributions).
  uint32_t Below(uint32_t n) { return uint32_t(FRandom() % n); }
  int32_t Between(int32_t low, int32_t high) {
    return low + int32_t(Below(uint32_t(high - low + 1)));
  }
  char AnyParty() { return Below(2) ? 'B' : 'A'; }
  std::string Phone() {
    std::string phone = "495";
    for (int i = 0; i < 7; ++i) phone += char('0' + Below(10));
    return phone;
  }
  PartyState& Of(char party) { return party == 'A' ? FA : FB; }

  OrderStep Step(Kind kind, char party = 'A', int32_t value = 0) {
    OrderStep step;
    step.kind = kind;
    step.party = party;
    step.value = value;
    return step;
  }

  OrderStep Attach(char party) {
    OrderStep step = Step(Kind::Attach, party);
    step.call = FNextCall++;
    // A calling party may ring in on a channel; every other call waits to be dialled, and
    // is the hostile host's, as the module did not ask for it.
    step.setup.incoming = party == 'A' && Below(2) == 0;
    if (!step.setup.incoming) step.kind = Kind::HostileAttach;
    if (step.setup.incoming) {
      step.setup.channel = Between(1, 30);
      step.setup.callerNumber = Phone();
    } else {
      step.setup.dialText = Phone();
    }
    return step;
  }

  OrderStep TariffData(char party) {
    OrderStep step = Step(Kind::ChangeTariffData, party);
    step.data = {Between(0, 100), Between(0, 100), Between(0, 100000), Between(0, 100000)};
    return step;
  }

  OrderStep Event27() {
    OrderStep step = Step(Kind::Event27, 'A', Between(0, 3));
    step.flag = uint8_t(Below(2));
    return step;
  }

  // The steps that fit the order as it stands, each with its weight: the step that moves
  // the order on weighs most, the side roads and the host's other events little.
  std::vector<Candidate> Plausible() {
    std::vector<Candidate> steps;
    if (FDestroyed) return steps;
    auto add = [&steps](OrderStep step, uint32_t weight) {
      steps.push_back({std::move(step), weight});
    };
    const bool bothAnswered = FA.answered && FB.answered && !FA.released && !FB.released;
    for (char party : {'A', 'B'}) {
      const PartyState& p = Of(party);
      if (!p.attached) {
        add(Attach(party), FCallsCame && FClosed ? kAside : kOnward);
      } else if (p.released) {
        add(Step(Kind::Detach, party), kOnward);
      } else if (!p.dialled) {
        add(Step(Kind::Dial, party, Between(1, 30)), kOnward);
        add(Step(Kind::Change, party, Between(0, 3)), kAside);
      } else if (!p.answered) {
        add(Step(Kind::Answer, party), kOnward);
        add(Step(Kind::Release, party, OrderScenario::kCallFailed), kAside);
      } else {
        // Answered: the talk comes first, the hang-up after it.
        add(Step(Kind::Release, party, OrderScenario::kCallReleased),
            FTalked && !FTalking ? kOnward : kAside);
        add(TariffData(party), kAside);
      }
    }
    if (FTalking) {
      add(Step(Kind::Tick, 'A', Between(1, 70)), kOnward);
      add(Step(Kind::CheckTalkLimit), kAside);
      add(Step(Kind::Event26, 'A', 1), kAside);
      add(Event27(), kAside);
      add(Step(Kind::StopTalk), kAside);
    } else if (bothAnswered && FConnected) {
      add(Step(Kind::StartTalk), FTalked ? kAside : kOnward);
      add(Step(Kind::Event25), kAside);
    } else {
      add(Step(Kind::Tick, 'A', Between(1, 5)), kAside);
    }
    add(Step(Kind::Event2C), kAside);
    if (FClosed)
      add(Step(Kind::Destroy), kOnward);
    else if (FCallsCame && !FA.attached && !FB.attached)
      add(Step(Below(2) ? Kind::Archive : Kind::Annul), kOnward);
    return steps;
  }

  // Any step but the destroy, which would end the order's life at once: that comes only
  // after the order was closed, or again after it was destroyed.
  OrderStep Arbitrary() {
    const auto kind = Kind(Below(FDestroyed ? kStepKinds : kStepKinds - 1));
    const char party = AnyParty();
    switch (kind) {
      case Kind::Attach:
        return Attach(party);
      case Kind::Dial:
        return Step(kind, party, Between(-1, 30));
      case Kind::Tick:
        return Step(kind, party, Between(1, 70));
      case Kind::Release:
        return Step(kind, party,
                    Below(2) ? OrderScenario::kCallFailed : OrderScenario::kCallReleased);
      case Kind::Change:
      case Kind::Event26:
        return Step(kind, party, Between(0, 3));
      case Kind::Event27:
        return Event27();
      case Kind::ChangeTariffData:
        return TariffData(party);
      default:
        return Step(kind, party);
    }
  }

  // Keeps the generator's picture in step with what the scenario will do.
  void Follow(const OrderStep& step) {
    PartyState& p = Of(step.party);
    switch (step.kind) {
      case Kind::Attach:
      case Kind::HostileAttach:
        p = PartyState{true, step.setup.channel >= 0, false, false};
        FConnected = FConnected || (FA.attached && FB.attached);
        FCallsCame = true;
        break;
      case Kind::Dial:
        p.dialled = p.attached;
        break;
      case Kind::Answer:
        p.answered = p.attached;
        break;
      case Kind::StartTalk:
        FTalking = FConnected;
        FTalked = FTalked || FTalking;
        break;
      case Kind::StopTalk:
        FTalking = false;
        break;
      case Kind::Release:
        p.released = p.attached;
        FTalking = false;
        break;
      case Kind::Detach:
        p = PartyState{};
        if (!FA.attached && !FB.attached) FConnected = FTalking = false;
        break;
      case Kind::Archive:
      case Kind::Annul:
        FClosed = true;
        break;
      case Kind::Destroy:
        FDestroyed = true;
        break;
      default:
        break;
    }
  }

  std::mt19937 FRandom;
  PartyState FA, FB;
  bool FCallsCame = false;
  bool FConnected = false;  // both parties had a call: the host linked them
  bool FTalking = false;
  bool FTalked = false;
  bool FClosed = false;
  bool FDestroyed = false;
  tPTHandle FNextCall = kFirstCall;
};
}  // namespace

std::vector<OrderStep> RandomOrder(uint32_t seed, size_t steps) {
  Generator generator(seed);
  std::vector<OrderStep> order;
  order.reserve(steps);
  for (size_t i = 0; i < steps; ++i) order.push_back(generator.Next());
  return order;
}

std::string OrderText(const std::vector<OrderStep>& order) {
  std::string text;
  for (size_t i = 0; i < order.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%3zu. ", i + 1);
    text += number + order[i].ToText() + "\n";
  }
  return text;
}
