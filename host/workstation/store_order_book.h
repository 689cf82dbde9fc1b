// StoreOrderBook: the order book over the host's database. The blank store's rows are the
// orders, with their numbers, times, payment types and the statuses their stored texts carry;
// the tariff engine's services and ledger are their charges and the account's money. What the
// exchange does with an order now (its calls, its talk, what the module told the host about
// it) comes from the exchange model's record of the order.
#pragma once

#include <string>

#include "exchange/exchange_model.h"
#include "order_book.h"

class StoreOrderBook : public OrderBook {
 public:
  // Orders belong to the one payment type the host has loaded; its name in Windows-1251, as
  // the module answered it. The exchange takes up the store's open orders of that type, so
  // that the module asked about one it opens again hears its number, time and blank id.
  StoreOrderBook(ExchangeModel& model, int32_t paymentType, const std::string& paymentTypeName);

  std::optional<OrderRow> CreateOrder(double now, const std::string& payingPhone,
                                      const std::string& storedText) override;
  std::string StoredData(tPTHandle record) const override;
  std::vector<OrderRow> OpenOrders() const override;
  std::optional<OrderRow> Order(tPTHandle record) const override;
  std::vector<ChargeRow> Charges(tPTHandle record) const override;
  std::optional<Money> Balance(tPTHandle record) const override;
  std::vector<std::string> ModuleMessages(tPTHandle record) const override;
  // The name goes to the store in Windows-1251, as every text of the store.
  bool Claim(tPTHandle record, const std::string& workstation, const std::string& instance,
             int64_t now,
             int64_t leaseSeconds) override;
  void Unclaim(tPTHandle record, const std::string& workstation,
               const std::string& instance) override;

  // Records get handles above this one, each one more than the highest the store holds.
  static constexpr tPTHandle kFirstRecord = 0x5000;
  // Blank ids carry this database index above the order number.
  static constexpr int64_t kDatabase = 1;

 private:
  OrderRow RowOf(const BlankStore::Blank& blank) const;
  // The exchange takes up a stored order it does not know yet.
  void TakeUp(const OrderRow& row);

  ExchangeModel& FModel;
  int32_t FPaymentType;
  std::string FPaymentTypeName;  // UTF-8
};
