// The operator's actions, each run to its end before the next: a second action or a clock
// tick that arrives while the module still works on one (its dialogs run event loops) is
// refused or postponed, so the orders never change under a running step.
#include "exchange_desk.h"

#include <QCoreApplication>
#include <QString>
#include <QSysInfo>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <stdexcept>
#include <utility>

#include "exchange/host_key_codes.h"
#include "module_keyboard.h"
#include "protocol/message_codes.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/name_value_text.h"
#include "support/text.h"

namespace {
constexpr int64_t kSaveRoom = 16384;
// A stored text the host takes at most: a module asking for more is not believed.
constexpr int64_t kMaxSaveRoom = 16 * 1024 * 1024;

std::u16string Number(int64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Utf16(const std::string& utf8) {
  return QString::fromStdString(utf8).toStdU16String();
}

ExchangeDesk::Outcome Done(std::u16string message) { return {true, std::move(message)}; }
ExchangeDesk::Outcome Refused(std::u16string message) { return {false, std::move(message)}; }

// The refusal with the module's reason: the last thing it showed the operator during the
// action, when it showed anything.
ExchangeDesk::Outcome RefusedBy(std::u16string message, const ExchangeModel::BlankRecord& record,
                                size_t shownBefore) {
  if (record.shownMessages.size() > shownBefore)
    message += u": " + QString::fromStdString(Cp1251ToUtf8(record.shownMessages.back()))
                           .simplified()
                           .toStdU16String();
  return Refused(std::move(message));
}
}  // namespace

// Marks an action or tick on the stack; the outermost one settles the orders when it ends.
class ExchangeDesk::Busy {
 public:
  explicit Busy(ExchangeDesk& desk) : FDesk(desk), FOutermost(desk.FDepth == 0) { ++desk.FDepth; }
  ~Busy() {
    if (FOutermost) FDesk.Settle();
    --FDesk.FDepth;
  }
  bool Outermost() const { return FOutermost; }

