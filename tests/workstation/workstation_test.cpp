// The workstation driven by the keyboard through whole orders, offscreen: the operator types
// the order, the subscriber rings in, the operator executes the order and the exchange calls
// party B, the parties answer and hang up while the clock runs by hand, and the order is
// archived or annulled after the module's own question. Afterwards the host's store and the
// tariff engine's ledger must show what happened, and the keyboard must be where the operator
// left it. In every case party B was called only once the module had asked the host to execute.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <set>

#include "protocol/message_codes.h"
#include "exchange/pt_host.h"
#include "intake_panel.h"
#include "support/name_value_text.h"
#include "support/text.h"
#include "trace_pane.h"
#include "workstation_exchange.h"
#include "workstation_window.h"

// Texts read in a failure's message.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {
// The product with its own order window, and the product's payment type given the base
// blank window: both show their blanks and offer keys.
struct ModuleCase {
  const char* name;
  const char* path;
};

class WorkstationOrderTest : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    host = std::make_unique<PtHost>(GetParam().path);
    SetUpWorkstationExchange(host->Model());
    WorkstationWindow::Options options;
    options.clockRunning = false;
    window = std::make_unique<WorkstationWindow>(*host, options);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(window->ModuleReady());
  }
  void TearDown() override {
    ExpectPartyBCalledOnlyOnceExecuted();
    window.reset();
    host.reset();
  }

  // Every party-B call the module was told of, the host told it of while it executed the
  // order: inside the module's HCM_BLANK_EXECUTE, which the host took.
  void ExpectPartyBCalledOnlyOnceExecuted() {
    const std::vector<TraceEntry>& entries = host->GetTrace().Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const TraceEntry& e = entries[i];
      if (e.entryPoint || e.direction != MessageDirection::ToModule ||
          e.code != PTM_BLANK_CALL_ATTACHED)
        continue;
      const ExchangeModel::Call* call =
          host->Model().FindCall(tPTHandle(StrToIntDef(e.Sent("call"), 0)));
      if (!call || call->letter != 'B') continue;
      size_t outer = i;
      while (outer > 0 && entries[outer].depth >= e.depth) --outer;
      const TraceEntry& within = entries[outer];
      EXPECT_TRUE(within.depth == e.depth - 1 && within.code == HCM_BLANK_EXECUTE &&
                  within.direction == MessageDirection::ToHost && within.result)
          << "party B called unasked: " << e.ToText();
    }
  }

  // A key as the operator presses it: to whatever has the keyboard, the module's window
  // included; then the actions the module handed back to the host run.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) target = window.get();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    // The action runs once the module's handler has returned, and may post to its window.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // A key that opens the question before an order ends, and the key that answers it (Enter:
  // OK, Esc: Cancel), pressed in the question once it is up; the question's title.
  QString PressAndAnswer(int key, int answer) {
    QString title;
    // The key may reach the workstation after the module's window has handled it: the
    // question is answered once it is up.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* question = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isModal()) question = top;
      if (!question) return;
      poll.stop();
      title = question->windowTitle();
      QTest::keyClick(question, Qt::Key(answer));
    });
    poll.start();
    Press(key);
    for (int i = 0; i < 100 && poll.isActive(); ++i) QTest::qWait(5);
    EXPECT_FALSE(poll.isActive()) << "no question";
    QTest::qWait(20);  // the keyboard's way back to where it was
    return title;
  }
  // Each character as the key that types it; a letter of any alphabet is its own key.
  void Type(const QString& text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    for (QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key(ch.toUpper().unicode()), QString(ch),
                          Qt::NoModifier);
  }

  // Takes an order by the keyboard: F2, the three fields, Enter.
  tPTHandle TakeOrder() {
    Press(Qt::Key_F2);
    // The workstation takes the keyboard back from the module's window for the typing.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(window->Intake()->isVisible());
    Type(QString::fromLatin1(kSubscriberPhone));
    Press(Qt::Key_Tab);
    Type(QString::fromLatin1(kChargedNumber));
    Press(Qt::Key_Tab);
    Type(QString::fromLatin1(kServiceMark));
    Press(Qt::Key_Return);
    return window->Desk()->Current();
  }

  // The module's window is shown where the module says its working area begins: the work
  // area's corner.
  void ExpectModuleWindowInWorkArea() {
    QWidget* module = window->ModuleWindow();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isVisible());
    BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
    ASSERT_TRUE(host->Send(0, PTM_FORM_GET_ORIGIN, origin).result);
    EXPECT_EQ(QPoint(int(origin.Int("x")), int(origin.Int("y"))),
              window->WorkArea()->mapToGlobal(QPoint(4, 4)));
  }

  // The talk of the current order, by keys: the subscriber rings in (F4) and the operator
  // answers (F5), executes the order (F7: the exchange calls B), B answers (F5).
  void Talk() {
    Press(Qt::Key_F4);
    Press(Qt::Key_F5);
    Press(Qt::Key_F7);
    ASSERT_EQ(window->Desk()->PartyOf('B').call != 0, true) << window->LastMessage().toStdString();
    Press(Qt::Key_F5);
  }
  // The control with the keyboard (the window itself, when none of its controls has it).
  QWidget* Keyboard() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window()->isActiveWindow()) return focused;
    return QApplication::activeWindow();
  }

  ExchangeModel::BlankRecord& Record(tPTHandle record) { return *host->Model().FindBlank(record); }
  // The order as the host's store keeps it.
  BlankStore::Blank Stored(tPTHandle record) {
    const std::optional<BlankStore::Blank> blank = host->Model().store.Find(record);
    EXPECT_TRUE(blank.has_value());
    return blank.value_or(BlankStore::Blank{});
  }
  TariffEngine& Engine() { return host->Model().tariff.Engine(); }
  std::vector<OrderRow> Queue() { return window->Book()->OpenOrders(); }

  std::unique_ptr<PtHost> host;
  std::unique_ptr<WorkstationWindow> window;
};
}  // namespace

