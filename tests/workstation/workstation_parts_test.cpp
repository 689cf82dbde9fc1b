// The workstation's parts on their own: the offered keys as shortcuts, the trace pane's
// following, the desk's actions when there is nothing to act on or when the module calls
// the host back in the middle of one, and the order book over a database file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "contrast.h"
#include "exchange/pt_host.h"
#include "exchange_desk.h"
#include "host_keys.h"
#include "quiet_text.h"
#include "run_workstation.h"
#include "store_order_book.h"
#include "support/name_value_text.h"
#include "support/text.h"
#include "trace_pane.h"
#include "workstation_exchange.h"

TEST(HostKeys, OfferedKeysBecomeTheWorkstationsKeySequences) {
  struct Case {
    uint16_t code;
    int32_t shift;
    QKeySequence expected;
  };
  const Case cases[] = {
      {112, 0, QKeySequence(Qt::Key_F1)},
      {123, 0, QKeySequence(Qt::Key_F12)},
      {135, 1, QKeySequence(Qt::ShiftModifier | Qt::Key_F24)},
      {'A', 4, QKeySequence(Qt::ControlModifier | Qt::Key_A)},
      {'7', 2, QKeySequence(Qt::AltModifier | Qt::Key_7)},
      {46, 5, QKeySequence(Qt::ShiftModifier | Qt::ControlModifier | Qt::Key_Delete)},
      {13, 8, QKeySequence(Qt::Key_Return)},  // a mouse button is no modifier
      {111, 0, QKeySequence()},               // a code the workstation has no key for
      {0, 0, QKeySequence()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KeySequenceOfHostKey(c.code, c.shift), c.expected);
  }
}

namespace {
TraceEntry Entry(const char* name, bool done) {
  TraceEntry entry;
  entry.entryPoint = true;
  entry.SetName(name);
  entry.done = done;
  return entry;
}

QStringList Lines(const TracePane& pane) {
  const QString text = pane.toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
}  // namespace

// Hints are quieter than the text around them and still read at 4.5:1 or more, on the
// window's grey and on white.
TEST(QuietText, ReadsWellOnTheWorkstationsBackgrounds) {
  QLabel hint;
  const double plain = Contrast(hint.palette().color(QPalette::WindowText),
                                hint.palette().color(QPalette::Window));
  MakeQuiet(&hint);
  const QColor quiet = hint.palette().color(QPalette::WindowText);
  for (const QColor& background : {hint.palette().color(QPalette::Window), QColor(Qt::white)})
    EXPECT_GE(Contrast(quiet, background), 4.5) << background.name().toStdString();
  EXPECT_LT(Contrast(quiet, hint.palette().color(QPalette::Window)), plain);
}

TEST(TracePane, ShowsEachEntryOnceWhenItsAnswerHasComeBack) {
  Trace trace;
  TracePane pane;
  // A message whose handling sent a call-out: the call-out is back, the message is not.
  const size_t outer = trace.Begin(Entry("PT_Initialize", false));
  trace.Add(Entry("PT_Finalize", true));
  pane.Follow(trace);
  EXPECT_TRUE(Lines(pane).isEmpty());
  trace.At(outer).done = true;
  pane.Follow(trace);
  pane.Follow(trace);
  ASSERT_EQ(Lines(pane).size(), 2);
  EXPECT_TRUE(Lines(pane)[0].contains(QStringLiteral("1. PT_Initialize")));
  EXPECT_TRUE(Lines(pane)[1].contains(QStringLiteral("2. PT_Finalize")));
  // A trace started afresh is followed from its beginning; a line break in a decoded text
  // does not start a line of its own.
  trace.Clear();
  TraceEntry saved = Entry("PT_Initialize", true);
  saved.note = "1=1\r\n2=2";
  trace.Add(saved);
  pane.Follow(trace);
  ASSERT_EQ(Lines(pane).size(), 3);
  EXPECT_TRUE(Lines(pane)[2].contains(QStringLiteral("1. PT_Initialize")));
  EXPECT_TRUE(Lines(pane)[2].contains(QStringLiteral("1=1\\r\\n2=2")));
}

// A long session's trace forgets its oldest complete entries; one still running, and every
// entry after it, is kept with its index, and the pane numbers on without a gap.
TEST(TracePane, FollowsATraceThatForgetsItsOldestEntries) {
  Trace trace;
  TracePane pane;
  for (int i = 0; i < 10; ++i) trace.Add(Entry("PT_Finalize", true));
  const size_t running = trace.Begin(Entry("PT_Initialize", false));
  for (int i = 0; i < 10; ++i) trace.Add(Entry("PT_Finalize", true));
  pane.Follow(trace);
  trace.ForgetOldest(5);
  EXPECT_EQ(trace.Forgotten(), 10u) << "stops at the entry still running";
  trace.At(running).done = true;
  pane.Follow(trace);  // as the workstation does before it lets the trace forget
  trace.ForgetOldest(5);
  EXPECT_EQ(trace.Forgotten(), 16u);
  EXPECT_EQ(trace.Size(), 5u);
  trace.Add(Entry("PT_Initialize", true));
  pane.Follow(trace);
  const QStringList lines = Lines(pane);
  ASSERT_EQ(lines.size(), 22);
  EXPECT_TRUE(lines[10].contains(QStringLiteral("11. PT_Initialize")));
  EXPECT_TRUE(lines[21].contains(QStringLiteral("22. PT_Initialize")));
  EXPECT_EQ(trace.ToText().substr(0, 5), " 17. ");
}

namespace {
class ExchangeDeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const PtModule::InitResult init = host.Initialize();
    ASSERT_EQ(init.result, 1);
    SetUpWorkstationExchange(host.Model());
    book = std::make_unique<StoreOrderBook>(host.Model(), init.typeId, init.typeName);
    desk = std::make_unique<ExchangeDesk>(host, *book, 0x6001);
  }
  void TearDown() override {
    desk->Shutdown();
    desk.reset();
  }
  size_t Timers() { return host.GetTrace().Named("PTM_BLANK_TIMER").size(); }
  // An action that asks the module's question before the order ends, answered with key
  // (Enter: OK) once it is up.
  ExchangeDesk::Outcome Answered(const std::function<ExchangeDesk::Outcome()>& action,
                                 int key = Qt::Key_Return) {
    bool asked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* question = QApplication::activeModalWidget();
      if (!question) return;
      asked = true;
      poll.stop();
      QTest::keyClick(question, Qt::Key(key));
    });
    poll.start();
    const ExchangeDesk::Outcome outcome = action();
    EXPECT_TRUE(asked) << "the module asked nothing";
    return outcome;
  }
  // The operator executes the order and party B answers.
  void ExecuteAndAnswer() {
    ASSERT_TRUE(desk->Execute().done);
    ASSERT_TRUE(desk->Answer().done);
  }

  PtHost host{PT_SERVICE_MODULE};
  std::unique_ptr<StoreOrderBook> book;
  std::unique_ptr<ExchangeDesk> desk;
};
}  // namespace

