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
#include <QPointer>
#include <QWindow>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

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
    // PgUp in the module's window: the module executes the order, the exchange calls B.
    {C::Execute, u"&Заказ", u"&Исполнить: вызвать абонента B", QKeyCombination(Qt::Key_F7)},
    {C::Quit, u"&Заказ", u"&Выход", QKeyCombination(Qt::ControlModifier, Qt::Key_Q)},
    {C::IncomingCall, u"&Станция", u"&Входящий вызов абонента A", QKeyCombination(Qt::Key_F4)},
    {C::Answer, u"&Станция", u"&Ответ", QKeyCombination(Qt::Key_F5)},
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

// Money in ten-thousandths as a person reads an amount: the currency's two decimals (rounded
// half away from zero), then the currency's name as tariffication names it.
QString MoneyText(int64_t amount, const QString& currency) {
  const int64_t cents = (amount >= 0 ? amount + 50 : amount - 50) / 100;
  const int64_t whole = cents / 100;
  const int64_t rest = cents < 0 ? -(cents % 100) : cents % 100;
  const QString sign = cents < 0 && whole == 0 ? QStringLiteral("-") : QString();
  QString text = sign + QString::number(whole) + QLatin1Char('.') +
                 QString("%1").arg(rest, 2, 10, QLatin1Char('0'));
  if (!currency.isEmpty()) text += QLatin1Char(' ') + currency;
  return text;
}

// The control that has the keyboard stands out by more than its caret: a frame and a tint.
// Set on the workstation's own widgets only; the module's windows keep their own look.
constexpr char kFocusStyle[] =
    "QLineEdit:focus { border: 2px solid #1c5bbf; background: #fff4c2; }"
    "QTableWidget:focus { border: 2px solid #1c5bbf; }";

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

// Cells get new text only where it changed: the row the operator stands on, the selection
// and the scrolling stay as they are.
void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int column = 0; column < cells.size(); ++column) {
    if (QTableWidgetItem* item = table->item(row, column)) {
      if (item->text() != cells[column]) item->setText(cells[column]);
    } else {
      table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
  }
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
  // With no window manager to give it back, the keyboard goes nowhere when a question closes:
  // the workstation sees every window hide.
  qApp->installEventFilter(this);
  Refresh();
  // The operator starts from the queue.
  if (FQueue->rowCount() > 0) FQueue->setCurrentCell(0, 0);
  FQueue->setFocus(Qt::OtherFocusReason);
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
    FQueue->setFocus(Qt::OtherFocusReason);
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
  FWorkNote = new QLabel(QStringLiteral(u"Бланк не открыт.\nF2 — новый заказ,\nEnter в очереди — "
                                        u"открыть заказ."),
                         FWorkArea);
  FWorkNote->setObjectName(QStringLiteral("workNote"));
  FWorkNote->setAlignment(Qt::AlignCenter);
  MakeQuiet(FWorkNote);
  workLayout->addWidget(FWorkNote);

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
  split->setStyleSheet(QString::fromLatin1(kFocusStyle));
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
      TakeKeyboard();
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
    default:
      RunDeskAction(command);
      return;
  }
  Refresh();
}

void WorkstationWindow::RunDeskAction(Command command) {
  // Where the keyboard was: it goes back there once the action, and any question asked on
  // the way, is done (when that is still shown).
  const QPointer<QWidget> focused = QApplication::focusWidget();
  ExchangeDesk::Outcome outcome;
  switch (command) {
    case Command::IncomingCall:
      outcome = FDesk->OfferIncomingCall();
      break;
    case Command::Answer:
      outcome = FDesk->Answer();
      break;
    case Command::Execute:
      outcome = FDesk->Execute();
      break;
    case Command::Release:
      outcome = FDesk->Release();
      break;
    // A module that shows its blanks asks its own question in its window; for one that does
    // not, the workstation asks as the module would. The order is looked up again after
    // the question, since the clock and the module went on meanwhile.
    case Command::Archive:
      outcome = FDesk->HasBlankWindow() ||
                        AskBeforeEnding(this, QString::fromUtf16(u"Архивировать заказ?"))
                    ? FDesk->Archive()
                    : ExchangeDesk::Outcome{false, u"Архивирование отменено"};
      break;
    case Command::Annul:
      outcome = FDesk->HasBlankWindow() ||
                        AskBeforeEnding(this, QString::fromUtf16(u"Аннулировать заказ?"))
                    ? FDesk->Annul()
                    : ExchangeDesk::Outcome{false, u"Аннулирование отменено"};
      break;
    default:
      break;
  }
  Report(outcome);
  // A refusal carries the module's reason already: the status line keeps it.
  if (!outcome.done && FBook)
    FMessagesSeen[FDesk->Current()] = FBook->ModuleMessages(FDesk->Current()).size();
  Refresh();
  QWidget* module = ModuleWindow();
  const bool blankShown = module && module->isVisible();
  if (command == Command::Execute && blankShown && !(focused && focused->window() == module)) {
    // The order executed from the queue goes on in its blank.
    ShowModuleWindow();
  } else if (focused && focused->isVisible()) {
    if (focused->window() == this) FKeyboardAsked = true;
    focused->window()->activateWindow();
    focused->setFocus(Qt::OtherFocusReason);
  }
}