TEST_P(WorkstationOrderTest, AWholeOrderByKeysEndsArchivedAndCharged) {
  const tPTHandle record = TakeOrder();
  ASSERT_NE(record, 0u);
  EXPECT_FALSE(window->Intake()->isVisible());
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0].status, OrderStatus::Taken);
  const int32_t orderNo = Queue()[0].orderNo;
  EXPECT_EQ(window->Queue()->item(0, 0)->text(), QString::number(orderNo));

  // The module's window stands over the work area.
  ASSERT_NE(window->Desk()->ShownWindow(), 0u);
  ExpectModuleWindowInWorkArea();

  Press(Qt::Key_F4);  // the subscriber rings in
  EXPECT_EQ(Queue()[0].status, OrderStatus::Calling);
  Press(Qt::Key_F5);  // the operator answers
  // The operator executes the order: the module authorises the account in full and asks the
  // exchange, which calls B on a trunk.
  Press(Qt::Key_F7);
  EXPECT_EQ(window->LastMessage(),
            QStringLiteral(u"Заказ исполняется: вызов абонента B по каналу 5"));
  EXPECT_EQ(Queue()[0].status, OrderStatus::Calling);
  Press(Qt::Key_F5);  // B answers: the talk starts
  EXPECT_EQ(Queue()[0].status, OrderStatus::Talking) << window->LastMessage().toStdString();
  window->AdvanceClock(125);
  EXPECT_EQ(Record(record).talkSeconds, 125);
  Press(Qt::Key_F8);  // both hang up
  EXPECT_EQ(Queue()[0].status, OrderStatus::Taken);
  // Archive: the module asks its own question, 10 seconds counted down; Esc keeps the order,
  // and the keyboard where it was; Enter archives it.
  QWidget* const before = Keyboard();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(PressAndAnswer(Qt::Key_F9, Qt::Key_Escape).toStdU16String(), u"ВНИМАНИЕ ! (10 с)");
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Keyboard(), before);
  PressAndAnswer(Qt::Key_F9, Qt::Key_Return);
  EXPECT_TRUE(Queue().empty()) << window->LastMessage().toStdString();
  // The blank has gone with the order: the queue has the keyboard.
  EXPECT_EQ(Keyboard(), window->Queue());

  // The store: the module archived the order, and the text it saved before its blank ended
  // is the order's record, with the number the queue showed and the archived status.
  EXPECT_EQ(
      std::count(Record(record).operations.begin(), Record(record).operations.end(), "archive"), 1);
  EXPECT_EQ(Record(record).moduleHandle, 0u);
  EXPECT_EQ(window->Desk()->CurrentBlank(), 0u);
  const BlankStore::Blank kept = Stored(record);
  EXPECT_EQ(kept.orderNo, orderNo);
  EXPECT_EQ(kept.paymentType, host->Model().paymentType);
  EXPECT_EQ(kept.status, 5);  // archived
  EXPECT_GE(kept.saves, 1);
  const NameValueText stored(kept.storedText);
  EXPECT_EQ(stored.Value("1"), std::to_string(orderNo));
  EXPECT_EQ(stored.Value("ServNotes"), kServiceMark);
  EXPECT_EQ(stored.Value("localPhones"), kSubscriberPhone);
  EXPECT_EQ(stored.Value("destPhones"), kChargedNumber);

  // The ledger: both sides' services, each finished once, nothing left held; the ordered
  // service and the three begun minutes of the talk paid once, by the subscriber's account.
  TariffEngine& engine = Engine();
  EXPECT_TRUE(engine.NotFinishedOnce().empty());
  EXPECT_TRUE(engine.OpenServices().empty());
  EXPECT_EQ(engine.StrayServiceRequests(), 0);
  int calling = 0, called = 0;
  int64_t charged = 0;
  for (const auto& [id, service] : engine.Services()) {
    if (service.blankId != kept.blankId) continue;
    (service.side == 2 ? calling : called) += 1;
    charged += service.charged;
  }
  EXPECT_GE(calling, 1);
  EXPECT_GE(called, 1);
  const int64_t price = kServicePrice + 3 * kMinutePrice;
  EXPECT_EQ(charged, price);
  EXPECT_EQ(engine.Balance(kSubscriberAccount), kSubscriberBalance - price);
  EXPECT_EQ(engine.Held(kSubscriberAccount), 0);
  EXPECT_EQ(engine.PostingsSum(), 0);

  // What the window shows of it: the charges and the balance after them.
  const std::vector<ChargeRow> charges = window->Book()->Charges(record);
  ASSERT_EQ(window->Charges()->rowCount(), int(charges.size()));
  // Money with the currency's two decimals and its name.
  EXPECT_EQ(window->BalanceLabel()->text(), QStringLiteral(u"Счёт абонента: 455.00 РУБ"));
  EXPECT_EQ(window->TotalLabel()->text(), QStringLiteral(u"Итого по заказу: 45.00 РУБ"));

  // The trace pane follows the trace to its last message, the blank's end.
  EXPECT_EQ(size_t(window->TraceView()->blockCount()), host->GetTrace().Size());
  EXPECT_TRUE(window->TraceView()->toPlainText().contains(QStringLiteral("PTM_OBJECT_DESTROY")));
  EXPECT_FALSE(host->Model().offeredKeys.empty());

  // Shift+F3 shows the archived order's stored text read-only, in the work area.
  // The keyboard is back with the workstation, whose blank window has gone with the blank.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Press(Qt::Key_F3, Qt::ShiftModifier);
  const TraceEntry* show = host->GetTrace().Last("PTM_FORM_SHOW");
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->result) << window->LastMessage().toStdString();
  ExpectModuleWindowInWorkArea();
}

