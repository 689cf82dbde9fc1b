// Tests of the service order window for a screen reader and the keyboard, on the offscreen
// platform: what the source sign says in words, the talk and limit labels announcing their
// changes (the used-up limit in words besides its red), the contrast of disabled text in the
// read-only view, and the account panel reached by Tab, scrolled by keys and shown without
// the lines this system has no values for.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "blank/rmt_blank.h"
#include "forms/qt_text.h"
#include "contrast.h"
#include "enter_blank.h"
#include "forms/service_form.h"
#include "forms/source_sign.h"
#include "forms/spoken_changes.h"
#include "resources/module_resources.h"
#include "scoped_screen.h"
#include "service_window_world.h"
#include "support/program_log.h"
#include "support/text.h"

namespace {
constexpr tPTHandle kRecord = 500, kConnection = 0x8001;

class ServiceWindowAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<ServiceWindowWorld>();
    form = world->form.get();
    blank = world->AddBlank(kRecord, 7);
  }
  void TearDown() override { world.reset(); }

  void Show() {
    blank->Show(0);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->focusWidget(), Qt::Key(key), modifiers);
  }

  ScopedScreen screen{1024, 768, 96};
  std::unique_ptr<ServiceWindowWorld> world;
  TfmServiceExMTF* form = nullptr;
  tServiceExMTF* blank = nullptr;
};

// A service blank whose talk limit the test sets (the service blank itself knows none).
class LimitedBlank : public tServiceExMTF {
 public:
  using tServiceExMTF::tServiceExMTF;
  int32_t GetTalkLimit() override { return limit; }
  int32_t limit = 0;
};

// The module's own account template as a ".nfo" file beside this program, which the blanks
// created while it lives load (the tests' program carries no template of its own).
class ModuleTemplateBeside {
 public:
  ModuleTemplateBeside() : path(std::filesystem::path(ModulePath()).replace_extension(".nfo")) {
    const auto text = FindModuleResource("TEMPLATE_HTML_1024", "PT_SERVICEEX_NFO");
    std::ofstream(path, std::ios::binary) << (text ? std::string(*text) : std::string());
  }
  ~ModuleTemplateBeside() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }

 private:
  std::filesystem::path path;
};

// What the window announces to a screen reader, for as long as it lives.
class AccessibleEvents {
 public:
  AccessibleEvents() {
    seen.clear();
    previous = ObserveAnnouncements(&Record);
  }
  ~AccessibleEvents() { ObserveAnnouncements(previous); }
  bool Saw(QObject* object, QAccessible::Event type) const {
    return std::find(seen.begin(), seen.end(), std::make_pair(object, type)) != seen.end();
  }
  void Clear() { seen.clear(); }

 private:
  static void Record(QObject* object, QAccessible::Event type) { seen.emplace_back(object, type); }
  static inline std::vector<std::pair<QObject*, QAccessible::Event>> seen;
  AnnouncementObserver previous = nullptr;
};

}  // namespace

TEST(SourceSignTest, EverySignTheWindowShowsSaysItsOwnMeaning) {
  std::set<QString> meanings;
  for (uint8_t code : {0xF6, 0xF1, 0xF5, 0xF7, 0xFD, 0x34}) {
    const QString meaning = TSourceSign::Meaning(code);
    EXPECT_FALSE(meaning.isEmpty()) << int(code);
    meanings.insert(meaning);
  }
  EXPECT_EQ(meanings.size(), 6u);
  EXPECT_TRUE(TSourceSign::Meaning(0).isEmpty());
}

TEST_F(ServiceWindowAccessTest, TheSourceSignIsNamedAndSaysWhatTheBlankIsIn) {
  Show();
  TSourceSign* sign = form->SourceSign();
  EXPECT_EQ(sign->accessibleName(), ToQString("Источник бланка"));
  EXPECT_EQ(sign->accessibleDescription(), TSourceSign::Meaning(sign->Code()));

  AccessibleEvents events;
  world->host.Model().AddConnection(kConnection);
  world->host.Model().blanks[kRecord].connection = kConnection;
  blank->UpdateView();
  EXPECT_EQ(sign->Code(), 0xF6);
  EXPECT_EQ(sign->accessibleDescription(), ToQString("Соединение установлено"));
  EXPECT_TRUE(events.Saw(sign, QAccessible::DescriptionChanged));
}

