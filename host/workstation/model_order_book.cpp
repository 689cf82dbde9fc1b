// The order book read from the exchange model: an order's status is what the exchange and
// the module's messages about the record say of it.
#include "model_order_book.h"

#include <algorithm>

#include "support/text.h"

namespace {
// Answers the workstation's questions about orders from the exchange model's blank records, with
// no copy of its own. CreateOrder adds a record to the model, and the reading methods find it
// again by its handle. RowOf derives the status afresh on each call from the record's operations,
// connection and calls, so a row is a snapshot. Charges and money come from the tariff model,
// joined to the record by its blank id. Text from the model is converted from Windows-1251 to
// UTF-8 on the way out.
bool Told(const ExchangeModel::BlankRecord& record, const char* operation) {
  return std::find(record.operations.begin(), record.operations.end(), operation) !=
         record.operations.end();
}
}  // namespace

ModelOrderBook::ModelOrderBook(ExchangeModel& model, int32_t paymentType,
                               const std::string& paymentTypeName)
    : FModel(model), FPaymentType(paymentType), FPaymentTypeName(Cp1251ToUtf8(paymentTypeName)) {}

OrderRow ModelOrderBook::RowOf(tPTHandle handle, const ExchangeModel::BlankRecord& record) const {
  OrderRow row;
  row.record = handle;
  row.orderNo = record.orderNo;
  row.orderTime = record.orderTime;
  row.blankId = record.blankId;
  row.paymentType = FPaymentType;
  row.paymentTypeName = FPaymentTypeName;
  row.talkSeconds = record.talkSeconds;
  // Handle 0 means no connection and is not looked up. The tests below run from the strongest
  // evidence to the weakest: a connected order usually has calls too, so Talking has to be tried
  // before Calling.
  const ExchangeModel::Connection* connection =
      record.connection ? FModel.FindConnection(record.connection) : nullptr;
  // A closing message is final; the rest is what the exchange does with the order now.
  if (Told(record, "annul"))
    row.status = OrderStatus::Annulled;
  else if (Told(record, "archive"))
    row.status = OrderStatus::Archived;
  else if (!record.operations.empty() && record.operations.back() == "postpone")
    row.status = OrderStatus::Postponed;
  else if (connection && connection->state == 1)
    row.status = OrderStatus::Talking;
  else if (!record.calls.empty())
    row.status = OrderStatus::Calling;
  // When no test matched, the status is still Taken, OrderRow's default. A postponement counts
  // only as the latest operation: any later one lets the connection and the calls decide again.
  return row;
}

OrderRow ModelOrderBook::CreateOrder(double now, const std::string& payingPhone) {
  // One more than the highest number in the model, or 1 when it has no blanks: with orders 3 and 6
  // the new one gets 7, and the gap is not filled.
  int32_t orderNo = 1;
  for (const auto& [handle, record] : FModel.blanks)
    orderNo = std::max(orderNo, record.orderNo + 1);
  // Order 7 starts at 0x5007; the loop steps past handles that other records already use.
  tPTHandle handle = kFirstRecord + tPTHandle(orderNo);
  while (FModel.FindBlank(handle)) ++handle;
  ExchangeModel::BlankRecord& record = FModel.AddBlank(handle);
  record.orderNo = orderNo;
  record.orderTime = now;
  record.dateTime = now;
  // The database index fills the upper 32 bits, so order 7 gets (1 << 32) | 7 = 4294967303.
  record.blankId = (kDatabase << 32) | uint32_t(orderNo);
  TariffModel& tariff = FModel.tariff.Model();
  // Tied to the blank id only when an account holds the phone; otherwise the order is created
  // without a paying phone.
  if (tariff.AccountOfPhone(payingPhone)) tariff.sessionPhones[record.blankId] = payingPhone;
  return RowOf(handle, record);
}

void ModelOrderBook::StoreData(tPTHandle record, const std::string& storedText) {
  if (ExchangeModel::BlankRecord* kept = FModel.FindBlank(record)) kept->data = storedText;
}

std::string ModelOrderBook::StoredData(tPTHandle record) const {
  const ExchangeModel::BlankRecord* kept = FModel.FindBlank(record);
  return kept ? kept->data : std::string();
}

std::vector<OrderRow> ModelOrderBook::OpenOrders() const {
  std::vector<OrderRow> rows;
  for (const auto& [handle, record] : FModel.blanks) {
    OrderRow row = RowOf(handle, record);
    // The status has to be derived first, since the record itself holds no open or closed mark.
    if (!IsClosed(row.status)) rows.push_back(std::move(row));
  }
  // Stable, so orders taken at the same time keep the order in which the model lists them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const OrderRow& a, const OrderRow& b) { return a.orderTime < b.orderTime; });
  return rows;
}

std::optional<OrderRow> ModelOrderBook::Order(tPTHandle record) const {
  const ExchangeModel::BlankRecord* kept = FModel.FindBlank(record);
  if (!kept) return std::nullopt;
  return RowOf(record, *kept);
}

std::vector<ChargeRow> ModelOrderBook::Charges(tPTHandle record) const {
  std::vector<ChargeRow> rows;
  const ExchangeModel::BlankRecord* kept = FModel.FindBlank(record);
  if (!kept) return rows;
  for (const auto& [id, service] : FModel.tariff.Model().services) {
    // Services of all orders share one table, and the blank id alone tells whose they are.
    if (service.blankId != kept->blankId) continue;
    ChargeRow row;
    row.serviceId = id;
    row.callingSide = service.side == 2;
    // A negative duration is shown as 0 seconds.
    row.seconds = std::max(service.lastDuration, 0);
    row.notes = Cp1251ToUtf8(service.notes);
    row.charged = service.charged;
    row.finished = service.state == TariffModel::ServiceState::Finished;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Money> ModelOrderBook::Balance(tPTHandle record) const {
  const ExchangeModel::BlankRecord* kept = FModel.FindBlank(record);
  if (!kept) return std::nullopt;
  const TariffModel& tariff = FModel.tariff.Model();
  const std::optional<int32_t> id = tariff.AccountOfBlank(kept->blankId);
  if (!id) return std::nullopt;
  const TariffModel::Account& account = tariff.accounts.at(*id);
  Money money{account.balance, {}};
  // The currency name stays empty when no entry has the account's currency id.
  for (const TariffModel::Entry& currency : tariff.currencies)
    if (currency.id == account.currencyId) money.currency = Cp1251ToUtf8(currency.name);
  return money;
}

std::vector<std::string> ModelOrderBook::ModuleMessages(tPTHandle record) const {
  std::vector<std::string> texts;
  if (const ExchangeModel::BlankRecord* kept = FModel.FindBlank(record))
    for (const std::string& text : kept->shownMessages) texts.push_back(Cp1251ToUtf8(text));
  return texts;
}
