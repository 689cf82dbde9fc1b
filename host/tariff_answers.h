// The tariff model's answers to the module's tariff requests.
#pragma once

#include <cstdint>
#include <optional>

#include "block_view.h"
#include "tariff_model.h"

// The header fields of an answer.
struct TariffOutcome {
  int32_t tarError = 0;
  int32_t tarStatus = 0;
};

// Answers a request of code, its record viewed through the endpoint's layout of the code, from
// the model: reads what it needs, updates the model, writes the answer fields that lie inside the
// record, and gives the tarError and tarStatus to write. Nothing for a code the model has no
// answer to (31, 71, 72, 80 and unknown codes). A record too short for a field the request
// needs is refused (kTarModelBadRecord) before the model changes.
std::optional<TariffOutcome> AnswerFromTariffModel(TariffModel& model, int32_t code,
                                                   BlockView& record);