TEST_P(WorkstationOrderTest, AnAnnulledOrderLeavesTheQueueAndTheOthersStay) {
  const tPTHandle first = TakeOrder();
  const tPTHandle second = TakeOrder();
  ASSERT_EQ(Queue().size(), 2u);
  ASSERT_EQ(window->Desk()->Current(), second);
  QWidget* const before = Keyboard();
  EXPECT_FALSE(PressAndAnswer(Qt::Key_F11, Qt::Key_Escape).isEmpty());  // the module's question
  EXPECT_EQ(Keyboard(), before);
  ASSERT_EQ(Queue().size(), 2u);
  PressAndAnswer(Qt::Key_F11, Qt::Key_Return);
  ASSERT_EQ(Queue().size(), 1u) << window->LastMessage().toStdString();
  EXPECT_EQ(Queue()[0].record, first);
  EXPECT_EQ(std::count(Record(second).operations.begin(), Record(second).operations.end(), "annul"),
            1);
  EXPECT_EQ(Stored(second).status, 6);  // annulled
  EXPECT_EQ(Stored(first).status, 2);   // in service
  // The first order is opened again from the queue with Enter, and the clock still reaches it.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->Queue()->setFocus();
  window->Queue()->setCurrentCell(0, 0);
  Press(Qt::Key_Return);
  EXPECT_EQ(window->Desk()->Current(), first);
  const size_t timers = host->GetTrace().Named("PTM_BLANK_TIMER").size();
  window->AdvanceClock(3);
  EXPECT_EQ(host->GetTrace().Named("PTM_BLANK_TIMER").size(), timers + 3);
  // Ctrl+F3 hides the module's window.
  Press(Qt::Key_F3, Qt::ControlModifier);
  const TraceEntry* hide = host->GetTrace().Last("PTM_FORM_HIDE");
  ASSERT_NE(hide, nullptr);
  EXPECT_TRUE(hide->result) << window->LastMessage().toStdString();
  QWidget* module = window->ModuleWindow();
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->isVisible());
  // F12 shows the trace pane and hides it again.
  for (bool shown : {true, false}) {
    Press(Qt::Key_F12);
    EXPECT_EQ(window->TraceDock()->isVisible(), shown);
  }
}

