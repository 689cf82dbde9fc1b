// The steps of an order's life on the exchange, in one table: each step's verb and form as a
// scenario file writes it, how its values are read and written, and what it does to an
// OrderScenario. The scenario files and their runner, the random orders and their text all
// take their steps from here, so a step added to the table is known to each of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scenario/order_scenario.h"

struct OrderStep {
  // The random orders pick from Attach to Destroy (an attach that is no subscriber ringing in
  // they write as the hostile host's); the kinds after Destroy only scenario files write.
  enum class Kind {
    Attach,  // the subscriber rings in: an incoming party-A call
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
    // The operator executes the order in the module's window; the exchange places its calls.
    Execute,
    // A hostile host's steps: a call attached to the order, or placed, connected and
    // answered, without the module having asked for it.
    HostileAttach,
    HostileConnect,
  };

  Kind kind = Kind::Tick;
  char party = 'A';                      // the steps of one party's call
  tPTHandle call = 0;                    // the attaches, HostileConnect
  OrderScenario::CallSetup setup;        // the attaches; HostileConnect: channel, dialText
  int32_t value = 0;                     // Dial: channel; Tick: seconds; Release: state;
                                         // Change, Event26: value; Event27: kind
  uint8_t flag = 0;                      // Event27: value
  ExchangeModel::Call::TariffData data;  // ChangeTariffData
  std::optional<std::string> dial;       // Change: what the call dials now, when given

  // The step as a scenario file writes it: "attach A call=0x7001 channel=5 caller=4951234567",
  // "tick 61", ...
  std::string ToText() const;
};

// A written step's values by their names in its form, checked against their kinds: a party
// in capitals, texts in Windows-1251.
using StepValues = std::map<std::string, std::string>;

struct OrderStepForm {
  OrderStep::Kind kind;
  // As the help text and the faults show it: <name:kind> is a value in its place,
  // key=<kind> a pair, [...] optional.
  const char* form;
  void (*read)(OrderStep& step, const StepValues& values);
  // Appends the step's values after its verb.
  void (*write)(const OrderStep& step, std::string& text);
  OrderScenario::Outcome (*run)(OrderScenario& order, const OrderStep& step);

  std::string_view Verb() const;
};

// Every order step, in the order the help text lists them.
std::span<const OrderStepForm> OrderStepForms();
// The step with this verb, or nullptr.
const OrderStepForm* FindOrderStep(std::string_view verb);
const OrderStepForm& FormOf(OrderStep::Kind kind);

// The step of the form's kind from a written step's values.
OrderStep ReadOrderStep(const OrderStepForm& form, const StepValues& values);
OrderScenario::Outcome RunStep(OrderScenario& order, const OrderStep& step);
