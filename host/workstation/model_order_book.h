// ModelOrderBook: the order book over pthost's in-memory exchange model, its blank records
// and its tariff model.
#pragma once

#include <string>

#include "exchange_model.h"
#include "order_book.h"

class ModelOrderBook : public OrderBook {
 public:
  // Orders belong to the one payment type the host has loaded; its name in Windows-1251,
  // as the module answered it.
  ModelOrderBook(ExchangeModel& model, int32_t paymentType, const std::string& paymentTypeName);

  OrderRow CreateOrder(double now, const std::string& payingPhone) override;
  void StoreData(tPTHandle record, const std::string& storedText) override;
  std::string StoredData(tPTHandle record) const override;
  std::vector<OrderRow> OpenOrders() const override;
  std::optional<OrderRow> Order(tPTHandle record) const override;
  std::vector<ChargeRow> Charges(tPTHandle record) const override;
  std::optional<Money> Balance(tPTHandle record) const override;
  std::vector<std::string> ModuleMessages(tPTHandle record) const override;

  // Records get handles from here on, one per order number.
  static constexpr tPTHandle kFirstRecord = 0x5000;
  // Blank ids carry this database index above the order number.
  static constexpr int64_t kDatabase = 1;

 private:
  OrderRow RowOf(tPTHandle handle, const ExchangeModel::BlankRecord& record) const;

  ExchangeModel& FModel;
  int32_t FPaymentType;
  std::string FPaymentTypeName;  // UTF-8
};