// The operator annuls the order in the module's own window (Del, confirmed with Enter in the
// module's dialog) while the clock goes on: the workstation ends the blank at its next tick.
class ModuleWindowOrderTest : public WorkstationOrderTest {};

TEST_P(ModuleWindowOrderTest, AnOrderTheModuleClosesItselfIsEndedAtTheNextTick) {
  const tPTHandle record = TakeOrder();
  QWidget* module = window->ModuleWindow();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(module));
  const size_t timers = host->GetTrace().Named("PTM_BLANK_TIMER").size();
  bool confirmed = false;
  QTimer confirm;
  confirm.setInterval(10);
  QObject::connect(&confirm, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || confirmed) return;
    confirmed = true;
    window->AdvanceClock(1);  // the clock runs on while the module asks
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  confirm.start();
  Press(Qt::Key_Delete);
  confirm.stop();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(host->GetTrace().Named("PTM_BLANK_TIMER").size(), timers + 1);
  EXPECT_EQ(std::count(Record(record).operations.begin(), Record(record).operations.end(), "annul"),
            1);
  EXPECT_NE(window->Desk()->CurrentBlank(), 0u);  // not ended inside the module's handler

  window->AdvanceClock(1);
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(window->Desk()->CurrentBlank(), 0u);
  EXPECT_EQ(Stored(record).status, 6);  // annulled, as the module saved it before its end
  EXPECT_EQ(host->GetTrace().Named("PTM_OBJECT_DESTROY").size(), 1u);
}

// What the module tells the operator from its window reaches the status line by the next tick,
// once: attaching a call as party A with no call selected in the session.
TEST_P(ModuleWindowOrderTest, TheModulesMessagesReachTheStatusLine) {
  const tPTHandle record = TakeOrder();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->ModuleWindow()));
  Press(Qt::Key_PageUp, Qt::ControlModifier);
  ASSERT_EQ(window->Book()->ModuleMessages(record).size(), 1u);
  window->AdvanceClock(1);
  EXPECT_EQ(window->LastMessage(), QStringLiteral(u"Модуль: Не указан вызов для привязки!"));
  window->Action(WorkstationWindow::Command::Answer)->trigger();
  window->AdvanceClock(1);
  EXPECT_FALSE(window->LastMessage().startsWith(QStringLiteral(u"Модуль: ")));
}