 private:
  ExchangeDesk& FDesk;
  bool FOutermost;
};

std::string ExchangeDesk::DefaultStationName() {
  QString host = QSysInfo::machineHostName();
  if (host.isEmpty()) host = QStringLiteral("localhost");
  return (host + QLatin1Char(':') + QString::number(QCoreApplication::applicationPid()))
      .toStdString();
}

ExchangeDesk::ExchangeDesk(PtHost& host, OrderBook& book, tPTHandle session)
    : ExchangeDesk(host, book, session, Station{}) {}

ExchangeDesk::ExchangeDesk(PtHost& host, OrderBook& book, tPTHandle session, Station station)
    : FHost(host), FBook(book), FSession(session), FStation(std::move(station)) {
  if (FStation.name.empty()) FStation.name = DefaultStationName();
  // The store keeps its name as it keeps every text: one it cannot keep is refused at start.
  if (Cp1251ToUtf8(Utf8ToCp1251(FStation.name)) != FStation.name)
    throw std::invalid_argument("the workstation's name \"" + FStation.name +
                                "\" has characters that Windows-1251 has not");
  if (FStation.instance.empty()) {
    std::random_device random;
    char instance[20];
    std::snprintf(instance, sizeof instance, "%08x%08x", random(), random());
    FStation.instance = instance;
  }
  if (FStation.leaseSeconds < 1) FStation.leaseSeconds = kLeaseSeconds;
  if (!FStation.clock) FStation.clock = [] { return int64_t(std::time(nullptr)); };
  // The operator's keys reach the module's window as the keys typed there do.
  FHost.SetKeyboard(ModuleWindowKeyboard());
  FHost.Model().AddSession(session);
  FHost.Model().currentSession = session;
}

// A desk that goes without Shutdown still leaves its orders free for the others.
ExchangeDesk::~ExchangeDesk() {
  for (const auto& [record, order] : FOrders) FBook.Unclaim(record, FStation.name, FStation.instance);
}

int64_t ExchangeDesk::NowSeconds() const { return FStation.clock(); }

std::optional<std::string> ExchangeDesk::TakenElsewhere(const OrderRow& row) const {
  if (row.claimedBy.empty() ||
      (row.claimedBy == FStation.name && row.claimedByInstance == FStation.instance))
    return std::nullopt;
  if (row.claimedUntil <= NowSeconds()) return std::nullopt;
  return row.claimedBy;
}

std::u16string ExchangeDesk::TakeNotice() { return std::exchange(FNotice, {}); }

ExchangeDesk::Outcome ExchangeDesk::ClaimOrder(tPTHandle record) {
  const int64_t now = NowSeconds();
  if (FBook.Claim(record, FStation.name, FStation.instance, now, FStation.leaseSeconds)) {
    if (auto open = FOrders.find(record); open != FOrders.end()) open->second.claimedAt = now;
    return Done({});
  }
  const std::optional<OrderRow> row = FBook.Order(record);
  if (const std::optional<std::string> holder = row ? TakenElsewhere(*row) : std::nullopt)
    return Refused(u"Заказ занят рабочим местом " + Utf16(*holder));
  return Refused(u"База заказов не закрепила заказ за рабочим местом");
}

void ExchangeDesk::RenewClaims() {
  const int64_t now = NowSeconds();
  for (auto it = FOrders.begin(); it != FOrders.end();) {
    // A third of the lease: two renewals may fail (a busy database) before it runs out.
    if (now - it->second.claimedAt < FStation.leaseSeconds / 3) {
      ++it;
      continue;
    }
    const tPTHandle record = it->first;
    const Outcome claimed = ClaimOrder(record);
    const std::optional<OrderRow> row = claimed.done ? std::nullopt : FBook.Order(record);
    if (!row || !TakenElsewhere(*row)) {
      ++it;  // renewed, or the book could not say: tried again on the next tick
      continue;
    }
    // The lease ran out while this workstation could not renew it, and another took the
    // order: its saves are the order's now, so this blank ends without keeping its text.
    HangUp(record, it->second);
    it->second.scenario->Destroy();
    it = FOrders.erase(it);
    if (FCurrent == record) FCurrent = 0;
    FNotice = u"Заказ " + Number(row->orderNo) + u" закрыт: " + claimed.message;
  }
}

ExchangeDesk::Order* ExchangeDesk::CurrentOrder() {
  auto it = FOrders.find(FCurrent);
  return it == FOrders.end() ? nullptr : &it->second;
}

tPTHandle ExchangeDesk::CurrentBlank() const {
  auto it = FOrders.find(FCurrent);
  return it == FOrders.end() ? 0 : it->second.blank;
}

ExchangeDesk::Party ExchangeDesk::PartyOf(char party) const {
  Party out;
  const ExchangeModel::BlankRecord* record = FHost.Model().FindBlank(FCurrent);
  if (!record) return out;
  auto attached = record->calls.find(party);
  if (attached == record->calls.end()) return out;
  out.call = attached->second;
  if (const ExchangeModel::Call* call = FHost.Model().FindCall(out.call)) {
    out.incoming = call->incoming != 0;
    out.connected = call->linkState == OrderScenario::kLinkConnected;
    out.channel = call->channel;
    out.phone = out.incoming ? call->callerNumber : call->dialText;
  }
  return out;
}

std::optional<std::string> ExchangeDesk::SaveData(tPTHandle blank) {
  // A text longer than the room is refused with the size it needs: asked once more with that.
  int64_t room = kSaveRoom;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // One byte more than the room announced, so that the text always ends in a zero.
    BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, size_t(room) + 1);
    save.SetInt("dataSize", room);
    const bool saved = FHost.Send(blank, PTM_BLANK_SAVE_DATA, save).result;
    const int64_t needed = save.Int("dataSize");
    if (saved && needed >= 0 && needed <= room) return save.Text("data");
    if (saved || needed <= room || needed > kMaxSaveRoom) break;
    room = needed;
  }
  return std::nullopt;
}

void ExchangeDesk::KeepData(tPTHandle blank) {
  // The store takes the text the module gives back (the host's hook on its answer); what it
  // has stays when the module gives none.
  SaveData(blank);
}