void WorkstationWindow::TakeKeyboard() {
  FKeyboardAsked = true;
  activateWindow();
}

void WorkstationWindow::GiveBackKeyboard() {
  if (!isVisible() || QApplication::activeWindow()) return;
  if (QWidget* module = ModuleWindow(); module && module->isVisible()) {
    module->activateWindow();
    return;
  }
  // The blank has gone: the operator goes on from the queue (or the order being typed).
  TakeKeyboard();
  if (!FIntake->isVisible()) FQueue->setFocus(Qt::OtherFocusReason);
}

void WorkstationWindow::AcceptIntake() {
  if (!FDesk) return;
  const ExchangeDesk::Outcome outcome = FDesk->NewOrder(FIntake->Typed());
  if (outcome.done) {
    FIntake->hide();
    // The workstation's keyboard stays with the queue, not the control after the fields.
    FQueue->setFocus(Qt::OtherFocusReason);
  }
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
  FModuleState->setText(reply.result ? QStringLiteral(u"Окно бланка: готово")
                                     : QStringLiteral(u"Модуль не показывает бланки в окне"));
}

void WorkstationWindow::PlaceModuleWindow() {
  if (!FDesk) return;
  QWidget* module = ModuleWindow();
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
    TakeKeyboard();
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
  // Looked at once the window has gone: the question's own event loop has ended by then.
  if (event->type() == QEvent::Hide && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    QTimer::singleShot(0, this, [this] { GiveBackKeyboard(); });
  return QMainWindow::eventFilter(watched, event);
}

void WorkstationWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  if (std::exchange(FKeyboardAsked, false)) return;
  // Looked at once the activation has settled: a module window that had the keyboard has let
  // its blank go and hidden by then; one still showing a blank lost it to a question.
  QTimer::singleShot(0, this, [this] {
    QWidget* module = ModuleWindow();
    if (isActiveWindow() && module && module->isVisible() && !QApplication::activeModalWidget())
      module->activateWindow();
  });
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
  GiveBackKeyboard();
  QWidget* module = ModuleWindow();
  const bool blankShown = module && module->isVisible();
  FWorkNote->setVisible(!blankShown);
  if (FDesk && FDesk->HasBlankWindow())
    FModuleState->setText(blankShown ? QStringLiteral(u"Бланк в окне модуля")
                                     : QStringLiteral(u"Окно бланка скрыто"));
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
  // The row the operator stands on, unless the current order changed since the last look:
  // then the new current order's.
  const tPTHandle current = FDesk ? FDesk->Current() : 0;
  tPTHandle wanted = 0;
  if (current != FQueueFollows) {
    wanted = current;
    FQueueFollows = current;
  } else if (const QTableWidgetItem* item = FQueue->item(FQueue->currentRow(), 0)) {
    wanted = tPTHandle(item->data(Qt::UserRole).toUInt());
  }
  const QSignalBlocker quiet(FQueue);
  FQueue->setRowCount(int(rows.size()));
  int row = -1;
  for (int i = 0; i < int(rows.size()); ++i) {
    const OrderRow& order = rows[size_t(i)];
    // An order another workstation works is shown as taken there: this one cannot open it.
    const std::optional<std::string> elsewhere =
        FDesk ? FDesk->TakenElsewhere(order) : std::nullopt;
    SetRow(FQueue, i,
           {QString::number(order.orderNo), ClockText(order.orderTime),
            QStringLiteral("%1 %2")
                .arg(order.paymentType)
                .arg(QString::fromStdString(order.paymentTypeName)),
            elsewhere ? QStringLiteral(u"занят: ") + QString::fromStdString(*elsewhere)
                      : U(StatusText(order.status))});
    FQueue->item(i, 0)->setData(Qt::UserRole, uint(order.record));
    if (order.record == wanted) row = i;
  }
  // An order that left the queue leaves the operator on the row that took its place.
  if (row < 0 && wanted != 0 && !rows.empty())
    row = std::min(std::max(FQueue->currentRow(), 0), int(rows.size()) - 1);
  if (row >= 0 && row != FQueue->currentRow())
    FQueue->setCurrentCell(row, std::max(FQueue->currentColumn(), 0));
  else if (row < 0)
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
    const QString where =
        p.channel < 0 ? QStringLiteral(u"ждёт свободного канала")
                      : (party == 'A' ? QStringLiteral(u"линия %1") : QStringLiteral(u"канал %1"))
                            .arg(p.channel);
    if (!p.call)
      line += QStringLiteral(u"нет вызова");
    else
      line += QStringLiteral(u"%1, %2, %3")
                  .arg(QString::fromStdString(Cp1251ToUtf8(p.phone)), where,
                       p.connected  ? QStringLiteral(u"соединён")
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
