// The order statuses as the operator reads them.
#include "order_book.h"

// Maps each order status to the operator's Russian word and tells which statuses end an order.
const char16_t* StatusText(OrderStatus status) {
  switch (status) {
    case OrderStatus::Taken:
      return u"принят";
    case OrderStatus::Calling:
      return u"вызов";
    case OrderStatus::Talking:
      return u"разговор";
    case OrderStatus::Postponed:
      return u"отложен";
    case OrderStatus::Archived:
      return u"архивирован";
    case OrderStatus::Annulled:
      return u"аннулирован";
  }
  // Reached only by a value outside the enum; the result is never null.
  return u"";
}

bool IsClosed(OrderStatus status) {
  return status == OrderStatus::Archived || status == OrderStatus::Annulled;
}