std::string ExchangeDesk::BlankValue(tPTHandle record, const char* name) {
  auto it = FOrders.find(record);
  std::optional<std::string> text;
  if (it != FOrders.end()) text = SaveData(it->second.blank);
  if (!text) text = FBook.StoredData(record);
  return NameValueText(*text).Value(name);
}

std::string ExchangeDesk::BlankPhone(tPTHandle record, const char* listName) {
  return Trim(CommaItem(BlankValue(record, listName), 0));
}

bool ExchangeDesk::BlankInWindow() const {
  if (CurrentBlank() == 0 || FShownWindow == 0) return false;
  const QWidget* window = QWidget::find(WId(FShownWindow));
  return window && window->isVisible();
}

uint32_t ExchangeDesk::BlankWindow(Order& order) {
  if (!BlankInWindow()) Show(order);
  return BlankInWindow() ? FShownWindow : 0;
}

ExchangeDesk::Outcome ExchangeDesk::Show(Order& order) {
  BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
  show.SetInt("mode", 0);
  const bool shown = FHost.Send(order.blank, PTM_BLANK_SHOW, show).result;
  FShownWindow = shown ? uint32_t(show.Int("window")) : 0;
  if (FShownWindow == 0) return Done(u"Модуль не показывает окна бланка");
  return Done(u"Бланк показан в окне модуля");
}

ExchangeDesk::Outcome ExchangeDesk::NewOrder(const Intake& intake) {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  const std::string caller = OneLine(Trim(Utf8ToCp1251(intake.callerPhone)));
  NameValueText stored;
  stored.SetValue("localPhones", caller);
  stored.SetValue("destPhones", Trim(Utf8ToCp1251(intake.destPhone)));
  stored.SetValue("ServNotes", Trim(Utf8ToCp1251(intake.services)));
  // The order is kept as typed, so that a blank the module refuses now can be opened later.
  const std::optional<OrderRow> row = FBook.CreateOrder(Now(), caller, stored.Text());
  if (!row) return Refused(u"База заказов не приняла заказ");
  if (const Outcome claimed = ClaimOrder(row->record); !claimed.done) return claimed;
  const tPTHandle blank =
      OrderScenario::OpenBlank(FHost, row->record, FSession, row->blankId, stored.Text());
  if (blank == 0) {
    FBook.Unclaim(row->record, FStation.name, FStation.instance);
    return Refused(u"Модуль не создал бланк заказа");
  }
  Order& order = FOrders[row->record];
  order.blank = blank;
  order.claimedAt = NowSeconds();
  order.scenario = std::make_unique<OrderScenario>(FHost, blank, row->record);
  FCurrent = row->record;
  Outcome shown = Show(order);
  shown.message = u"Заказ " + Number(row->orderNo) + u" принят. " + shown.message;
  return shown;
}

ExchangeDesk::Outcome ExchangeDesk::Open(tPTHandle record) {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  const std::optional<OrderRow> row = FBook.Order(record);
  if (!row || IsClosed(row->status)) return Refused(u"Заказа нет в очереди");
  // Claimed first: the blank opens only in the workstation that holds the order (and one
  // open here already has its claim renewed).
  if (const Outcome claimed = ClaimOrder(record); !claimed.done) return claimed;
  auto it = FOrders.find(record);
  if (it == FOrders.end()) {
    const tPTHandle blank =
        OrderScenario::OpenBlank(FHost, record, FSession, row->blankId, FBook.StoredData(record));
    if (blank == 0) {
      FBook.Unclaim(record, FStation.name, FStation.instance);
      return Refused(u"Модуль не открыл бланк заказа");
    }
    it = FOrders.emplace(record, Order{}).first;
    it->second.blank = blank;
    it->second.claimedAt = NowSeconds();
    it->second.scenario = std::make_unique<OrderScenario>(FHost, blank, record);
  }
  FCurrent = record;
  return Show(it->second);
}