// An order worked by keys alone, in the product's own window: no mouse event and no call
// into the window, only the keys an operator presses and the workstation's clock.
class KeysOnlyOrderTest : public WorkstationOrderTest {
 protected:
  template <class T>
  T* Control(const char* name) {
    QWidget* module = window->ModuleWindow();
    return module ? module->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  int Page() { return Control<QTabBar>("tbsPages")->currentIndex(); }
  bool Focused(const char* name) {
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->objectName() == QLatin1String(name);
  }
  bool ModuleHasKeyboard() { return QTest::qWaitForWindowActive(window->ModuleWindow()); }
};

TEST_P(KeysOnlyOrderTest, FromTheQueueThroughTheTalkToTheStoredHistory) {
  const tPTHandle record = TakeOrder();
  ASSERT_NE(record, 0u);
  // The taken order's blank has the keyboard; F10 goes to the queue and back into the blank.
  ASSERT_TRUE(ModuleHasKeyboard());
  Press(Qt::Key_F10);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_TRUE(window->Queue()->hasFocus());
  Press(Qt::Key_F10);
  ASSERT_TRUE(ModuleHasKeyboard());

  // The subscriber rings in.
  Press(Qt::Key_F4);
  EXPECT_EQ(Queue()[0].status, OrderStatus::Calling);
  // Ctrl+Tab turns to the second page, the keyboard along; the note typed there is kept.
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Page(), 1);
  ASSERT_TRUE(Focused("mmNotes"));
  Type(QStringLiteral(u"Перезвонить после 18"));
  // The operator answers meanwhile: the window shows the call and keeps the typing.
  Press(Qt::Key_F5);
  EXPECT_TRUE(window->Desk()->PartyOf('A').connected);
  EXPECT_EQ(Control<QPlainTextEdit>("mmNotes")->toPlainText(),
            QStringLiteral(u"Перезвонить после 18"));
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Page(), 2);
  EXPECT_TRUE(Focused("edHistory"));
  Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Page(), 0);

  // The talk: the order is executed with PgUp in its blank, the exchange calls B, who answers.
  Press(Qt::Key_PageUp);
  ASSERT_NE(window->Desk()->PartyOf('B').call, 0u) << window->LastMessage().toStdString();
  Press(Qt::Key_F5);
  ASSERT_EQ(Queue()[0].status, OrderStatus::Talking) << window->LastMessage().toStdString();
  window->AdvanceClock(2);
  // The charges count the talk's seconds as it runs.
  ASSERT_GT(window->Charges()->rowCount(), 0);
  for (int row = 0; row < window->Charges()->rowCount(); ++row)
    EXPECT_EQ(window->Charges()->item(row, 1)->text(), QStringLiteral("2"));
  // The window shows both channels and keeps the party fields from changing: disabled.
  for (const auto& [party, name] : {std::pair{'A', "edChA"}, std::pair{'B', "edChB"}}) {
    const QString channel = QString::number(window->Desk()->PartyOf(party).channel);
    EXPECT_TRUE(Control<QLineEdit>(name)->text().trimmed().startsWith(channel + QLatin1Char(' ')))
        << name << " " << Control<QLineEdit>(name)->text().toStdString();
  }
  for (const char* name : {"edLocPhones", "edChA", "edDestPhones", "edChB"}) {
    QLineEdit* field = Control<QLineEdit>(name);
    EXPECT_FALSE(field->isEnabled()) << name;
  }
  window->AdvanceClock(123);
  Press(Qt::Key_F8);
  // The hang-up charged the talk and the ordered service: the module's account panel shows
  // the balance after it, as the workstation does, and not the one before beside it.
  EXPECT_EQ(window->BalanceLabel()->text(), QStringLiteral(u"Счёт абонента: 455.00 РУБ"));
  const QString panel = Control<QTextBrowser>("wbAccountInfo")->toPlainText();
  EXPECT_TRUE(panel.contains(QStringLiteral("455.000"))) << panel.toStdString();
  EXPECT_FALSE(panel.contains(QStringLiteral("500.000"))) << panel.toStdString();

  // End archives after the module's own question; the workstation ends the blank. Esc first:
  // the question goes, the keyboard is back in the field it left.
  QWidget* const before = Keyboard();
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(PressAndAnswer(Qt::Key_End, Qt::Key_Escape).isEmpty());
  EXPECT_EQ(Keyboard(), before);
  EXPECT_FALSE(PressAndAnswer(Qt::Key_End, Qt::Key_Return).isEmpty());
  window->AdvanceClock(1);
  EXPECT_TRUE(Queue().empty()) << window->LastMessage().toStdString();
  EXPECT_EQ(Stored(record).status, 5);  // archived
  // Notes are stored line by line.
  EXPECT_EQ(NameValueText(Stored(record).storedText).Value("17.0"), "Перезвонить после 18");

  // Shift+F3: the stored order, read-only, paged to its history by the keyboard.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Press(Qt::Key_F3, Qt::ShiftModifier);
  ASSERT_TRUE(ModuleHasKeyboard());
  Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Page(), 2);
  EXPECT_TRUE(Focused("edHistory"));
  const QString history = Control<QPlainTextEdit>("edHistory")->toPlainText();
  EXPECT_TRUE(history.contains(QStringLiteral(u"оператором 107"))) << history.toStdString();
  EXPECT_FALSE(history.contains(QStringLiteral("-1"))) << history.toStdString();
  // Read from the start of the lines, the newest in view.
  EXPECT_EQ(Control<QPlainTextEdit>("edHistory")->horizontalScrollBar()->value(), 0);
}

