// The tariff engine's answers to the module's tariff requests.
#pragma once

#include <cstdint>
#include <optional>

#include "messages/block_view.h"
#include "store/tariff_engine.h"

// The header fields of an answer.
struct TariffOutcome {
  int32_t tarError = 0;
  int32_t tarStatus = 0;
};

// Answers a request of code, its record viewed through the endpoint's layout of the code, from
// the engine: reads what it needs, has the engine carry it out, writes the answer fields that
// lie inside the record, and gives the tarError and tarStatus to write. Nothing for a code the
// engine has no answer to. A record too short for a field the request needs is refused
// (TariffEngine::kBadRecord) before the engine changes.
std::optional<TariffOutcome> AnswerFromTariffEngine(TariffEngine& engine, int32_t code,
                                                    BlockView& record);
