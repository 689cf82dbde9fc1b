// Adding and widening the claims of an order's services.
#include "store/order_claim.h"

#include <algorithm>

#include "store/engine_rows.h"
#include "support/string_list.h"

// Notes "a,b,a" give a=2 and b=1, since a mark's first lookup starts its count at zero.
OrderClaim OrderClaim::Of(std::string_view notes, int64_t talk) {
  OrderClaim claim;
  for (const std::string& mark : engine_rows::MarksOf(notes)) ++claim.marks[mark];
  claim.talk = talk;
  return claim;
}

std::string OrderClaim::MarksText() const {
  StringList list;
  // The map walks its marks in sorted order, so the order of the original notes is not kept.
  for (const auto& [mark, count] : marks)
    for (int64_t i = 0; i < count; ++i) list.Add(mark);
  return list.CommaText();
}

void OrderClaim::Add(const OrderClaim& later) {
  for (const auto& [mark, count] : later.marks) marks[mark] += count;
  talk = engine_rows::AddMoney(talk, later.talk);
}

void OrderClaim::Widen(const OrderClaim& other) {
  // A mark missing here starts at zero and takes the other's count: {a:2} widened by {a:1, b:1} is
  // {a:2, b:1}, where Add would give a=3.
  for (const auto& [mark, count] : other.marks) marks[mark] = std::max(marks[mark], count);
  talk = std::max(talk, other.talk);
}
