// The workstation window: actions and their keys, the views, and the module's window
// placed over the work area.
#include "workstation_window.h"

#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "protocol/message_codes.h"
#include "protocol/window_messages.h"
#include "host_keys.h"
#include "intake_panel.h"
#include "question_box.h"
#include "quiet_text.h"
#include "store_order_book.h"
#include "support/text.h"
#include "trace_pane.h"

namespace {
// The module's window sits this far inside the work area's corner.
constexpr int kWorkAreaMargin = 4;
constexpr QSize kWorkAreaLeast(300, 400);
// The host's trace keeps this many entries at least (and at most twice as many) in a long
// session; the pane has shown the older ones already.
constexpr size_t kTraceKept = 20000;
// The operator's session, as the host names it to the module.
constexpr tPTHandle kOperatorSession = 0x6001;

struct CommandRow {
  WorkstationWindow::Command command;
  const char16_t* menu;
  const char16_t* text;
  QKeyCombination key;
  QKeyCombination otherKey = QKeyCombination(Qt::Key_unknown);
};

using C = WorkstationWindow::Command;
const CommandRow kCommands[] = {
    {C::NewOrder, u"&Заказ", u"&Новый заказ", QKeyCombination(Qt::Key_F2)},
    {C::OpenOrder, u"&Заказ", u"&Открыть заказ", QKeyCombination(Qt::Key_F3)},
    {C::ViewStored, u"&Заказ", u"&Просмотр сохранённого бланка",
     QKeyCombination(Qt::ShiftModifier, Qt::Key_F3)},
    {C::HideBlankWindow, u"&Заказ", u"&Скрыть окно бланка",
     QKeyCombination(Qt::ControlModifier, Qt::Key_F3)},
    {C::Archive, u"&Заказ", u"&Архивировать", QKeyCombination(Qt::Key_F9)},
    {C::Annul, u"&Заказ", u"А&ннулировать", QKeyCombination(Qt::Key_F11)},
    {C::Quit, u"&Заказ", u"&Выход", QKeyCombination(Qt::ControlModifier, Qt::Key_Q)},
    {C::IncomingCall, u"&Станция", u"&Входящий вызов абонента A", QKeyCombination(Qt::Key_F4)},
    {C::Answer, u"&Станция", u"&Ответ", QKeyCombination(Qt::Key_F5)},
    {C::ConnectA, u"&Станция", u"Соединить абонента &A", QKeyCombination(Qt::Key_F6)},
    {C::ConnectB, u"&Станция", u"Соединить абонента &B", QKeyCombination(Qt::Key_F7)},
    {C::Release, u"&Станция", u"О&тбой", QKeyCombination(Qt::Key_F8)},
    // Tab widgets turn pages by Ctrl+Tab; Ctrl+PgDn and Ctrl+PgUp belong to the blank's menu.
    {C::NextBlankPage, u"&Бланк", u"&Следующая страница",
     QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)},
    // Shift+Tab comes as Backtab from the keyboard, and as Shift with Tab from the module.
    {C::PreviousBlankPage, u"&Бланк", u"&Предыдущая страница",
     QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab),
     QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab)},
    {C::SwitchToBlank, u"&Бланк", u"&Окно бланка / очередь", QKeyCombination(Qt::Key_F10)},
    {C::ToggleTrace, u"&Вид", u"&Трасса сообщений", QKeyCombination(Qt::Key_F12)},
    {C::ToggleClock, u"&Вид", u"&Часы идут", QKeyCombination(Qt::ControlModifier, Qt::Key_T)},
};

QString U(const char16_t* text) { return QString::fromUtf16(text); }
QString U(const std::u16string& text) { return QString::fromStdU16String(text); }

// Money in ten-thousandths as the module's account panel shows it: to the thousandth
// (rounded half away from zero), then the currency's name in lower case in brackets.
QString MoneyText(int64_t amount, const QString& currency) {
  const int64_t thousandths = (amount >= 0 ? amount + 5 : amount - 5) / 10;
  const int64_t whole = thousandths / 1000;
  const int64_t rest = thousandths < 0 ? -(thousandths % 1000) : thousandths % 1000;
  const QString sign = thousandths < 0 && whole == 0 ? QStringLiteral("-") : QString();
  QString text = sign + QString::number(whole) + QLatin1Char('.') +
                 QString("%1").arg(rest, 3, 10, QLatin1Char('0'));
  if (!currency.isEmpty()) text += QLatin1Char('(') + currency.toLower() + QLatin1Char(')');
  return text;
}