ExchangeDesk::Outcome ExchangeDesk::ViewStored(tPTHandle record) {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  const std::string stored = FBook.StoredData(record);
  if (stored.empty()) return Refused(u"У заказа нет сохранённого бланка");
  BlockBuilder show = BlockBuilder::ToModule(PTM_FORM_SHOW);
  show.PutArea("data", stored);
  const PtHost::Reply reply = FHost.Send(0, PTM_FORM_SHOW, show);
  FShownWindow = reply.result ? uint32_t(show.Int("window")) : 0;
  if (!reply.result)
    return Refused(u"Модуль не показывает сохранённый бланк (код " + Number(reply.errOut) + u")");
  return Done(u"Сохранённый бланк показан только для чтения");
}

ExchangeDesk::Outcome ExchangeDesk::HideBlankWindow() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  const PtHost::Reply reply = FHost.Send(0, PTM_FORM_HIDE, nullptr);
  if (!reply.result)
    return Refused(u"Модуль не скрывает окно бланка (код " + Number(reply.errOut) + u")");
  return Done(u"Окно бланка скрыто");
}

tPTHandle ExchangeDesk::NextCall() {
  do ++FLastCall;
  while (FHost.Model().FindCall(FLastCall));
  return FLastCall;
}

ExchangeDesk::Outcome ExchangeDesk::OfferIncomingCall() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  if (PartyOf('A').call) return Refused(u"У абонента A уже есть вызов");
  const std::string phone = BlankPhone(FCurrent, "localPhones");
  const int32_t channel = FHost.Model().FreeChannelFor(
      phone, StrToIntDef32(BlankValue(FCurrent, "numLKA"), -1));
  if (channel < 0) return Refused(u"Нет свободной абонентской линии");
  order->scenario->AttachCall('A', NextCall(), OrderScenario::CallSetup::Incoming(channel, phone));
  order->scenario->UpdateView();
  return Done(u"Входящий вызов абонента A на линии " + Number(channel));
}

std::u16string ExchangeDesk::LinkWhenAllowed(Order& order, const OrderScenario::Outcome& answered) {
  // The answer to PTM_BLANK_CALL_ANSWERED says whether the talk may go on.
  if (answered.reply.result && answered.answer.value_or(1) == 0)
    return u" (модуль не разрешает разговор)";
  StartTalkWhenLinked(order);
  return {};
}

void ExchangeDesk::StartTalkWhenLinked(Order& order) {
  if (order.scenario->Talking()) return;
  if (!PartyOf('A').connected || !PartyOf('B').connected) return;
  order.scenario->StartTalk();
  order.scenario->Event25();
}

ExchangeDesk::Outcome ExchangeDesk::Answer() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  for (char party : {'A', 'B'}) {
    const Party now = PartyOf(party);
    if (!now.call || now.connected) continue;
    const OrderScenario::Outcome answered = order->scenario->Answer(party);
    std::u16string message = party == 'A' ? u"Абонент A ответил" : u"Абонент B ответил";
    message += LinkWhenAllowed(*order, answered);
    order->scenario->UpdateView();
    return Done(message);
  }
  return Refused(u"Нет вызова, ожидающего ответа");
}

ExchangeDesk::Outcome ExchangeDesk::Execute() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  const uint32_t window = BlankWindow(*order);
  if (window == 0) return Refused(u"Модуль не показывает бланк: исполнить заказ нечем");
  const size_t shown = order->scenario->Record().shownMessages.size();
  const OrderScenario::Outcome executed = order->scenario->Execute(window);
  if (!executed.reply.result)
    return RefusedBy(u"Модуль не исполнил заказ", order->scenario->Record(), shown);
  const Party b = PartyOf('B');
  if (b.channel < 0) return Done(u"Заказ исполняется: абонент B ждёт свободного канала");
  return Done(u"Заказ исполняется: вызов абонента B по каналу " + Number(b.channel));
}

ExchangeDesk::Outcome ExchangeDesk::Release() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  const std::optional<Money> before = FBook.Balance(FCurrent);
  if (!HangUp(FCurrent, *order)) return Refused(u"Нет вызовов для отбоя");
  order->scenario->UpdateView();
  RereadAccountWhenCharged(*order, before);
  return Done(u"Отбой: вызовы заказа завершены");
}

