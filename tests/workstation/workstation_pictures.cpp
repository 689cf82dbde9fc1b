// Renders a scripted session on the workstation into PNG files for the README: the queue,
// an order being typed, a talk running, the order archived with its charge, and an order
// whose account cannot pay it, whose archive is refused. Every
// window on the screen is painted in its place, the module's blank window included.
// Usage: workstation_pictures <folder> [--module FILE]
//   --module  the module to load (the product built in this tree by default)
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <cstdio>
#include <string_view>

#include "intake_panel.h"
#include "exchange/pt_host.h"
#include "workstation_exchange.h"
#include "workstation_window.h"

namespace {
using Command = WorkstationWindow::Command;

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool Save(WorkstationWindow& window, const QString& path) {
  Settle();
  QImage image(window.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  window.render(&painter);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == &window || !top->isVisible()) continue;
    painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                       top->grab());
  }
  painter.end();
  const bool saved = image.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

void TypeOrder(WorkstationWindow& window, const char* caller, const char* dest,
               const char* services) {
  window.Action(Command::NewOrder)->trigger();
  Settle();  // the workstation takes the keyboard back from the module's window
  window.Intake()->CallerEdit()->setText(QString::fromLatin1(caller));
  window.Intake()->DestEdit()->setText(QString::fromLatin1(dest));
  window.Intake()->ServicesEdit()->setText(QString::fromLatin1(services));
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* module = PT_SERVICE_MODULE;
  bool usage = argc < 2;
  for (int i = 2; i < argc && !usage; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--module" && i + 1 < argc)
      module = argv[++i];
    else
      usage = true;
  }
  if (usage) {
    std::fputs("usage: workstation_pictures <folder> [--module FILE]\n", stderr);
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
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  // Orders of the subscriber waiting in the queue; the first one's call is already ringing.
  TypeOrder(window, kSubscriberPhone, "83832223344", "");
  window.Intake()->onAccept();
  window.Action(Command::IncomingCall)->trigger();
  TypeOrder(window, kSubscriberPhone, "88122345678", "");
  window.Intake()->onAccept();
  window.AdvanceClock(40);
  bool ok = Save(window, folder.filePath("workstation_queue.png"));

  TypeOrder(window, kSubscriberPhone, kChargedNumber, kServiceMark);
  window.Intake()->DestEdit()->setFocus();
  ok = Save(window, folder.filePath("workstation_typing.png")) && ok;

  window.Intake()->onAccept();
  window.Action(Command::IncomingCall)->trigger();
  window.Action(Command::Answer)->trigger();
  window.Action(Command::ConnectB)->trigger();
  window.AdvanceClock(125);
  ok = Save(window, folder.filePath("workstation_talk.png")) && ok;

  window.Action(Command::Release)->trigger();
  window.Action(Command::Archive)->trigger();
  ok = Save(window, folder.filePath("workstation_archived.png")) && ok;

  // An order the account cannot pay: 10.00 left for 45.00; the archive is refused and says why.
  host.Model().tariff.Engine().SetBalance(kSubscriberAccount, 10 * 10000);
  TypeOrder(window, kSubscriberPhone, kChargedNumber, kServiceMark);
  window.Intake()->onAccept();
  window.Action(Command::IncomingCall)->trigger();
  window.Action(Command::Answer)->trigger();
  window.Action(Command::ConnectB)->trigger();
  window.AdvanceClock(125);
  window.Action(Command::Release)->trigger();
  window.Action(Command::Archive)->trigger();
  ok = Save(window, folder.filePath("workstation_no_money.png")) && ok;
  return ok ? 0 : 1;
}
