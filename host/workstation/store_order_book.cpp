// The order book read from the host's database. A store that cannot be read answers as if it
// had nothing (the window shows an empty queue, no order is ended for it); a record it cannot
// write refuses the new order.
#include "store_order_book.h"

#include <algorithm>

#include "support/text.h"

namespace {
// The statuses a stored text carries (its field 99.-1), as the module writes them.
constexpr int32_t kStoredPostponed = bsPostponed, kStoredArchived = BlankStore::kArchived,
                  kStoredAnnulled = BlankStore::kAnnulled;

// Searches the record's whole history, not just its latest message, so a closing message still
// counts when others follow it. A null record has been told nothing.
bool Told(const ExchangeModel::BlankRecord* record, const char* operation) {
  return record && std::find(record->operations.begin(), record->operations.end(), operation) !=
                       record->operations.end();
}

// A closing message is final, also before the module's text with its new status is saved;
// the rest is what the exchange does with the order now.
OrderStatus StatusOf(const BlankStore::Blank& blank, const ExchangeModel::BlankRecord* live,
                     const ExchangeModel& model) {
  // Annulment is tested first, so an order with both marks reads as annulled. Either source is
  // enough: the message in the live record or the status in the stored text.
  if (Told(live, "annul") || blank.status == kStoredAnnulled) return OrderStatus::Annulled;
  if (Told(live, "archive") || blank.status == kStoredArchived) return OrderStatus::Archived;
  // Once the live record has any message, its last one decides and the stored status is ignored: a
  // stored postponed order whose last message is something else goes on to the call checks below.
  // Without messages the stored status decides.
  const bool toldAny = live && !live->operations.empty();
  if (toldAny ? live->operations.back() == "postpone" : blank.status == kStoredPostponed)
    return OrderStatus::Postponed;
  if (!live) return OrderStatus::Taken;
  // A talk outranks attached calls, so the connection is looked at first. An order with calls but
  // no connection in state 1 reads as Calling.
  auto connection = model.connections.find(live->connection);
  if (live->connection && connection != model.connections.end() && connection->second.state == 1)
    return OrderStatus::Talking;
  if (!live->calls.empty()) return OrderStatus::Calling;
  return OrderStatus::Taken;
}
}  // namespace

// Gives the model a live record for each open order of this payment type that the store already
// holds. When the store cannot be read the list is empty and nothing is taken up.
StoreOrderBook::StoreOrderBook(ExchangeModel& model, int32_t paymentType,
                               const std::string& paymentTypeName)
    : FModel(model), FPaymentType(paymentType), FPaymentTypeName(Cp1251ToUtf8(paymentTypeName)) {
  for (const OrderRow& row : OpenOrders()) TakeUp(row);
}

// Copies a stored order into the exchange model. An order that already has a live record is left
// alone, since overwriting it would replace the data of a blank in use; calling this twice is
// therefore harmless.
void StoreOrderBook::TakeUp(const OrderRow& row) {
  const tPTHandle handle = row.record;
  if (FModel.FindBlank(handle)) return;
  ExchangeModel::BlankRecord& record = FModel.AddBlank(handle);
  record.orderNo = row.orderNo;
  record.orderTime = row.orderTime;
  record.dateTime = row.orderTime;
  record.blankId = row.blankId;
  record.data = StoredData(handle);
}

// Joins the stored blank with the model's live record, if there is one. Without it the talk time
// is 0 and the status rests on the stored text alone. The payment type's name is filled in just
// for the type the host has loaded and otherwise stays empty.
OrderRow StoreOrderBook::RowOf(const BlankStore::Blank& blank) const {
  const tPTHandle handle = tPTHandle(blank.recordHandle);
  auto kept = FModel.blanks.find(handle);
  const ExchangeModel::BlankRecord* live = kept == FModel.blanks.end() ? nullptr : &kept->second;
  OrderRow row;
  row.record = handle;
  row.orderNo = blank.orderNo;
  row.orderTime = blank.orderTime;
  row.blankId = blank.blankId;
  row.paymentType = blank.paymentType;
  if (blank.paymentType == FPaymentType) row.paymentTypeName = FPaymentTypeName;
  row.status = StatusOf(blank, live, FModel);
  row.talkSeconds = live ? live->talkSeconds : 0;
  row.claimedBy = Cp1251ToUtf8(blank.claimedBy.name);
  row.claimedByInstance = blank.claimedBy.instance;
  row.claimedUntil = blank.claimedUntil;
  return row;
}

