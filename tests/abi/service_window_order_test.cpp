// A whole service order typed with the keyboard only, through the product module's entry
// points as a workstation loads it: the module makes its own Qt application (this host has
// none), the operator fills the order window from empty to execution, and the host is told to
// execute. The window is reached as the host's user would: by its top-level widget and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>

#include "protocol/message_codes.h"
#include "paying_account.h"
#include "messages/message_catalogue.h"
#include "scenario/order_scenario.h"
#include "exchange/pt_host.h"
#include "support/text.h"
#include "store/tariff_engine.h"
#include "when_modal.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;
constexpr int64_t kBlankId = 0x200000457;

QWidget* ModuleWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("fmServiceExMTF")) return w;
  return nullptr;
}


class ServiceWindowOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExchangeModel& model = host.Model();
    TariffEngine& tariff = model.tariff.Engine();
    AddPayingAccount(tariff, 1, "111", 1234 * 10000);
    tariff.AddOrderable({"X", 1500, ""});
    tariff.AddOrderable({"Y", 1600, ""});
    model.tariff.UseEngine();
    model.AddChannel(4, "7004", "МГЛ", "исход");
    model.AddChannel(5, "7005", "МГЛ", "исход");
    model.routes["111"] = {{4}, "111"};
    model.routes["84951234567"] = {{5}, "84951234567"};
    model.AddBlank(kRecord).blankId = kBlankId;
  }

  // Keys go to the control in focus in the module's window, as the operator types them.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->focusWidget(), Qt::Key(key), modifiers);
  }
  void Type(const char* text) { QTest::keyClicks(window->focusWidget(), QString::fromLatin1(text)); }
  std::string Focused() { return window->focusWidget()->objectName().toStdString(); }

  // Opens a new order and shows it in the module's window with the keyboard there; the
  // window's handle as the module answered it.
  void OpenAndShow(tPTHandle& blank, uint32_t& windowHandle) {
    blank = OrderScenario::OpenBlank(host, kRecord, kSession, kBlankId);
    ASSERT_NE(blank, 0u);
    BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
    show.SetInt("mode", 1);
    ASSERT_TRUE(host.Send(blank, PTM_BLANK_SHOW, show).result);
    windowHandle = uint32_t(show.Int("window"));
    window = ModuleWindow();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }

  PtHost host{PT_SERVICE_MODULE};
  QWidget* window = nullptr;
};
}  // namespace

TEST_F(ServiceWindowOrderTest, AnOrderTypedFromAnEmptyWindowIsExecuted) {
  ASSERT_EQ(QApplication::instance(), nullptr);
  ASSERT_EQ(host.Initialize().result, 1);
  ASSERT_NE(QApplication::instance(), nullptr);  // the module's own
  tPTHandle blank = 0;
  uint32_t windowHandle = 0;
  ASSERT_NO_FATAL_FAILURE(OpenAndShow(blank, windowHandle));
  EXPECT_EQ(windowHandle, uint32_t(window->winId()));
  ASSERT_EQ(Focused(), "edLocPhones");

  Type("111");
  Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "edChA");
  Press(Qt::Key_Space);  // the one channel that serves 111
  Press(Qt::Key_Tab);
  Type("84951234567");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Space);
  Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "meOrderDate");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "lbxSLNotes");
  WhenModal([](QWidget* list) {
    // The keys go to the check list itself, whether or not it has taken the focus yet.
    for (QListWidget* items : list->findChildren<QListWidget*>())
      if (!items->isHidden()) QTest::keyClick(items, Qt::Key_Space);  // tick X
    QTest::keyClick(list, Qt::Key_Return);
  });
  Press(Qt::Key_Space);

  auto* channelA = window->findChild<QLineEdit*>(QStringLiteral("edChA"));
  auto* channelB = window->findChild<QLineEdit*>(QStringLiteral("edChB"));
  EXPECT_EQ(channelA->text(), QStringLiteral("   4 {7004}"));
  EXPECT_EQ(channelB->text(), QStringLiteral("   5 {7005}"));
  auto* panel = window->findChild<QTextBrowser*>(QStringLiteral("wbAccountInfo"));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->toPlainText().contains(QStringLiteral("1234"))) << panel->toPlainText().toStdString();

  // Execute from the blank menu's key (execution asks no question).
  Press(Qt::Key_PageUp);
  EXPECT_NE(host.GetTrace().Last(MessageName(MessageDirection::ToHost, HCM_BLANK_EXECUTE)), nullptr);

  // What the operator typed is the order.
  BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
  save.SetInt("dataSize", 4000);
  ASSERT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, save).result);
  const std::string stored = save.Text("data");
  for (const char* line : {"localPhones=111\r\n", "destPhones=84951234567\r\n", "numLKA=4\r\n",
                           "numLKB=5\r\n", "ServNotes=X\r\n"})
    EXPECT_NE(stored.find(line), std::string::npos) << line << " in " << stored;

  EXPECT_EQ(host.Finalize().result, true);
  EXPECT_EQ(QApplication::instance(), nullptr);  // the module's application went with it
}

// The host destroys the order while the operator has its channel list open, and the operator
// then takes a channel with Enter: the order ends inside the destroy (its window goes away
// then), and after it the host hears nothing more.
TEST_F(ServiceWindowOrderTest, AnOrderDestroyedWhileItsChannelListIsOpenSendsNothingMore) {
  host.Model().routes["111"] = {{4, 5}, "111"};
  ASSERT_EQ(host.Initialize().result, 1);
  tPTHandle blank = 0;
  uint32_t windowHandle = 0;
  ASSERT_NO_FATAL_FAILURE(OpenAndShow(blank, windowHandle));
  Type("111");
  Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "edChA");

  size_t destroying = 0, destroyed = 0;
  WhenModal([&](QWidget* list) {
    destroying = host.GetTrace().Size();
    EXPECT_TRUE(host.Send(blank, PTM_OBJECT_DESTROY, nullptr).result);
    destroyed = host.GetTrace().Size();
    for (QListWidget* items : list->findChildren<QListWidget*>())
      if (!items->isHidden()) QTest::keyClick(items, Qt::Key_Return);
  });
  Press(Qt::Key_Space);
  ASSERT_NE(destroyed, 0u);
  EXPECT_FALSE(window->isVisible());
  std::vector<std::string> told;
  std::string trace;
  const auto& entries = host.GetTrace().Entries();
  bool hidden = false;
  for (size_t i = destroying; i < destroyed; ++i)
    hidden = hidden || std::string(entries[i].Name()) == "HCM_FORM_HIDDEN";
  EXPECT_TRUE(hidden) << "the window told the host it is hidden inside the destroy";
  for (size_t i = destroyed; i < entries.size(); ++i) {
    told.emplace_back(entries[i].Name());
    trace += entries[i].ToText() + "\n";
  }
  EXPECT_EQ(told, std::vector<std::string>{}) << trace;
  EXPECT_EQ(host.Finalize().result, true);
}
