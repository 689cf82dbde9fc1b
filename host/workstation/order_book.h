// OrderBook: what the workstation reads and keeps about orders and money, behind one small
// interface so that the window and the desk never write SQL. Texts are UTF-8 (for the
// window), stored texts the module's Windows-1251; money is in ten-thousandths of the
// currency unit, as tariffication counts it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/pt_api.h"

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
  std::string claimedBy;     // the workstation whose claim the order had last; empty: none
  std::string claimedByInstance;  // the instance of the program that made that claim
  int64_t claimedUntil = 0;       // when that claim expires, seconds since 1970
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
  int64_t amount = 0;  // the account's balance: what has been posted
  int64_t held = 0;    // what reservations of unfinished services hold of it
  std::string currency;
};

class OrderBook {
 public:
  virtual ~OrderBook() = default;

  // A new record for an order taken now, with the next order number and a blank id, kept
  // with the stored text it was typed as (Windows-1251); the account holding payingPhone,
  // when one does, pays for it. Nothing when the record cannot be kept.
  virtual std::optional<OrderRow> CreateOrder(double now, const std::string& payingPhone,
                                              const std::string& storedText) = 0;
  // The order's stored text as it was typed or as the module last saved it.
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

  // Claims the order for the workstation (its name and the instance of its program) until
  // now + leaseSeconds (seconds since 1970): true when it holds the order now (it was free,
  // its claim had expired, or it was this program's own and is renewed); false when another's
  // claim stands (also another program's of the same name) or the claim could not be written.
  virtual bool Claim(tPTHandle record, const std::string& workstation, const std::string& instance,
                     int64_t now, int64_t leaseSeconds) = 0;
  // Gives up this program's claim of the order; another's stays.
  virtual void Unclaim(tPTHandle record, const std::string& workstation,
                       const std::string& instance) = 0;
};