// The host refreshes the window whenever its calls change: what the operator is typing and
// has not left yet stays, in a phone field and in the notes.
TEST_P(KeysOnlyOrderTest, ARefreshKeepsWhatTheOperatorIsTyping) {
  TakeOrder();
  ASSERT_TRUE(ModuleHasKeyboard());
  ASSERT_TRUE(Focused("edLocPhones"));
  Type(QStringLiteral("22"));
  host->Send(window->Desk()->CurrentBlank(), PTM_BLANK_REFRESH, nullptr);
  EXPECT_EQ(Control<QLineEdit>("edLocPhones")->text(), QString::fromLatin1(kSubscriberPhone) + "22");
  Press(Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_TRUE(Focused("mmNotes"));
  Type(QStringLiteral(u"Срочно"));
  host->Send(window->Desk()->CurrentBlank(), PTM_BLANK_REFRESH, nullptr);
  EXPECT_EQ(Control<QPlainTextEdit>("mmNotes")->toPlainText(), QStringLiteral(u"Срочно"));
  // Leaving the page commits both.
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window->Desk()->BlankPhone(window->Desk()->Current(), "localPhones"),
            std::string(kSubscriberPhone) + "22");
}

// An order the account cannot pay: the module refuses the archive and says why, the order stays
// in the queue and in its blank, the keyboard in the field it left, and the module's account
// panel shows the balance the talk left, as the workstation does.
TEST_P(KeysOnlyOrderTest, AnOrderTheAccountCannotPayIsRefusedWithTheModulesReason) {
  Engine().SetBalance(kSubscriberAccount, 10 * 10000);
  const tPTHandle record = TakeOrder();
  ASSERT_TRUE(ModuleHasKeyboard());
  Talk();
  ASSERT_EQ(Queue()[0].status, OrderStatus::Talking) << window->LastMessage().toStdString();
  window->AdvanceClock(125);
  Press(Qt::Key_F8);
  // Nothing could be paid; the workstation and the module's panel say so alike.
  EXPECT_EQ(window->BalanceLabel()->text(), QStringLiteral(u"Счёт абонента: 10.00 РУБ"));
  const QString panel = Control<QTextBrowser>("wbAccountInfo")->toPlainText();
  EXPECT_TRUE(panel.contains(QStringLiteral("10.000"))) << panel.toStdString();

  QWidget* const before = Keyboard();
  ASSERT_NE(before, nullptr);
  PressAndAnswer(Qt::Key_F9, Qt::Key_Return);
  EXPECT_EQ(window->LastMessage(),
            QStringLiteral(u"Модуль не архивировал заказ: Недостаточно денег на счете"));
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0].record, record);
  EXPECT_EQ(Keyboard(), before);
  EXPECT_TRUE(window->Desk()->BlankInWindow());
}

