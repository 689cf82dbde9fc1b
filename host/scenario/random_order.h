// RandomOrder: seeded lives of an order for OrderScenario, mostly in a workstation's order
// but now and then any step at all (a release before the answer, a second detach, a step
// after the destroy). An order prints one step a line, so that a failing seed can be read
// and its steps replayed one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/order_scenario.h"

struct OrderStep {
  enum class Kind {
    Attach,
    Dial,
    Answer,
    StartTalk,
    StopTalk,
    CheckTalkLimit,
    Tick,
    Release,
    Detach,
    Change,
    ChangeTariffData,
    Event25,
    Event26,
    Event27,
    Event2C,
    Archive,
    Annul,
    Destroy,
  };

  Kind kind = Kind::Tick;
  char party = 'A';                      // the steps of one party's call
  tPTHandle call = 0;                    // Attach
  OrderScenario::CallSetup setup;        // Attach
  int32_t value = 0;                     // Dial: channel; Tick: seconds; Release: state;
                                         // Change, Event26: value; Event27: kind
  uint8_t flag = 0;                      // Event27: value
  ExchangeModel::Call::TariffData data;  // ChangeTariffData

  // "attach A call=0x7001 channel=5 incoming caller=4951234567", "tick 61", ...
  std::string ToText() const;
};

// steps steps from seed; the same seed gives the same order on every machine.
std::vector<OrderStep> RandomOrder(uint32_t seed, size_t steps);
// One numbered line a step.
std::string OrderText(const std::vector<OrderStep>& order);
OrderScenario::Outcome RunStep(OrderScenario& order, const OrderStep& step);