std::optional<OrderRow> StoreOrderBook::CreateOrder(double now, const std::string& payingPhone,
                                                    const std::string& storedText) {
  try {
    // The record handle, order number and blank id come from the store in one draw, not from
    // counters kept here, because several workstations may share the database.
    const BlankStore::DrawnOrder drawn =
        FModel.store.DrawOrder(1, int64_t(kFirstRecord) + 1, kDatabase);
    const tPTHandle handle = tPTHandle(drawn.recordHandle);
    const int32_t orderNo = drawn.orderNo;
    const int64_t blankId = drawn.blankId;
    // The store is written before the model: a DatabaseError up to here leaves no live record for
    // an order that is being refused.
    FModel.store.Created(handle, blankId, FPaymentType, storedText, orderNo, now);
    TariffEngine& engine = FModel.tariff.Engine();
    // A phone without an account is not an error: the order is still created, with no paying phone
    // set for its blank.
    if (engine.AccountOfPhone(payingPhone)) engine.SetSessionPhone(blankId, payingPhone);

    ExchangeModel::BlankRecord& record = FModel.AddBlank(handle);
    record.orderNo = orderNo;
    record.orderTime = now;
    record.dateTime = now;
    record.blankId = blankId;
    record.data = storedText;
    return Order(handle);
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

// An unknown record and a failed read both give an empty string.
std::string StoreOrderBook::StoredData(tPTHandle record) const {
  try {
    const std::optional<BlankStore::Blank> blank = FModel.store.Find(int64_t(record));
    return blank ? blank->storedText : std::string();
  } catch (const DatabaseError&) {
    return {};
  }
}

std::vector<OrderRow> StoreOrderBook::OpenOrders() const {
  std::vector<OrderRow> rows;
  try {
    for (const BlankStore::Blank& blank : FModel.store.OpenOrders(FPaymentType)) {
      OrderRow row = RowOf(blank);
      // The store's list is filtered again because the live record may already carry an archive or
      // annul message that the stored status does not show yet.
      if (!IsClosed(row.status)) rows.push_back(std::move(row));
    }
  } catch (const DatabaseError&) {
    // A failure midway drops the rows gathered so far, so the caller gets a full list or an empty
    // one.
    return {};
  }
  // Stable, so orders with the same time keep the order the store gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const OrderRow& a, const OrderRow& b) { return a.orderTime < b.orderTime; });
  return rows;
}

// Empty both for an unknown record and for a failed read; callers cannot tell the two apart.
std::optional<OrderRow> StoreOrderBook::Order(tPTHandle record) const {
  try {
    const std::optional<BlankStore::Blank> blank = FModel.store.Find(int64_t(record));
    if (!blank) return std::nullopt;
    return RowOf(*blank);
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

// Tariffication knows services by blank id, so the record is first resolved to its order.
std::vector<ChargeRow> StoreOrderBook::Charges(tPTHandle record) const {
  std::vector<ChargeRow> rows;
  const std::optional<OrderRow> order = Order(record);
  if (!order) return rows;
  try {
    for (const auto& [id, service] : FModel.tariff.Engine().ServicesOfBlank(order->blankId)) {
      ChargeRow row;
      row.serviceId = id;
      row.callingSide = service.side == 2;
      // A negative last duration is shown as 0 seconds.
      row.seconds = std::max(service.lastDuration, 0);
      row.notes = Cp1251ToUtf8(service.notes);
      row.charged = service.charged;
      row.finished = service.state == TariffEngine::ServiceState::Finished;
      rows.push_back(std::move(row));
    }
  } catch (const DatabaseError&) {
    return {};
  }
  return rows;
}

// Goes from record to blank id to account, and answers nothing as soon as one step finds none.
std::optional<Money> StoreOrderBook::Balance(tPTHandle record) const {
  const std::optional<OrderRow> order = Order(record);
  if (!order) return std::nullopt;
  try {
    TariffEngine& engine = FModel.tariff.Engine();
    const std::optional<int32_t> id = engine.AccountOfBlank(order->blankId);
    if (!id) return std::nullopt;
    const std::optional<TariffEngine::Account> account = engine.FindAccount(*id);
    if (!account) return std::nullopt;
    // The held sum is reported beside the balance and not subtracted here: amount 1000000 with
    // held 200000 means 100 units, 20 of them reserved. The currency stays empty if no entry
    // matches the account's.
    Money money{engine.Balance(*id), engine.Held(*id), {}};
    for (const TariffEngine::Entry& currency : engine.Currencies())
      if (currency.id == account->currencyId) money.currency = Cp1251ToUtf8(currency.name);
    return money;
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

// Messages come from the live record, not the database, so an order without one in this program
// has none.
std::vector<std::string> StoreOrderBook::ModuleMessages(tPTHandle record) const {
  std::vector<std::string> texts;
  auto live = FModel.blanks.find(record);
  if (live != FModel.blanks.end())
    for (const std::string& text : live->second.shownMessages) texts.push_back(Cp1251ToUtf8(text));
  return texts;
}

// The name is kept in Windows-1251, and RowOf turns it back into UTF-8 for comparison and display.
// The order is taken up after the claim succeeds, so a refused claim adds no live record.
bool StoreOrderBook::Claim(tPTHandle record, const std::string& workstation,
                           const std::string& instance, int64_t now, int64_t leaseSeconds) {
  try {
    if (!FModel.store.Claim(int64_t(record), {Utf8ToCp1251(workstation), instance}, now,
                            leaseSeconds))
      return false;
  } catch (const DatabaseError&) {
    return false;
  }
  // An order another workstation took after this one started is taken up now, before its
  // blank opens here.
  if (const std::optional<OrderRow> row = Order(record)) TakeUp(*row);
  return true;
}

// Name and instance go together, as in Claim, so that a program of the same name does not give up
// this one's claim. A failed write is swallowed, and the order then stays claimed until the lease
// runs out.
void StoreOrderBook::Unclaim(tPTHandle record, const std::string& workstation,
                            const std::string& instance) {
  try {
    FModel.store.Release(int64_t(record), {Utf8ToCp1251(workstation), instance});
  } catch (const DatabaseError&) {
    // The claim expires by itself.
  }
}
