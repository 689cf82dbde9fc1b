// ExchangeDesk: what the operator's actions do on the exchange and in the module. It keeps
// the orders whose blanks the module has open, leads each one's calls with an OrderScenario,
// and takes and reads orders through the order book (the host's store keeps every text the
// module saves). The window only asks it and shows what it answers; the clock's ticks come in
// through Tick.
//
// Workstations that share one database work each order in one place at a time: the desk
// claims an order in the book before it opens the order's blank, renews the claim on the
// clock's ticks while the blank is open here, and gives it up when the blank ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "exchange/pt_host.h"
#include "order_book.h"
#include "scenario/order_scenario.h"

class ExchangeDesk {
 public:
  // What the operator typed for a new order (UTF-8).
  struct Intake {
    std::string callerPhone;  // the subscriber who orders (party A)
    std::string destPhone;    // the number to call (party B)
    std::string services;     // the ordered services' marks, a comma list
  };

  // Whether an action was done, and a line for the operator.
  struct Outcome {
    bool done = false;
    std::u16string message;
  };

  // A party of the current order as the exchange sees it.
  struct Party {
    tPTHandle call = 0;  // 0: no call attached
    bool incoming = false;
    bool connected = false;
    int32_t channel = -1;
    std::string phone;  // Windows-1251: the number it dials, or the caller's for an incoming one
  };

  // The exchange's channels: subscribers' lines for party A, long-distance trunks for B.
  static constexpr int32_t kFirstLine = 1, kLastLine = 4;
  static constexpr int32_t kFirstTrunk = 5, kLastTrunk = 8;

  // How long a claim lasts unless renewed: a workstation that stops without giving up its
  // orders holds them this long at most.
  static constexpr int64_t kLeaseSeconds = 60;

  // The workstation the desk claims orders for.
  struct Station {
    std::string name;                      // UTF-8; empty: DefaultStationName()
    int64_t leaseSeconds = kLeaseSeconds;  // how long each claim lasts
    std::function<int64_t()> clock;        // seconds since 1970; empty: the system's
    // The instance of the program its claims name beside the name, so that a second program
    // started with the same name is refused the orders this one holds; empty: drawn at
    // random when the desk starts.
    std::string instance;
  };
  // This machine's host name and the program's process id, "host:1234": two workstations
  // running at once never share it.
  static std::string DefaultStationName();

  // The desk works the session's orders for the workstation (the default one without a
  // station); the module must be initialized. std::invalid_argument for a name that the store
  // could not keep (a character Windows-1251 has not).
  ExchangeDesk(PtHost& host, OrderBook& book, tPTHandle session);
  ExchangeDesk(PtHost& host, OrderBook& book, tPTHandle session, Station station);
  ~ExchangeDesk();
  ExchangeDesk(const ExchangeDesk&) = delete;
  ExchangeDesk& operator=(const ExchangeDesk&) = delete;

  // Takes a new order: a record in the book, a blank in the module made from the typed
  // phones, shown in the module's window. It becomes the current order.
  Outcome NewOrder(const Intake& intake);
  // Makes the order current and shows its blank (opened from its stored text when the
  // module has none for it).
  Outcome Open(tPTHandle record);
  // The subscriber rings in: an incoming party-A call from the order's local phone, on a
  // free subscriber's line (the one chosen in the blank when it is free).
  Outcome OfferIncomingCall();
  // The party whose call rings answers (A before B). Once both parties are connected, the
  // exchange links them and the talk starts.
  Outcome Answer();
  // The operator executes the order in the module's window: PgUp pressed in it, where the
  // blank is shown again when it has let it go. The module checks the order, authorises its
  // account and asks the exchange to execute it, which calls party B (and party A when the
  // subscriber is not on the line); refused with the module's reason when it would not.
  Outcome Execute();
  // Both parties hang up: the talk stops, the calls end and leave the order.
  Outcome Release();
  // The order's archiving or annulment, in the module's window as the operator does it
  // there (End, Del): the module asks its own question and says why it refuses. A module
  // that shows no window is sent the host's message instead (the caller asks first). Once
  // the module has closed the order, the host keeps its stored text and ends the blank.
  Outcome Archive();
  Outcome Annul();
  // Whether the module shows its blanks in a window, where the operator's keys reach them.
  bool HasBlankWindow() const { return FShownWindow != 0; }
  // Whether the module's window shows the current order's blank now.
  bool BlankInWindow() const;
  // Shows the order's stored text read-only in the module's window (PTM_FORM_SHOW): an
  // archived or annulled order's, or an open one's as it was last saved.
  Outcome ViewStored(tPTHandle record);
  // Hides the module's blank window, whatever it shows (PTM_FORM_HIDE).
  Outcome HideBlankWindow();
  // One second of the workstation's clock for every open blank. A tick that comes while an
  // action is still running (the module may run a dialog of its own) waits for the next one.
  void Tick();
  // Ends every open blank as the workstation closes, keeping its stored text: the orders
  // stay in the queue, free for any workstation.
  void Shutdown();