QString TimeText(int64_t seconds) {
  return QString("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Days since 30 December 1899 as the time of day, to the second.
QString ClockText(double dateTime) {
  const int64_t msec = int64_t(std::llround((dateTime - std::floor(dateTime)) * 86400000.0));
  return TimeText(msec / 1000 % 86400);
}

QTableWidget* MakeTable(QWidget* parent, const char* name, const QStringList& headers) {
  auto* table = new QTableWidget(0, int(headers.size()), parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int column = 0; column < cells.size(); ++column)
    table->setItem(row, column, new QTableWidgetItem(cells[column]));
}
}  // namespace

WorkstationWindow::WorkstationWindow(PtHost& host, Options options)
    : FHost(host), FOptions(std::move(options)) {
  setObjectName(QStringLiteral("workstationWindow"));
  setWindowTitle(QStringLiteral(u"Рабочее место оператора"));
  BuildActions();
  BuildViews();
  FInit = FHost.Initialize(uint32_t(winId()));
  FReady = FInit.result != 0;
  if (FReady) {
    FBook = FOptions.makeBook
                ? FOptions.makeBook(FInit)
                : std::make_unique<StoreOrderBook>(FHost.Model(), FInit.typeId, FInit.typeName);
    FDesk = std::make_unique<ExchangeDesk>(FHost, *FBook, kOperatorSession, FOptions.station);
    FHost.Script(HCM_GLOBAL_KEY,
                 [this](tPTHandle, BlockView& block) { return TakeHostKey(block); });
    ProbeModuleWindow();
  } else {
    FModuleState->setText(QStringLiteral(u"Модуль не инициализирован (код %1)").arg(FInit.errOut));
  }
  FClock = new QTimer(this);
  FClock->setInterval(1000);
  connect(FClock, &QTimer::timeout, this, [this] { AdvanceClock(1); });
  if (FOptions.clockRunning) FClock->start();
  Action(Command::ToggleClock)->setChecked(FClock->isActive());
  Refresh();
}

WorkstationWindow::~WorkstationWindow() {
  // The dock still reports its hiding while QMainWindow takes it down, after this body.
  disconnect(FTraceDock, nullptr, this, nullptr);
  FClock->stop();
  if (FDesk) FDesk->Shutdown();
  FHost.Unscript(HCM_GLOBAL_KEY);
  FDesk.reset();
  FHost.Finalize();
}

void WorkstationWindow::BuildActions() {
  std::map<QString, QMenu*> menus;
  for (const CommandRow& row : kCommands) {
    QMenu*& menu = menus[U(row.menu)];
    if (!menu) menu = menuBar()->addMenu(U(row.menu));
    QAction* action = menu->addAction(U(row.text));
    QList<QKeySequence> keys{QKeySequence(row.key)};
    if (row.otherKey.key() != Qt::Key_unknown) keys << QKeySequence(row.otherKey);
    action->setShortcuts(keys);
    const Command command = row.command;
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    FActions[command] = action;
  }
  Action(Command::ToggleTrace)->setCheckable(true);
  Action(Command::ToggleClock)->setCheckable(true);
}

void WorkstationWindow::BuildViews() {
  auto* split = new QSplitter(this);
  auto* left = new QWidget(split);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->addWidget(new QLabel(QStringLiteral(u"Очередь заказов"), left));
  FQueue = MakeTable(left, "queue",
                     {QStringLiteral(u"№"), QStringLiteral(u"Время"), QStringLiteral(u"Тип оплаты"),
                      QStringLiteral(u"Состояние")});
  connect(FQueue, &QTableWidget::activated, this, [this] { OpenSelected(); });
  leftColumn->addWidget(FQueue, 1);
  FIntake = new IntakePanel(left);
  FIntake->hide();
  FIntake->onAccept = [this] { AcceptIntake(); };
  FIntake->onCancel = [this] {
    FIntake->hide();
    FQueue->setFocus();
    Report({false, u"Заказ не принят"});
  };
  leftColumn->addWidget(FIntake);

  FWorkArea = new QFrame(split);
  FWorkArea->setObjectName(QStringLiteral("workArea"));
  FWorkArea->setFrameShape(QFrame::StyledPanel);
  // Room for the module's window once it is shown (PlaceModuleWindow); until then, the
  // workstation fits an 800-pixel screen.
  FWorkArea->setMinimumSize(kWorkAreaLeast);
  FWorkArea->installEventFilter(this);
  auto* workLayout = new QVBoxLayout(FWorkArea);
  auto* workNote = new QLabel(QStringLiteral(u"Рабочая область\n(окно бланка модуля)"), FWorkArea);
  workNote->setAlignment(Qt::AlignCenter);
  MakeQuiet(workNote);
  workLayout->addWidget(workNote);

  auto* right = new QWidget(split);
  auto* rightColumn = new QVBoxLayout(right);
  FOrderTitle = new QLabel(right);
  FOrderTitle->setObjectName(QStringLiteral("orderTitle"));
  QFont bold = FOrderTitle->font();
  bold.setBold(true);
  FOrderTitle->setFont(bold);
  FOrderState = new QLabel(right);
  FOrderState->setObjectName(QStringLiteral("orderState"));
  FOrderState->setTextFormat(Qt::PlainText);
  FBalance = new QLabel(right);
  FBalance->setObjectName(QStringLiteral("balance"));
  FTotal = new QLabel(right);
  FTotal->setObjectName(QStringLiteral("orderTotal"));
  FTotal->setFont(bold);
  FCharges =
      MakeTable(right, "charges",
                {QStringLiteral(u"Сторона"), QStringLiteral(u"Секунды"), QStringLiteral(u"Услуги"),
                 QStringLiteral(u"Сумма"), QStringLiteral(u"Закрыта")});
  // Long lines wrap rather than widen the workstation past a small screen.
  for (QLabel* label : {FOrderTitle, FOrderState, FBalance, FTotal}) label->setWordWrap(true);
  rightColumn->addWidget(FOrderTitle);
  rightColumn->addWidget(FOrderState);
  rightColumn->addWidget(FBalance);
  rightColumn->addWidget(new QLabel(QStringLiteral(u"Начисления по заказу"), right));
  rightColumn->addWidget(FCharges, 1);
  rightColumn->addWidget(FTotal);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(2, 2);
  setCentralWidget(split);

  FTrace = new TracePane(this);
  FTraceDock = new QDockWidget(QStringLiteral(u"Трасса сообщений"), this);
  FTraceDock->setObjectName(QStringLiteral("traceDock"));
  FTraceDock->setWidget(FTrace);
  addDockWidget(Qt::BottomDockWidgetArea, FTraceDock);
  // The trace is for whoever looks into the module's messages; F12 shows it.
  FTraceDock->hide();
  Action(Command::ToggleTrace)->setChecked(false);
  connect(FTraceDock, &QDockWidget::visibilityChanged, this,
          [this](bool visible) { Action(Command::ToggleTrace)->setChecked(visible); });

  FModuleState = new QLabel(this);
  FModuleState->setObjectName(QStringLiteral("moduleWindowState"));
  FClockLabel = new QLabel(this);
  statusBar()->addPermanentWidget(FModuleState);
  statusBar()->addPermanentWidget(FClockLabel);
  // The operator's workstation takes the whole screen.
  setGeometry(screen()->availableGeometry());
}

void WorkstationWindow::Report(const ExchangeDesk::Outcome& outcome) {
  FLastMessage = U(outcome.message);
  statusBar()->showMessage(FLastMessage);
}

void WorkstationWindow::Run(Command command) {
  if (command == Command::Quit) {
    close();
    return;
  }
  if (command == Command::ToggleTrace) {
    FTraceDock->setVisible(!FTraceDock->isVisible());
    return;
  }
  if (command == Command::NextBlankPage || command == Command::PreviousBlankPage) {
    TurnBlankPage(command == Command::NextBlankPage ? 0 : 1);
    return;
  }
  if (command == Command::SwitchToBlank) {
    SwitchKeyboard();
    return;
  }
  if (command == Command::ToggleClock) {
    FClock->isActive() ? FClock->stop() : FClock->start();
    Action(Command::ToggleClock)->setChecked(FClock->isActive());
    Refresh();
    return;
  }
  if (!FDesk) {
    Report({false, u"Модуль не инициализирован"});
    return;
  }
  switch (command) {
    case Command::NewOrder:
      // The order is typed here: the keyboard comes back from the module's window.
      activateWindow();
      FIntake->Start();
      Report({true, u"Введите заказ"});
      break;
    case Command::OpenOrder:
      OpenSelected();
      break;
    case Command::ViewStored:
      Report(FDesk->ViewStored(FDesk->Current()));
      Refresh();
      ShowModuleWindow();
      return;
    case Command::HideBlankWindow:
      Report(FDesk->HideBlankWindow());
      break;
    case Command::IncomingCall:
      Report(FDesk->OfferIncomingCall());
      break;
    case Command::Answer:
      Report(FDesk->Answer());
      break;
    case Command::ConnectA:
      Report(FDesk->Connect('A'));
      break;
    case Command::ConnectB:
      Report(FDesk->Connect('B'));
      break;
    case Command::Release:
      Report(FDesk->Release());
      break;
    // Asked first, as the module's own keys ask; the order is looked up again after the
    // question, since the clock and the module went on meanwhile.
    case Command::Archive:
      if (AskBeforeEnding(this, QString::fromUtf16(u"Архивировать заказ?")))
        Report(FDesk->Archive());
      else
        Report({false, u"Архивирование отменено"});
      break;
    case Command::Annul:
      if (AskBeforeEnding(this, QString::fromUtf16(u"Аннулировать заказ?")))
        Report(FDesk->Annul());
      else
        Report({false, u"Аннулирование отменено"});
      break;
    default:
      break;
  }
  Refresh();
}

void WorkstationWindow::AcceptIntake() {
  if (!FDesk) return;
  const ExchangeDesk::Outcome outcome = FDesk->NewOrder(FIntake->Typed());
  if (outcome.done) FIntake->hide();
  Report(outcome);
  Refresh();
  ShowModuleWindow();
}

void WorkstationWindow::OpenSelected() {
  if (!FDesk) return;
  const QTableWidgetItem* item = FQueue->item(FQueue->currentRow(), 0);
  if (!item) {
    Report({false, u"Выберите заказ в очереди"});
    return;
  }
  Report(FDesk->Open(tPTHandle(item->data(Qt::UserRole).toUInt())));
  Refresh();
  ShowModuleWindow();
}

bool WorkstationWindow::TakeHostKey(BlockView& block) {
  FHost.Model().offeredKeys.emplace_back(uint16_t(block.Int("key")), int32_t(block.Int("shift")));
  const QKeySequence key =
      KeySequenceOfHostKey(uint16_t(block.Int("key")), int32_t(block.Int("shift")));
  if (key.isEmpty()) return false;
  for (const auto& [command, action] : FActions) {
    if (!action->shortcuts().contains(key) || !action->isEnabled()) continue;
    // The module is still inside its key handler: the action runs when it has returned.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    block.SetInt("handled", 1);
    return true;
  }
  return false;
}

QWidget* WorkstationWindow::ModuleWindow() const {
  if (!FDesk || FDesk->ShownWindow() == 0) return nullptr;
  return QWidget::find(WId(FDesk->ShownWindow()));
}

void WorkstationWindow::ProbeModuleWindow() {
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  const PtHost::Reply reply = FHost.Send(0, PTM_FORM_GET_ORIGIN, origin);
  FModuleState->setText(
      reply.result ? QStringLiteral(u"Окно модуля: есть")
                   : QStringLiteral(u"Окно модуля: нет (модуль ответил %1)").arg(reply.errOut));
}

void WorkstationWindow::PlaceModuleWindow() {
  if (!FDesk) return;
  QWidget* module = ModuleWindow();
  if (FDesk->ShownWindow() == 0) {
    FModuleState->setText(QStringLiteral(u"Окно модуля: нет, бланк ведётся без него"));
    return;
  }
  FModuleState->setText(QStringLiteral(u"Окно модуля: 0x%1").arg(FDesk->ShownWindow(), 0, 16));
  if (!module) return;
  // The module says where its working area lies; the host moves the window so that this
  // point comes to the work area's corner.
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  if (!FHost.Send(0, PTM_FORM_GET_ORIGIN, origin).result) return;
  // The module may have let its window go while it answered.
  if (module != ModuleWindow()) return;
  // The work area is at least as large as the module's window, so that the window stays
  // inside it whatever the screen gives the workstation.
  const QSize room = module->frameGeometry().size() + QSize(2, 2) * kWorkAreaMargin;
  FWorkArea->setMinimumSize(room.expandedTo(kWorkAreaLeast));
  const QPoint said(int(origin.Int("x")), int(origin.Int("y")));
  const QPoint target = FWorkArea->mapToGlobal(QPoint(kWorkAreaMargin, kWorkAreaMargin));
  module->move(module->pos() + (target - said));
  FTrace->Follow(FHost.GetTrace());
}

void WorkstationWindow::ShowModuleWindow() {
  PlaceModuleWindow();
  QWidget* module = ModuleWindow();
  if (!module || !module->isVisible()) return;
  module->raise();
  module->activateWindow();
}

void WorkstationWindow::SwitchKeyboard() {
  QWidget* module = ModuleWindow();
  const bool shown = module && module->isVisible();
  if (shown && module->isActiveWindow()) {
    // The module lets its blank go as its window loses the keyboard.
    activateWindow();
    FQueue->setFocus(Qt::OtherFocusReason);
  } else if (shown) {
    ShowModuleWindow();
  } else {
    OpenSelected();
  }
}

void WorkstationWindow::TurnBlankPage(int32_t wParam) {
  QWidget* module = ModuleWindow();
  if (!module || !module->isVisible()) {
    Report({false, u"Окно бланка не показано"});
    return;
  }
  // Posted, as the window message is: the module turns the page from its own event loop.
  QMetaObject::invokeMethod(module, kWindowMessageSlot, Qt::QueuedConnection,
                            Q_ARG(quint32, WM_NEXTPAGE), Q_ARG(qint32, wParam));
}

void WorkstationWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  QCoreApplication::quit();
}

void WorkstationWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (QWidget* module = ModuleWindow(); module && module->isVisible()) PlaceModuleWindow();
}

bool WorkstationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FWorkArea && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    if (QWidget* module = ModuleWindow(); module && module->isVisible()) PlaceModuleWindow();
  return QMainWindow::eventFilter(watched, event);
}

void WorkstationWindow::AdvanceClock(int seconds) {
  for (int i = 0; i < seconds; ++i) {
    ++FSeconds;
    if (FDesk) FDesk->Tick();
  }
  if (FDesk)
    if (const std::u16string notice = FDesk->TakeNotice(); !notice.empty()) Report({false, notice});
  Refresh();
}

void WorkstationWindow::Refresh() {
  // When the module's window has gone (its blank ended or let go) and no window has the
  // keyboard, the workstation takes it back.
  if (isVisible() && !QApplication::activeWindow()) activateWindow();
  RefreshQueue();
  RefreshOrder();
  ShowModuleMessages();
  FTrace->Follow(FHost.GetTrace());
  FHost.GetTrace().ForgetOldest(kTraceKept);
  FClockLabel->setText((FClock && FClock->isActive() ? QStringLiteral(u"Часы идут ")
                                                     : QStringLiteral(u"Часы стоят ")) +
                       TimeText(FSeconds));
}