TEST_F(ServiceWindowAccessTest, TheListsArrowsAndPanelsHaveShortNames) {
  Show();
  const std::pair<QWidget*, const char*> named[] = {
      {form->ChannelADropDown(), "Список каналов"},
      {form->ChannelBDropDown(), "Список каналов"},
      {static_cast<QWidget*>(form->NotesList()), "Отметки"},
      {form->AccountPanel(), "Лицевой счет"},
  };
  for (const auto& [widget, name] : named)
    EXPECT_EQ(widget->accessibleName(), ToQString(name)) << widget->objectName().toStdString();
  // The two arrows tell their party.
  EXPECT_NE(form->ChannelADropDown()->accessibleDescription(),
            form->ChannelBDropDown()->accessibleDescription());
  EXPECT_FALSE(form->ChannelADropDown()->accessibleDescription().isEmpty());
}

TEST_F(ServiceWindowAccessTest, TheTalkLineAnnouncesEachChangeByItsName) {
  blank->SetTalkStart(EncodeDateTime(2024, 3, 15, 10, 3, 0, 0));
  Show();
  QLabel* talk = form->TalkInfoLabel();
  AccessibleEvents events;
  const struct {
    int32_t seconds;
    const char* name;
  } cases[] = {{125, "Разговор 2м.05с."}, {126, "Разговор 2м.06с."}, {0, "Разговора нет"}};
  for (const auto& c : cases) {
    events.Clear();
    blank->SetTalkSeconds(c.seconds);
    blank->RefreshTalkInfo();
    EXPECT_EQ(talk->accessibleName(), ToQString(c.name));
    EXPECT_TRUE(events.Saw(talk, QAccessible::NameChanged)) << c.seconds;
  }
}

TEST_F(ServiceWindowAccessTest, TheLimitIsSaidInWordsAndAUsedUpOneAsSuch) {
  ExchangeModel::BlankRecord& record = world->host.Model().AddBlank(kRecord + 1);
  record.orderTime = ServiceWindowWorld::kCreated;
  auto* limited = new LimitedBlank(ServiceExClass(), kRecord + 1, ServiceWindowWorld::kSession,
                                   ServiceWindowWorld::kBlankId);
  EnterBlank(limited, record);
  limited->SetLocalPhones("111");
  limited->SetDestPhones("84951234567");
  limited->Show(0);
  QLabel* label = form->MaxDurationLabel();

  const struct {
    int32_t limit;
    const char* name;
    const char* description;
  } cases[] = {
      {754, "Максимальная длительность 12:34", ""},
      {0, "Максимальная длительность 0:00", "Лимит разговора исчерпан"},
      {-5, "Максимальная длительность 0:00", "Лимит разговора исчерпан"},
      {2147483645, "Максимальная длительность не ограничена", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    AccessibleEvents events;
    const QString before = label->accessibleName();
    limited->limit = c.limit;
    limited->RefreshTalkInfo();
    ASSERT_FALSE(label->text().isEmpty()) << "the order cannot be executed";
    EXPECT_EQ(label->accessibleName(), ToQString(c.name));
    EXPECT_EQ(label->accessibleDescription(), ToQString(c.description));
    // A change is announced once; the same words are not said again.
    EXPECT_EQ(events.Saw(label, QAccessible::NameChanged), label->accessibleName() != before);
    // The words are for the ear only: the visible text keeps its fixed form.
    EXPECT_FALSE(label->text().contains(ToQString("исчерпан")));
    if (c.limit < 1) {
      EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::red));
    }
  }
  AccessibleEvents events;
  limited->limit = 0;
  limited->RefreshTalkInfo();
  EXPECT_TRUE(events.Saw(label, QAccessible::NameChanged));
  EXPECT_TRUE(events.Saw(label, QAccessible::DescriptionChanged));
  events.Clear();

  // No limit to show: neither the words nor a name that reads as one.
  limited->SetDestPhones("");
  limited->RefreshTalkInfo();
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_TRUE(label->accessibleDescription().isEmpty());
  EXPECT_EQ(label->accessibleName(), ToQString("Максимальная длительность не определена"));
  EXPECT_TRUE(events.Saw(label, QAccessible::DescriptionChanged));
}

