// RandomOrder: seeded lives of an order for OrderScenario, mostly in a workstation's order
// but now and then any step at all (a release before the answer, a second detach, a step
// after the destroy). An order prints one step a line as a scenario file writes it, so that
// a failing seed can be read and its steps replayed one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/order_steps.h"

// steps steps from seed; the same seed gives the same order on every machine.
std::vector<OrderStep> RandomOrder(uint32_t seed, size_t steps);
// One numbered line a step.
std::string OrderText(const std::vector<OrderStep>& order);
