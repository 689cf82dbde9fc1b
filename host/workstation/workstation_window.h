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
    Execute,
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
  // The module's window follows the work area as the splitter moves or sizes it; a window
  // that hides (a question answered) gives the keyboard back (GiveBackKeyboard).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The keyboard that comes back to the workstation by itself (the module's question has
  // closed) goes on to the module's window while it shows a blank.
  void changeEvent(QEvent* event) override;

 private:
  void BuildActions();
  void BuildViews();
  void Run(Command command);
  // The desk's actions, each of which may ask a question of the operator.
  void RunDeskAction(Command command);
  void Report(const ExchangeDesk::Outcome& outcome);
  // The workstation takes the keyboard because the operator asked for it here.
  void TakeKeyboard();
  // When no window has the keyboard (a question has closed, or the module's window has
  // gone): the module's window takes it while it shows a blank, else the workstation.
  void GiveBackKeyboard();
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
  // The rows of the open orders, the operator's row kept (the current order's, when that
  // has changed since).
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
  QLabel* FWorkNote = nullptr;  // what the work area says while no blank stands over it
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
  tPTHandle FQueueFollows = 0;  // the current order the queue last selected
  bool FKeyboardAsked = false;  // the workstation's own command takes the keyboard
};