  const std::string& StationName() const { return FStation.name; }
  // The workstation whose live claim holds the order, when it is another than this one.
  std::optional<std::string> TakenElsewhere(const OrderRow& row) const;
  // What happened to orders since the last look that the operator did not ask for (an
  // order another workstation took while this one could not renew its claim), then empty.
  std::u16string TakeNotice();

  tPTHandle Current() const { return FCurrent; }
  // The module's handle of the current order's blank; 0 when it has none.
  tPTHandle CurrentBlank() const;
  Party PartyOf(char party) const;
  // The window handle the module answered the last time it was asked to show a blank.
  uint32_t ShownWindow() const { return FShownWindow; }
  // The first phone of a comma list the blank keeps (localPhones, destPhones), as it saves
  // it now: what the operator typed into the module's window counts.
  std::string BlankPhone(tPTHandle record, const char* listName);
  // A value of the blank's stored text as the module saves it now (else as the store keeps it).
  std::string BlankValue(tPTHandle record, const char* name);

 private:
  struct Order {
    tPTHandle blank = 0;
    std::unique_ptr<OrderScenario> scenario;
    int64_t claimedAt = 0;  // when the claim was last made or renewed (seconds since 1970)
  };
  class Busy;

  Order* CurrentOrder();
  Outcome Show(Order& order);
  // The current order's blank in the module's window, shown again when it was let go; the
  // window's handle, 0 when the module shows it in none.
  uint32_t BlankWindow(Order& order);
  // Archive (true) or annul: the key in the module's window, or the host's message.
  Outcome EndOrder(bool archive);
  // After an action that may have charged the order's account while its blank stays open,
  // the exchange tells the blank its calls are over (PTM_BLANK_EVENT_2C): the module reads
  // the account again and its panel shows the balance the workstation shows.
  void RereadAccountWhenCharged(Order& order, const std::optional<Money>& before);
  // The blank's stored text as the module saves it now; nothing when it gives none.
  std::optional<std::string> SaveData(tPTHandle blank);
  // Has the module save the blank, so that the store keeps its stored text.
  void KeepData(tPTHandle blank);
  // Both parties hang up: a running talk stops, the calls end and leave the order. False
  // when the order has no call.
  bool HangUp(tPTHandle record, Order& order);
  // Ends the blanks of orders the module has closed, keeping their stored text, and gives up
  // their claims.
  void Settle();
  int64_t NowSeconds() const;
  // Claims the order for this workstation; refused with the name of the workstation that
  // holds it.
  Outcome ClaimOrder(tPTHandle record);
  // Renews the claims of the open blanks once a third of the lease has passed; an order
  // another workstation has taken meanwhile is ended here without keeping its text.
  void RenewClaims();
  // Links the parties once both are connected, unless the module's answer to the last one
  // forbids the talk; answers what the operator is told about it.
  std::u16string LinkWhenAllowed(Order& order, const OrderScenario::Outcome& answered);
  void StartTalkWhenLinked(Order& order);
  tPTHandle NextCall();

  PtHost& FHost;
  OrderBook& FBook;
  tPTHandle FSession;
  Station FStation;
  std::u16string FNotice;
  std::map<tPTHandle, Order> FOrders;  // by record: orders with an open blank
  tPTHandle FCurrent = 0;
  uint32_t FShownWindow = 0;
  tPTHandle FLastCall = 0x7000;
  int FDepth = 0;         // actions and ticks on the stack
  int FPendingTicks = 0;  // ticks that came while busy
};