TEST_F(ExchangeDeskTest, ActionsWithoutAnOrderAreRefusedAndSendNothing) {
  const size_t before = host.GetTrace().Size();
  const std::function<ExchangeDesk::Outcome()> actions[] = {
      [&] { return desk->OfferIncomingCall(); },
      [&] { return desk->Answer(); },
      [&] { return desk->Execute(); },
      [&] { return desk->Release(); },
      [&] { return desk->Archive(); },
      [&] { return desk->Annul(); },
      [&] { return desk->Open(0x5999); },
  };
  for (const auto& action : actions) {
    const ExchangeDesk::Outcome outcome = action();
    EXPECT_FALSE(outcome.done);
    EXPECT_FALSE(outcome.message.empty());
  }
  EXPECT_EQ(host.GetTrace().Size(), before);
}

TEST_F(ExchangeDeskTest, ActionsOutOfTurnAreRefusedWithTheOrderUnchanged) {
  ASSERT_TRUE(desk->NewOrder({kSubscriberPhone, "", ""}).done);
  EXPECT_FALSE(desk->Answer().done);   // nothing rings
  EXPECT_FALSE(desk->Release().done);  // no call
  ASSERT_TRUE(desk->OfferIncomingCall().done);
  EXPECT_FALSE(desk->OfferIncomingCall().done);  // A has a call already
  // No number to call: the module refuses to execute the order, and says why.
  const ExchangeDesk::Outcome executed = desk->Execute();
  EXPECT_FALSE(executed.done);
  EXPECT_EQ(QString::fromStdU16String(executed.message).toStdString(),
            Cp1251ToUtf8("Модуль не исполнил заказ: Не введен телефон вызываемого абонента!"));
  EXPECT_EQ(desk->PartyOf('A').phone, kSubscriberPhone);
  EXPECT_TRUE(desk->PartyOf('A').incoming);
  EXPECT_EQ(desk->PartyOf('B').call, 0u);
}