// The read-only view of a closed blank disables the header and the field pages: their text
// must still read at 4.5:1 against what it stands on, the sign (a symbol) at 3:1.
TEST_F(ServiceWindowAccessTest, DisabledTextKeepsItsContrast) {
  blank->SetLocalPhones("111");
  blank->SetDestPhones("84951234567");
  blank->SetServNotes("X");
  blank->SetStatus(bsArchived);
  Show();
  ASSERT_FALSE(form->MainFieldsPage()->isEnabled());
  ASSERT_FALSE(form->Header()->isEnabled());
  const QColor panel = form->MainPanel()->palette().color(QPalette::Window);
  EXPECT_EQ(panel, QColor(255, 255, 224));

  int checked = 0;
  for (QWidget* area : {static_cast<QWidget*>(form->Header()), form->MainFieldsPage(),
                        form->AddFieldsPage()}) {
    for (QLabel* label : area->findChildren<QLabel*>()) {
      if (label->isEnabled() || label->text().trimmed().isEmpty()) continue;
      const QColor text = label->palette().color(QPalette::Disabled, QPalette::WindowText);
      const QColor ground = label->autoFillBackground() ? label->palette().color(QPalette::Window) : panel;
      const bool symbol = qobject_cast<TSourceSign*>(label) != nullptr;
      EXPECT_GE(Contrast(text, ground), symbol ? 3.0 : 4.5) << label->objectName().toStdString();
      ++checked;
    }
    for (QLineEdit* edit : area->findChildren<QLineEdit*>()) {
      if (edit->isEnabled() || edit->isHidden()) continue;
      const QColor text = edit->palette().color(QPalette::Disabled, QPalette::Text);
      EXPECT_GE(Contrast(text, edit->palette().color(QPalette::Disabled, QPalette::Base)), 4.5)
          << edit->objectName().toStdString();
      EXPECT_GE(Contrast(text, panel), 4.5) << edit->objectName().toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

TEST_F(ServiceWindowAccessTest, TheAccountPanelIsReachedByTabReadOnlyAndScrolledByKeys) {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "<p>Строка " + std::to_string(i) + "</p>";
  Show();
  blank->SetInfoText("<html><body>" + lines + "</body></html>");
  QTextBrowser* panel = form->AccountPanel();
  const QString text = panel->toPlainText();
  QScrollBar* bar = panel->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  form->NotesList()->setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Tab);
  ASSERT_EQ(form->focusWidget(), panel);
  const struct {
    Qt::Key key;
    bool down;
  } steps[] = {{Qt::Key_Down, true}, {Qt::Key_PageDown, true}, {Qt::Key_PageUp, false},
               {Qt::Key_Up, false}};
  for (const auto& step : steps) {
    const int before = bar->value();
    Press(step.key);
    EXPECT_EQ(bar->value() > before, step.down) << step.key;
    EXPECT_EQ(bar->value() < before, !step.down) << step.key;
    EXPECT_EQ(form->CurrentBlank(), blank);  // PgUp scrolled and ran no command
  }
  // A refresh that leaves the panel's text as it is leaves the panel where it was scrolled.
  Press(Qt::Key_PageDown);
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);
  blank->Refresh();
  EXPECT_EQ(bar->value(), scrolled);
  QTest::keyClicks(panel, QStringLiteral("x"));
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(panel->toPlainText(), text);
  Press(Qt::Key_Tab);
  EXPECT_EQ(form->focusWidget(), form->LocalPhonesEdit());
}

TEST_F(ServiceWindowAccessTest, TheAccountPanelLeavesOutLinesWithoutValuesButKeepsTheText) {
  const ModuleTemplateBeside moduleTemplate;
  blank = world->AddBlank(kRecord + 1, 8);
  blank->SetLocalPhones("111");
  ASSERT_TRUE(blank->Authorize(false));
  Show();
  const std::string kept = form->GetKeptInfoText();
  EXPECT_NE(kept.find("Группа:"), std::string::npos) << Cp1251ToUtf8(kept);
  const QString shown = form->AccountPanel()->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("250"))) << shown.toStdString();
  for (const char* gone : {"Группа", "Владелец", " кв."})
    EXPECT_FALSE(shown.contains(ToQString(gone))) << gone;

  // A text that is not the template's rendering shows as it is.
  blank->SetInfoText("Бланк не авторизован!");
  EXPECT_EQ(FromQString(form->AccountPanel()->toPlainText()), "Бланк не авторизован!");
}