bool ExchangeDesk::HangUp(tPTHandle record, Order& order) {
  const ExchangeModel::BlankRecord* kept = FHost.Model().FindBlank(record);
  if (!kept || kept->calls.empty()) return false;
  auto attached = [this, record](char party) {
    const ExchangeModel::BlankRecord* now = FHost.Model().FindBlank(record);
    return now && now->calls.count(party) != 0;
  };
  // A call that carried a talk ends normally; one that never did ends as failed.
  const int32_t state =
      kept->talkSeconds > 0 ? OrderScenario::kCallReleased : OrderScenario::kCallFailed;
  for (char party : {'B', 'A'})
    if (attached(party)) order.scenario->Release(party, state);
  for (char party : {'B', 'A'})
    if (attached(party)) order.scenario->Detach(party);
  return true;
}

ExchangeDesk::Outcome ExchangeDesk::Archive() { return EndOrder(true); }
ExchangeDesk::Outcome ExchangeDesk::Annul() { return EndOrder(false); }

ExchangeDesk::Outcome ExchangeDesk::EndOrder(bool archive) {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет открытого бланка");
  const ExchangeModel::BlankRecord& record = order->scenario->Record();
  const char* operation = archive ? "archive" : "annul";
  auto told = [&record, operation] {
    return std::count(record.operations.begin(), record.operations.end(), operation);
  };
  const auto toldBefore = told();
  const size_t shown = record.shownMessages.size();
  const std::optional<Money> before = FBook.Balance(FCurrent);
  // The module's question runs its own event loop; the order stays the desk's meanwhile.
  if (const uint32_t window = HasBlankWindow() ? BlankWindow(*order) : 0)
    FHost.PressKey(window, archive ? kKeyEnd : kKeyDelete);
  else if (archive)
    order->scenario->Archive();
  else
    order->scenario->Annul();
  if (told() > toldBefore) return Done(archive ? u"Заказ архивирован" : u"Заказ аннулирован");
  RereadAccountWhenCharged(*order, before);
  if (record.shownMessages.size() == shown)
    return Refused(archive ? u"Заказ не архивирован" : u"Заказ не аннулирован");
  return RefusedBy(archive ? u"Модуль не архивировал заказ" : u"Модуль не аннулировал заказ",
                   record, shown);
}

void ExchangeDesk::RereadAccountWhenCharged(Order& order, const std::optional<Money>& before) {
  const std::optional<Money> now = FBook.Balance(FCurrent);
  if (!now || (before && before->amount == now->amount)) return;
  order.scenario->Event2C();
}

void ExchangeDesk::Tick() {
  Busy busy(*this);
  if (!busy.Outermost()) {
    ++FPendingTicks;
    return;
  }
  for (int tick = 0; tick <= FPendingTicks; ++tick) {
    for (auto& [record, order] : FOrders) {
      order.scenario->Tick(1);
      // The window counts a talk from its first second: the party fields lock then.
      if (order.scenario->Talking() && order.scenario->Record().talkSeconds == 1)
        order.scenario->UpdateView();
    }
  }
  FPendingTicks = 0;
  RenewClaims();
}

void ExchangeDesk::Shutdown() {
  Busy busy(*this);
  for (auto& [record, order] : FOrders) {
    KeepData(order.blank);
    order.scenario->Destroy();
    FBook.Unclaim(record, FStation.name, FStation.instance);
  }
  FOrders.clear();
}

void ExchangeDesk::Settle() {
  for (auto it = FOrders.begin(); it != FOrders.end();) {
    // Only an order the book knows closed ends: one it cannot read now stays open.
    const std::optional<OrderRow> row = FBook.Order(it->first);
    if (!row || !IsClosed(row->status)) {
      ++it;
      continue;
    }
    // The exchange ends the calls of a closed order; the order stays current, so that its
    // charges can still be read.
    HangUp(it->first, it->second);
    KeepData(it->second.blank);
    it->second.scenario->Destroy();
    FBook.Unclaim(it->first, FStation.name, FStation.instance);
    it = FOrders.erase(it);
  }
}