// While the module calls the host, the host may be asked to act again (a module dialog runs
// an event loop; the clock fires): a second action is refused, a tick waits for the next.
TEST_F(ExchangeDeskTest, ActionsAndTicksDuringACallOutWaitForTheRunningAction) {
  ASSERT_TRUE(desk->NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
  std::optional<ExchangeDesk::Outcome> nested;
  host.Script(HCM_SESSION_TAKE_CALL, [&](tPTHandle, BlockView&) {
    desk->Tick();
    nested = desk->Answer();
    return true;
  });
  const size_t timers = Timers();
  ASSERT_TRUE(desk->OfferIncomingCall().done);
  host.Unscript(HCM_SESSION_TAKE_CALL);
  ASSERT_TRUE(nested.has_value());
  EXPECT_FALSE(nested->done);
  EXPECT_FALSE(desk->PartyOf('A').connected);
  EXPECT_EQ(Timers(), timers);
  desk->Tick();  // the postponed second and this one
  EXPECT_EQ(Timers(), timers + 2);
}

// The module answers a party's answer with whether the talk may go on: when tariffication
// refuses the party's service, the exchange does not link the parties.
TEST_F(ExchangeDeskTest, TheTalkStartsOnlyWhenTheModuleAllowsIt) {
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused);
    ASSERT_TRUE(desk->NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
    ASSERT_TRUE(desk->OfferIncomingCall().done);
    ASSERT_TRUE(desk->Answer().done);
    ASSERT_TRUE(desk->Execute().done);
    if (refused) host.Model().tariff.Script(30, {{}, 1, 1, true});
    const ExchangeDesk::Outcome connected = desk->Answer();  // B
    host.Model().tariff.Unscript(30);
    ASSERT_TRUE(connected.done);
    EXPECT_EQ(connected.message.find(u"не разрешает") != std::u16string::npos, refused);
    EXPECT_EQ(book->Order(desk->Current())->status,
              refused ? OrderStatus::Calling : OrderStatus::Talking);
  }
}