void WorkstationWindow::ShowModuleMessages() {
  if (!FDesk || !FBook) return;
  const tPTHandle record = FDesk->Current();
  const std::vector<std::string> texts = FBook->ModuleMessages(record);
  size_t& seen = FMessagesSeen[record];
  if (texts.size() > seen) {
    // One line, whatever line breaks the module put into it.
    FLastMessage = QStringLiteral(u"Модуль: ") + QString::fromStdString(texts.back()).simplified();
    statusBar()->showMessage(FLastMessage);
  }
  seen = texts.size();
}

void WorkstationWindow::RefreshQueue() {
  if (!FBook) return;
  const std::vector<OrderRow> rows = FBook->OpenOrders();
  const tPTHandle selected = FDesk ? FDesk->Current() : 0;
  FQueue->setRowCount(int(rows.size()));
  int current = -1;
  for (int i = 0; i < int(rows.size()); ++i) {
    const OrderRow& row = rows[size_t(i)];
    // An order another workstation works is shown as taken there: this one cannot open it.
    const std::optional<std::string> elsewhere = FDesk ? FDesk->TakenElsewhere(row) : std::nullopt;
    SetRow(FQueue, i,
           {QString::number(row.orderNo), ClockText(row.orderTime),
            QStringLiteral("%1 %2")
                .arg(row.paymentType)
                .arg(QString::fromStdString(row.paymentTypeName)),
            elsewhere ? QStringLiteral(u"занят: ") + QString::fromStdString(*elsewhere)
                      : U(StatusText(row.status))});
    FQueue->item(i, 0)->setData(Qt::UserRole, uint(row.record));
    if (row.record == selected) current = i;
  }
  // The current order stays selected; one that left the queue leaves no row selected.
  if (current >= 0)
    FQueue->setCurrentCell(current, std::max(FQueue->currentColumn(), 0));
  else
    FQueue->setCurrentCell(-1, -1);
  FQueue->resizeColumnsToContents();
}

