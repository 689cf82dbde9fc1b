// WorkstationWindow: the operator's workstation as a window. It is the host: it hands its
// window to PT_Initialize, shows the queue of open orders, runs the operator's and the
// exchange's actions from menus and keys, places the module's blank window over its work
// area, drives the module's clock, shows the account's balance and the current order's
// charges, and follows the host's trace in a pane that can be hidden.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "exchange/pt_host.h"
#include "exchange_desk.h"
#include "order_book.h"

class QAction;
class QDockWidget;
class QFrame;
class QLabel;
class QTableWidget;
class QTimer;
class IntakePanel;
class TracePane;

class WorkstationWindow : public QMainWindow {
 public:
  // The book for the loaded payment type (the module answered its number and name).
  using BookFactory = std::function<std::unique_ptr<OrderBook>(const PtModule::InitResult&)>;

  enum class Command {
    NewOrder,
    OpenOrder,
    ViewStored,
    HideBlankWindow,
    IncomingCall,
    Answer,
    ConnectA,
    ConnectB,
    Release,
    Archive,
    Annul,
    NextBlankPage,
    PreviousBlankPage,
    SwitchToBlank,
    ToggleTrace,
    ToggleClock,
    Quit,
  };

  struct Options {
    bool clockRunning = true;  // off: the clock moves only by AdvanceClock (tests)
    BookFactory makeBook;      // empty: the book over the host's database
    // The workstation's name, lease and wall clock as the desk claims orders for it (the
    // defaults: this machine and process, 60 s, the system's clock).
    ExchangeDesk::Station station;
  };

  // Initializes the host's module with this window.
  WorkstationWindow(PtHost& host, Options options);
  // Saves and ends the open blanks, then finalizes the module.
  ~WorkstationWindow() override;

  // Seconds of the workstation's clock, as its timer would give them.
  void AdvanceClock(int seconds);
  bool ModuleReady() const { return FReady; }
  QAction* Action(Command command) const { return FActions.at(command); }
  ExchangeDesk* Desk() const { return FDesk.get(); }
  OrderBook* Book() const { return FBook.get(); }
  QTableWidget* Queue() const { return FQueue; }
  QTableWidget* Charges() const { return FCharges; }
  IntakePanel* Intake() const { return FIntake; }
  QFrame* WorkArea() const { return FWorkArea; }
  TracePane* TraceView() const { return FTrace; }
  QDockWidget* TraceDock() const { return FTraceDock; }
  QLabel* BalanceLabel() const { return FBalance; }
  QLabel* TotalLabel() const { return FTotal; }
  QLabel* ModuleWindowLabel() const { return FModuleState; }
  QString LastMessage() const { return FLastMessage; }
  // The module's blank window when it shows one in this process, else nullptr.
  QWidget* ModuleWindow() const;

 protected:
  // Closing the window ends the program, also while the module's window is still shown.
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // The module's window follows the work area as the splitter moves or sizes it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildActions();
  void BuildViews();
  void Run(Command command);
  void Report(const ExchangeDesk::Outcome& outcome);
  void AcceptIntake();
  void OpenSelected();
  // Offered keys run the menu action with that shortcut, once the module's key handling
  // has returned.
  bool TakeHostKey(BlockView& block);
  void ProbeModuleWindow();
  void PlaceModuleWindow();
  // Places the module's window and gives it the keyboard, once it shows a blank.
  void ShowModuleWindow();
  // From the module's window the keyboard goes back to the queue; from the queue it goes to
  // the module's window, which shows the selected order again when it has let it go.
  void SwitchKeyboard();
  // Posts the page-turn window message to the module's window (wParam 0: next page).
  void TurnBlankPage(int32_t wParam);
  void Refresh();
  void RefreshQueue();
  void RefreshOrder();
  // A text the module has shown about the current order since the last look goes to the
  // status line.
  void ShowModuleMessages();

  PtHost& FHost;
  Options FOptions;
  bool FReady = false;
  PtModule::InitResult FInit;
  std::unique_ptr<OrderBook> FBook;
  std::unique_ptr<ExchangeDesk> FDesk;
  std::map<Command, QAction*> FActions;
  QTimer* FClock = nullptr;
  QTableWidget* FQueue = nullptr;
  IntakePanel* FIntake = nullptr;
  QFrame* FWorkArea = nullptr;
  QLabel* FOrderTitle = nullptr;
  QLabel* FOrderState = nullptr;
  QLabel* FBalance = nullptr;
  QTableWidget* FCharges = nullptr;
  QLabel* FTotal = nullptr;
  TracePane* FTrace = nullptr;
  QDockWidget* FTraceDock = nullptr;
  QLabel* FModuleState = nullptr;
  QLabel* FClockLabel = nullptr;
  QString FLastMessage;
  std::map<tPTHandle, size_t> FMessagesSeen;  // by record
  int64_t FSeconds = 0;
};
