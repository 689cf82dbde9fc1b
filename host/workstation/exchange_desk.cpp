// The operator's actions, each run to its end before the next: a second action or a clock
// tick that arrives while the module still works on one (its dialogs run event loops) is
// refused or postponed, so the orders never change under a running step.
#include "exchange_desk.h"

#include <QCoreApplication>
#include <QString>
#include <QSysInfo>
#include <cstdio>
#include <ctime>
#include <random>
#include <stdexcept>
#include <utility>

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

// The refusal with the module's reason: what it showed during the action, else the last
// thing it showed about the order, named as such; and the order's charges still open.
ExchangeDesk::Outcome RefusedBy(std::u16string message, const ExchangeModel::BlankRecord& record,
                                size_t shownBefore, const std::vector<ChargeRow>& charges) {
  if (!record.shownMessages.empty()) {
    const std::u16string said = QString::fromStdString(Cp1251ToUtf8(record.shownMessages.back()))
                                    .simplified()
                                    .toStdU16String();
    message += record.shownMessages.size() > shownBefore
                   ? u": " + said
                   : u" (последнее сообщение модуля: " + said + u")";
  }
  for (const ChargeRow& charge : charges)
    if (!charge.finished)
      message += charge.callingSide ? u"; не закрыто начисление стороны A"
                                    : u"; не закрыто начисление стороны B";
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

bool ExchangeDesk::ChannelInUse(int32_t channel) const {
  for (const auto& [handle, record] : FHost.Model().blanks)
    for (const auto& [letter, call] : record.calls)
      if (const ExchangeModel::Call* c = FHost.Model().FindCall(call); c && c->channel == channel)
        return true;
  return false;
}

int32_t ExchangeDesk::FreeChannel(char party) {
  const int32_t first = party == 'A' ? kFirstLine : kFirstTrunk;
  const int32_t last = party == 'A' ? kLastLine : kLastTrunk;
  // The channel the operator chose in the blank, when it is one of the party's and free.
  const int32_t chosen =
      StrToIntDef32(BlankValue(FCurrent, party == 'A' ? "numLKA" : "numLKB"), -1);
  if (chosen >= first && chosen <= last && !ChannelInUse(chosen)) return chosen;
  for (int32_t channel = first; channel <= last; ++channel)
    if (!ChannelInUse(channel)) return channel;
  return -1;
}

ExchangeDesk::Outcome ExchangeDesk::OfferIncomingCall() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  if (PartyOf('A').call) return Refused(u"У абонента A уже есть вызов");
  const std::string phone = BlankPhone(FCurrent, "localPhones");
  const int32_t channel = FreeChannel('A');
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

ExchangeDesk::Outcome ExchangeDesk::Connect(char party) {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  const std::u16string name = party == 'A' ? u"абонента A" : u"абонента B";
  if (PartyOf(party).call) return Refused(u"У " + name + u" уже есть вызов");
  const std::string phone = BlankPhone(FCurrent, party == 'A' ? "localPhones" : "destPhones");
  if (phone.empty()) return Refused(u"В бланке нет номера " + name);
  const int32_t channel = FreeChannel(party);
  if (channel < 0) return Refused(u"Нет свободного канала");
  const OrderScenario::Outcome answered =
      order->scenario->Connect(party, NextCall(), phone, channel);
  const std::u16string linked = LinkWhenAllowed(*order, answered);
  order->scenario->UpdateView();
  return Done(u"Соединение " + name + u" по каналу " + Number(channel) + linked);
}

ExchangeDesk::Outcome ExchangeDesk::Release() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет текущего заказа");
  if (!HangUp(FCurrent, *order)) return Refused(u"Нет вызовов для отбоя");
  order->scenario->UpdateView();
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

ExchangeDesk::Outcome ExchangeDesk::Archive() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет открытого бланка");
  const size_t shown = order->scenario->Record().shownMessages.size();
  const OrderScenario::Outcome archived = order->scenario->Archive();
  if (archived.answer.value_or(0) == 0)
    return RefusedBy(u"Модуль не архивировал заказ", order->scenario->Record(), shown,
                     FBook.Charges(FCurrent));
  return Done(u"Заказ архивирован");
}

ExchangeDesk::Outcome ExchangeDesk::Annul() {
  Busy busy(*this);
  if (!busy.Outermost()) return Refused(u"Идёт другое действие");
  Order* order = CurrentOrder();
  if (!order) return Refused(u"Нет открытого бланка");
  const size_t shown = order->scenario->Record().shownMessages.size();
  const OrderScenario::Outcome annulled = order->scenario->Annul();
  if (annulled.answer.value_or(0) == 0)
    return RefusedBy(u"Модуль не аннулировал заказ", order->scenario->Record(), shown,
                     FBook.Charges(FCurrent));
  return Done(u"Заказ аннулирован");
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
