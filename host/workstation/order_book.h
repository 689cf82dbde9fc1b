// OrderBook: what the workstation reads and keeps about orders and money, behind one small
// interface so that the window does not care whether the host keeps its records in memory
// or in a store on disk. Texts are UTF-8 (for the window); money is in ten-thousandths of
// the currency unit, as tariffication counts it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boundary/pt_api.h"

// An order's state as the exchange sees it.
enum class OrderStatus {
  Taken,    // the blank is open, no call yet
  Calling,  // a call is attached
  Talking,  // the parties' connection carries a talk
  Postponed,
  Archived,
  Annulled,
};

// Russian, as the operator reads it.
const char16_t* StatusText(OrderStatus status);
// Archived and annulled orders have left the open queue.
bool IsClosed(OrderStatus status);

struct OrderRow {
  tPTHandle record = 0;  // the host's handle of the order's record
  int32_t orderNo = 0;
  double orderTime = 0;  // days since 30 December 1899
  int64_t blankId = -1;
  int32_t paymentType = 0;
  std::string paymentTypeName;
  OrderStatus status = OrderStatus::Taken;
  int32_t talkSeconds = 0;
};

// One charged service of an order: a party's side of the talk.
struct ChargeRow {
  int32_t serviceId = 0;
  bool callingSide = false;  // party A's side; else party B's
  int32_t seconds = 0;       // the latest duration tariffication was told
  std::string notes;         // the ordered services it carries
  int64_t charged = 0;
  bool finished = false;
};

struct Money {
  int64_t amount = 0;
  std::string currency;
};

class OrderBook {
 public:
  virtual ~OrderBook() = default;

  // A new record for an order taken now, with the next order number and a blank id; the
  // account holding payingPhone (Windows-1251), when one does, pays for it.
  virtual OrderRow CreateOrder(double now, const std::string& payingPhone) = 0;
  // The stored text (Windows-1251, as the module saved it) kept for the order.
  virtual void StoreData(tPTHandle record, const std::string& storedText) = 0;
  virtual std::string StoredData(tPTHandle record) const = 0;

  // Orders not archived or annulled, oldest first.
  virtual std::vector<OrderRow> OpenOrders() const = 0;
  virtual std::optional<OrderRow> Order(tPTHandle record) const = 0;
  // The tariff services of the order, in the order they were created.
  virtual std::vector<ChargeRow> Charges(tPTHandle record) const = 0;
  // The balance of the account the order charges, when tariffication knows one.
  virtual std::optional<Money> Balance(tPTHandle record) const = 0;
  // The texts the module asked the host to show the operator about the order, oldest first.
  virtual std::vector<std::string> ModuleMessages(tPTHandle record) const = 0;
};