void WorkstationWindow::RefreshOrder() {
  const std::optional<OrderRow> order =
      FDesk && FBook ? FBook->Order(FDesk->Current()) : std::nullopt;
  if (!order) {
    FOrderTitle->setText(QStringLiteral(u"Нет текущего заказа"));
    FOrderState->clear();
    FBalance->clear();
    FCharges->setRowCount(0);
    FTotal->clear();
    return;
  }
  FOrderTitle->setText(
      QStringLiteral(u"Заказ № %1 — %2").arg(order->orderNo).arg(U(StatusText(order->status))));
  QStringList lines;
  for (char party : {'A', 'B'}) {
    const ExchangeDesk::Party p = FDesk->PartyOf(party);
    QString line = QStringLiteral(u"Абонент %1: ").arg(QLatin1Char(party));
    if (!p.call)
      line += QStringLiteral(u"нет вызова");
    else
      line += QStringLiteral(u"%1, %2 %3, %4")
                  .arg(QString::fromStdString(Cp1251ToUtf8(p.phone)))
                  .arg(party == 'A' ? QStringLiteral(u"линия") : QStringLiteral(u"канал"))
                  .arg(p.channel)
                  .arg(p.connected  ? QStringLiteral(u"соединён")
                       : p.incoming ? QStringLiteral(u"звонит")
                                    : QStringLiteral(u"вызывается"));
    lines << line;
  }
  lines << QStringLiteral(u"Разговор: %1").arg(TimeText(order->talkSeconds));
  FOrderState->setText(lines.join(QLatin1Char('\n')));
  const std::optional<Money> balance = FBook->Balance(order->record);
  const QString currency = balance ? QString::fromStdString(balance->currency) : QString();
  QString balanceText = QStringLiteral(u"Счёт абонента: не найден");
  if (balance) {
    balanceText = QStringLiteral(u"Счёт абонента: %1").arg(MoneyText(balance->amount, currency));
    if (balance->held != 0)
      balanceText += QStringLiteral(u", в резерве %1").arg(MoneyText(balance->held, currency));
  }
  FBalance->setText(balanceText);
  const std::vector<ChargeRow> charges = FBook->Charges(order->record);
  FCharges->setRowCount(int(charges.size()));
  int64_t total = 0;
  for (int i = 0; i < int(charges.size()); ++i) {
    const ChargeRow& charge = charges[size_t(i)];
    total += charge.charged;
    // A service still open counts the talk as it runs; its sum comes when it is finished.
    const int32_t seconds =
        charge.finished ? charge.seconds : std::max(charge.seconds, order->talkSeconds);
    SetRow(
        FCharges, i,
        {charge.callingSide ? QStringLiteral(u"A (вызывающая)") : QStringLiteral(u"B (вызываемая)"),
         QString::number(seconds), QString::fromStdString(charge.notes),
         charge.finished ? MoneyText(charge.charged, currency) : QStringLiteral(u"идёт"),
         charge.finished ? QStringLiteral(u"да") : QStringLiteral(u"нет")});
  }
  FTotal->setText(QStringLiteral(u"Итого по заказу: %1").arg(MoneyText(total, currency)));
  FCharges->resizeColumnsToContents();
}
