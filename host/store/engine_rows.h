// Helpers the tariff engine's two halves share: service states by name, nullable columns,
// comma lists of marks, lists of ids, and money arithmetic that refuses to wrap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "support/string_list.h"
#include "tariff_engine.h"

namespace engine_rows {
// Sums and products of money (ten-thousandths): a result beyond 64 bits raises, so that the
// request's transaction rolls back instead of a wrapped (negative) amount being posted.
inline int64_t AddMoney(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw DatabaseError("an amount of money overflows");
  return sum;
}
inline int64_t TimesMoney(int64_t amount, int64_t count) {
  int64_t product = 0;
  if (__builtin_mul_overflow(amount, count, &product))
    throw DatabaseError("an amount of money overflows");
  return product;
}

inline const char* StateName(TariffEngine::ServiceState state) {
  switch (state) {
    case TariffEngine::ServiceState::Created:
      return "created";
    case TariffEngine::ServiceState::Started:
      return "started";
    case TariffEngine::ServiceState::Finished:
      return "finished";
    case TariffEngine::ServiceState::Expired:
      return "expired";
  }
  return "created";
}

inline TariffEngine::ServiceState StateOf(const std::string& name) {
  using S = TariffEngine::ServiceState;
  for (S state : {S::Created, S::Started, S::Finished, S::Expired})
    if (name == StateName(state)) return state;
  return S::Created;
}

inline std::optional<int32_t> OptionalInt(const Statement& s, int column) {
  if (s.IsNull(column)) return std::nullopt;
  return int32_t(s.Int(column));
}

// The marks of a comma list of notes, in order, repeats kept.
inline std::vector<std::string> MarksOf(std::string_view notes) {
  StringList marks;
  marks.SetCommaText(notes);
  return std::vector<std::string>(marks.begin(), marks.end());
}

// The id an INSERT ... RETURNING id gave back; the statement is reset.
inline int64_t ReturnedId(Statement& insert) {
  if (!insert.Step()) throw DatabaseError("an insert returned no id");
  const int64_t id = insert.Int(0);
  insert.Reset();
  return id;
}

// The first column of every row, as ids.
inline std::vector<int32_t> Ids(Statement& s) {
  std::vector<int32_t> ids;
  while (s.Step()) ids.push_back(int32_t(s.Int(0)));
  return ids;
}
}  // namespace engine_rows
