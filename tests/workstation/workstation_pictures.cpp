// Takes screenshots of a session on the workstation for the README, as the operator sees the
// whole screen: the queue browsed while the clock runs, an order being typed, the order's
// blank with its channel list and its services check list open, the order executed and party
// B called, the talk running, the module's archive question, the archived order, its stored
// text and history read-only, an order whose account cannot pay it refused with the module's
// reason, and an order annulled. The session is worked by keys, as an operator works it; the
// clock runs by hand.
// Run it on an X screen (scripts/workstation-pictures starts a virtual one).
// Usage: workstation_pictures <folder> [--module FILE] [--small]
//   --module  the module to load (the product built in this tree by default)
//   --small   one picture of the talk, named workstation_800.png, for an 800-pixel screen
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string_view>

#include "intake_panel.h"
#include "exchange/pt_host.h"
#include "workstation_exchange.h"
#include "workstation_window.h"

namespace {
void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
}

// The whole screen, every window where it stands.
bool Save(const QDir& folder, const char* name) {
  Settle();
  const QString path = folder.filePath(QString::fromLatin1(name));
  const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// With no window manager nobody gives the keyboard back when a window closes or hides: the
// module's window takes it when it is shown, else the workstation, as a window manager would.
void GiveBackKeyboard() {
  if (QApplication::activeWindow()) return;
  QWidget* next = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->windowType() == Qt::ToolTip) continue;
    if (!next || top->objectName() != QLatin1String("workstationWindow")) next = top;
  }
  if (!next) return;
  next->activateWindow();
  if (!QTest::qWaitForWindowActive(next, 1000)) std::printf("no window takes the keyboard\n");
}

// A key to whatever has the keyboard, as the operator presses it.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  GiveBackKeyboard();
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (target) QTest::keyClick(target, Qt::Key(key), modifiers);
  Settle();
}

// A character as the key that types it, with the modifiers.
void PressCharacter(QChar ch, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  GiveBackKeyboard();
  if (QWidget* target = QApplication::focusWidget())
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(ch.toUpper().unicode()), QString(ch),
                        modifiers);
}

void Type(const QString& text) {
  for (QChar ch : text) PressCharacter(ch);
}

// Presses a key that opens a modal window (a list, a question), takes the screen once it is
// up (unless name is null), and closes it with the closing key.
bool SaveWhileOpen(int key, int closingKey, const QDir& folder, const char* name) {
  bool saved = false, seen = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) modal = QApplication::activePopupWidget();
    if (!modal || seen) return;
    seen = true;
    poll.stop();
    saved = !name || Save(folder, name);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal,
                    Qt::Key(closingKey));
  });
  poll.start();
  Press(key);
  for (int i = 0; i < 100 && poll.isActive(); ++i) QTest::qWait(20);
  if (!seen) std::printf("nothing opened for %s\n", name ? name : "a question");
  return saved;
}

// The operator takes an order: F2, the three fields, Enter.
void TakeOrder(const char* caller, const char* dest, const char* services) {
  Press(Qt::Key_F2);
  Type(QString::fromLatin1(caller));
  Press(Qt::Key_Tab);
  Type(QString::fromLatin1(dest));
  Press(Qt::Key_Tab);
  Type(QString::fromLatin1(services));
}

// The current order executed: the subscriber rings in and is answered, the operator
// executes the order (F7) and the exchange calls B.
void Execute() {
  for (int key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F7}) Press(key);
}

// A talk of the current order: executed, B answers, the clock runs.
void Talk(WorkstationWindow& window, int seconds) {
  Execute();
  Press(Qt::Key_F5);
  window.AdvanceClock(seconds);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* module = PT_SERVICE_MODULE;
  bool usage = argc < 2, small = false;
  for (int i = 2; i < argc && !usage; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--module" && i + 1 < argc)
      module = argv[++i];
    else if (arg == "--small")
      small = true;
    else
      usage = true;
  }
  if (usage) {
    std::fputs("usage: workstation_pictures <folder> [--module FILE] [--small]\n", stderr);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  PtHost host(module);
  SetUpWorkstationExchange(host.Model());
  WorkstationWindow::Options options;
  options.clockRunning = false;
  WorkstationWindow window(host, options);
  window.move(0, 0);
  window.show();
  // With no window manager the program gives its window the keyboard itself.
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return 1;

  if (small) {
    TakeOrder(kSubscriberPhone, kChargedNumber, kServiceMark);
    Press(Qt::Key_Return);
    Talk(window, 65);
    return Save(folder, "workstation_800.png") ? 0 : 1;
  }

  // Orders of the subscriber waiting in the queue; the first one's call is already ringing.
  // The operator goes up to the first with the arrow key; the clock runs on, and the queue
  // keeps the row.
  TakeOrder(kSubscriberPhone, "83832223344", "");
  Press(Qt::Key_Return);
  Press(Qt::Key_F4);
  TakeOrder(kSubscriberPhone, "88122345678", "");
  Press(Qt::Key_Return);
  Press(Qt::Key_F10);
  Press(Qt::Key_Up);
  window.AdvanceClock(40);
  bool ok = Save(folder, "workstation_queue.png");

  TakeOrder(kSubscriberPhone, kChargedNumber, kServiceMark);
  ok = Save(folder, "workstation_typing.png") && ok;

  // The order's blank has the keyboard: Tab to party A's channel, Space opens its list; Alt+О
  // goes to the services ("Отметки"), Space opens their check list.
  Press(Qt::Key_Return);
  Press(Qt::Key_Tab);
  ok = SaveWhileOpen(Qt::Key_Space, Qt::Key_Escape, folder, "workstation_channels.png") && ok;
  PressCharacter(QChar(u'о'), Qt::AltModifier);
  ok = SaveWhileOpen(Qt::Key_Space, Qt::Key_Escape, folder, "workstation_services.png") && ok;

  Execute();
  ok = Save(folder, "workstation_calling.png") && ok;
  Press(Qt::Key_F5);
  window.AdvanceClock(125);
  ok = Save(folder, "workstation_talk.png") && ok;

  Press(Qt::Key_F8);
  ok = SaveWhileOpen(Qt::Key_F9, Qt::Key_Return, folder, "workstation_question.png") && ok;
  ok = Save(folder, "workstation_archived.png") && ok;

  // The archived order read-only: its fields, then its history two pages on.
  Press(Qt::Key_F3, Qt::ShiftModifier);
  ok = Save(folder, "workstation_stored.png") && ok;
  Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  ok = Save(folder, "workstation_history.png") && ok;
  Press(Qt::Key_Escape);

  // An order the account cannot pay: 10.00 left for 45.00; the module refuses the archive
  // and says why, the order stays in its blank with the keyboard.
  host.Model().tariff.Engine().SetBalance(kSubscriberAccount, 10 * 10000);
  TakeOrder(kSubscriberPhone, kChargedNumber, kServiceMark);
  Press(Qt::Key_Return);
  Talk(window, 125);
  Press(Qt::Key_F8);
  ok = SaveWhileOpen(Qt::Key_F9, Qt::Key_Return, folder, nullptr) && ok;
  ok = Save(folder, "workstation_no_money.png") && ok;

  // The second order, chosen in the queue with the arrow key, opened and annulled after the
  // module's question: it leaves the queue.
  Press(Qt::Key_F10);
  Press(Qt::Key_Up);
  Press(Qt::Key_Return);
  ok = SaveWhileOpen(Qt::Key_F11, Qt::Key_Return, folder, nullptr) && ok;
  ok = Save(folder, "workstation_annulled.png") && ok;
  return ok ? 0 : 1;
}