// A refused execution says why, in the module's words: an order with no number to call.
TEST_P(KeysOnlyOrderTest, AnOrderWithNoNumberToCallIsNotExecutedAndTheModuleSaysWhy) {
  Press(Qt::Key_F2);
  Type(QString::fromLatin1(kSubscriberPhone));
  Press(Qt::Key_Return);
  ASSERT_TRUE(ModuleHasKeyboard());
  QWidget* const before = Keyboard();
  Press(Qt::Key_F7);
  EXPECT_EQ(window->LastMessage(),
            QStringLiteral(u"Модуль не исполнил заказ: Не введен телефон вызываемого абонента!"));
  EXPECT_EQ(window->Desk()->PartyOf('B').call, 0u);
  EXPECT_EQ(Keyboard(), before);
}

// The operator adds a number to call while party B's call rings: at the next second the module
// re-points the call to it (the exchange clears it from its trunk) and sets it dialling, and
// the exchange dials it, on a free trunk, to the new number.
TEST_P(KeysOnlyOrderTest, ANumberAddedWhileBRingsIsDialledByTheExchange) {
  TakeOrder();
  ASSERT_TRUE(ModuleHasKeyboard());
  Press(Qt::Key_F4);
  Press(Qt::Key_F5);
  Press(Qt::Key_F7);
  ASSERT_EQ(window->Desk()->PartyOf('B').phone, kChargedNumber);
  const tPTHandle call = window->Desk()->PartyOf('B').call;
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  ASSERT_TRUE(Focused("edDestPhones"));
  Type(QString::fromLatin1(kChargedNumber) + QStringLiteral(",84957654321"));
  Press(Qt::Key_Tab);  // leaving the field hands the numbers to the blank
  const size_t dialled = host->GetTrace().Named("PTM_BLANK_CALL_STATE_CHANGED").size();
  window->AdvanceClock(1);
  const ExchangeDesk::Party b = window->Desk()->PartyOf('B');
  EXPECT_EQ(b.call, call);
  EXPECT_EQ(b.phone, "84957654321");
  EXPECT_EQ(b.channel, ExchangeDesk::kFirstTrunk);
  EXPECT_FALSE(b.connected);
  EXPECT_EQ(host->Model().FindCall(call)->flag1D, 0);
  EXPECT_EQ(host->GetTrace().Named("PTM_BLANK_CALL_STATE_CHANGED").size(), dialled + 1);
}

// The queue has the keyboard from the start; several orders are browsed with the arrows while
// the clock ticks (each second refreshes the queue), and Enter opens the one chosen.
TEST_P(KeysOnlyOrderTest, TheQueueIsBrowsedWithTheArrowsWhileTheClockTicks) {
  EXPECT_EQ(Keyboard(), window->Queue());
  std::vector<tPTHandle> orders;
  for (int i = 0; i < 3; ++i) orders.push_back(TakeOrder());
  Press(Qt::Key_F10);  // from the last order's blank to the queue
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_EQ(Keyboard(), window->Queue());
  ASSERT_EQ(window->Queue()->currentRow(), 2);
  for (const auto& [key, row] : {std::pair{Qt::Key_Up, 1}, std::pair{Qt::Key_Up, 0},
                                 std::pair{Qt::Key_Down, 1}}) {
    Press(key);
    window->AdvanceClock(2);
    EXPECT_EQ(window->Queue()->currentRow(), row);
    EXPECT_EQ(Keyboard(), window->Queue());
  }
  Press(Qt::Key_Return);
  EXPECT_EQ(window->Desk()->Current(), orders[1]);
  ASSERT_TRUE(ModuleHasKeyboard());
}

INSTANTIATE_TEST_SUITE_P(Product, KeysOnlyOrderTest,
                         ::testing::Values(ModuleCase{"Product", PT_SERVICE_MODULE}));

INSTANTIATE_TEST_SUITE_P(WindowedModule, ModuleWindowOrderTest,
                         ::testing::Values(ModuleCase{"WithBlankWindow", PT_WINDOWED_MODULE}));

INSTANTIATE_TEST_SUITE_P(Modules, WorkstationOrderTest,
                         ::testing::Values(ModuleCase{"Product", PT_SERVICE_MODULE},
                                           ModuleCase{"WithBlankWindow", PT_WINDOWED_MODULE}),
                         [](const auto& info) { return std::string(info.param.name); });