// The program's command line: what ends before any window opens.
TEST(RunWorkstation, CommandLinesThatOpenNoWindow) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"--help"}, 0},
      {{"--bogus"}, 2},
      {{"--db"}, 2},    // the file name is missing
      {{"--name"}, 2},  // the name is missing
      {{"/nonexistent/pt_None.so", "--db", "orders.db"}, 1},
      {{PT_SERVICE_MODULE, "--db", "/nonexistent/folder/orders.db"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> words{"pt-workstation"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    EXPECT_EQ(RunWorkstation(int(words.size()), argv.data()), c.exitCode);
  }
}

// Archiving during the talk: the exchange hangs up both parties before the blank ends, so the
// services are finished once and the lines and trunks are free for the next order.
TEST_F(ExchangeDeskTest, AnOrderArchivedDuringItsTalkHangsUpItsCalls) {
  ASSERT_TRUE(desk->NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
  const tPTHandle first = desk->Current();
  ASSERT_TRUE(desk->OfferIncomingCall().done);
  ASSERT_TRUE(desk->Answer().done);
  ExecuteAndAnswer();
  desk->Tick();
  ASSERT_EQ(book->Order(first)->status, OrderStatus::Talking);
  ASSERT_TRUE(Answered([&] { return desk->Archive(); }).done);
  EXPECT_EQ(book->Order(first)->status, OrderStatus::Archived);
  EXPECT_TRUE(host.Model().FindBlank(first)->calls.empty());
  EXPECT_TRUE(host.Model().tariff.Engine().NotFinishedOnce().empty());

  ASSERT_TRUE(desk->NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
  ASSERT_TRUE(desk->OfferIncomingCall().done);
  ASSERT_TRUE(desk->Execute().done);
  EXPECT_EQ(desk->PartyOf('A').channel, ExchangeDesk::kFirstLine);
  EXPECT_EQ(desk->PartyOf('B').channel, ExchangeDesk::kFirstTrunk);
}

// A refused archive says why, in the module's words: the module archives in its window,
// shown again for it when it was hidden, where it tells the operator its reason.
TEST_F(ExchangeDeskTest, ARefusedArchiveSaysWhyInTheModulesWords) {
  const struct {
    const char* name;
    int64_t balance;
    bool hungUp;  // archived after the talk, its window hidden; else during the talk
    const char* said;
  } cases[] = {
      // The account has 10.00 for the ordered service and the talk.
      {"no money", 10 * 10000, true, "Недостаточно денег на счете"},
      // The tariff database is busy: the services' finishes are refused.
      {"busy", kSubscriberBalance, false, "База тарификации занята"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.Model().tariff.Engine().SetBalance(kSubscriberAccount, c.balance);
    ASSERT_TRUE(desk->NewOrder({kSubscriberPhone, kChargedNumber, kServiceMark}).done);
    ASSERT_TRUE(desk->OfferIncomingCall().done);
    ASSERT_TRUE(desk->Answer().done);
    ExecuteAndAnswer();
    for (int i = 0; i < 65; ++i) desk->Tick();
    if (c.hungUp) {
      ASSERT_TRUE(desk->Release().done);
      ASSERT_TRUE(desk->HideBlankWindow().done);
    } else {
      host.Model().tariff.RefuseWhen([](int32_t code) { return code == 60; });
    }
    const ExchangeDesk::Outcome archived = Answered([&] { return desk->Archive(); });
    host.Model().tariff.RefuseWhen({});
    EXPECT_FALSE(archived.done);
    EXPECT_EQ(QString::fromStdU16String(archived.message).toStdString(),
              Cp1251ToUtf8("Модуль не архивировал заказ: ") + Cp1251ToUtf8(c.said));
    EXPECT_TRUE(desk->BlankInWindow());  // the order stays before the operator
  }
}

// A stored text longer than the host's first offer of room is kept whole when the blank ends.
TEST_F(ExchangeDeskTest, ALongStoredTextIsKeptWhole) {
  std::string phones = kSubscriberPhone;
  for (int i = 0; i < 2000; ++i) phones += "," + std::to_string(495000000 + i);
  const std::optional<OrderRow> row =
      book->CreateOrder(0, kSubscriberPhone, "localPhones=" + phones + "\r\n");
  ASSERT_TRUE(row.has_value());
  ASSERT_TRUE(desk->Open(row->record).done);
  ASSERT_TRUE(Answered([&] { return desk->Annul(); }).done);
  const std::string kept = book->StoredData(row->record);
  EXPECT_GT(kept.size(), 20000u);
  const NameValueText stored(kept);
  EXPECT_TRUE(stored.Value("localPhones") == phones) << stored.Value("localPhones").size();
  EXPECT_FALSE(stored.Value("H.Count").empty());  // the module's text, not the one given
}

// A database file keeps the orders between sessions: an order left open when the workstation
// closes is in the next session's queue with its record, number and blank id; the module
// opened on it again hears its number from the host; its account is still the one that pays;
// and the next order takes the next number.
TEST(StoreOrderBook, AnOpenOrderOutlivesTheSessionInADatabaseFile) {
  const std::string path = ::testing::TempDir() + "workstation_orders.db";
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  struct Session {
    explicit Session(const std::string& path) {
      host.Model().UseDatabase(Database::Open(path));
      const PtModule::InitResult init = host.Initialize();
      SetUpWorkstationExchange(host.Model());
      book = std::make_unique<StoreOrderBook>(host.Model(), init.typeId, init.typeName);
      desk = std::make_unique<ExchangeDesk>(host, *book, 0x6001);
    }
    ~Session() { desk->Shutdown(); }
    PtHost host{PT_SERVICE_MODULE};
    std::unique_ptr<StoreOrderBook> book;
    std::unique_ptr<ExchangeDesk> desk;
  };

  OrderRow first;
  {
    Session session(path);
    ASSERT_TRUE(session.desk->NewOrder({kSubscriberPhone, kChargedNumber, kServiceMark}).done);
    ASSERT_EQ(session.book->OpenOrders().size(), 1u);
    first = session.book->OpenOrders()[0];
  }
  Session session(path);
  const std::vector<OrderRow> queue = session.book->OpenOrders();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].record, first.record);
  EXPECT_EQ(queue[0].orderNo, first.orderNo);
  EXPECT_EQ(queue[0].blankId, first.blankId);
  EXPECT_EQ(queue[0].status, OrderStatus::Taken);
  EXPECT_NEAR(queue[0].orderTime, first.orderTime, 1.0 / 86400);  // kept to the second

  ASSERT_TRUE(session.desk->Open(first.record).done);
  EXPECT_EQ(session.desk->BlankPhone(first.record, "destPhones"), kChargedNumber);
  const NameValueText saved(session.book->StoredData(first.record));
  EXPECT_EQ(saved.Value("1"), std::to_string(first.orderNo));
  const std::optional<Money> balance = session.book->Balance(first.record);
  ASSERT_TRUE(balance.has_value());
  EXPECT_EQ(balance->amount, kSubscriberBalance);

  ASSERT_TRUE(session.desk->NewOrder({kSubscriberPhone, kChargedNumber, ""}).done);
  EXPECT_EQ(session.book->Order(session.desk->Current())->orderNo, first.orderNo + 1);
  EXPECT_EQ(session.book->OpenOrders().size(), 2u);
}
