// Tests of window translation on small windows that carry the components the translation
// files name: property names mapped onto Qt controls, lists replaced but never grown, the
// character set, and the cases where nothing may change.
#include "forms/form_translator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "forms/message_form.h"
#include "forms/qt_text.h"
#include "support/message_table.h"
#include "support/translation.h"
#include "translation_file_fixture.h"

namespace {

// Windows-1251 in, so that the expectations read as the translation file does.
QString cp(const char* text) { return ToQString(text); }

// The service blank window's components that the translation file names.
struct ServiceForm {
  // The form must stay the first member: the initializers below take its address, and members are
  // built in order of declaration. It owns the controls, so the raw pointers are valid only while
  // this object lives.
  QWidget form;
  QLineEdit* edDestPhones = new QLineEdit(&form);
  QTabBar* tbsPages = new QTabBar(&form);
  QLabel* lblNote = new QLabel(&form);
  QLabel* lblSlash = new QLabel(&form);
  QGroupBox* gbxCall = new QGroupBox(&form);
  // Sits inside the group box rather than on the form, which lets the tests tell a search at any
  // depth from one over direct children.
  QLabel* lblInner = new QLabel(gbxCall);
  QPushButton* btnGo = new QPushButton(&form);
  QPlainTextEdit* memNotes = new QPlainTextEdit(&form);
  QComboBox* cbxKind = new QComboBox(&form);
  QGroupBox* rgrPriority = new QGroupBox(&form);
  // The radio buttons get no object names; a translation can reach them only through the group's
  // Items list. The two status bar labels below are reached the same way, through SBPANELS.
  QRadioButton* rbLow = new QRadioButton(rgrPriority);
  QRadioButton* rbHigh = new QRadioButton(rgrPriority);
  QTreeWidget* lvCalls = new QTreeWidget(&form);
  QStatusBar* sbInfo = new QStatusBar(&form);
  QLabel* sbLeft = new QLabel(sbInfo);
  QLabel* sbRight = new QLabel(sbInfo);

  ServiceForm() {
    // The object name selects the section of the translation file, so it has to match
    // [fmServiceExMTF] in kServiceFile.
    form.setObjectName("fmServiceExMTF");
    for (auto [o, name] :
         std::initializer_list<std::pair<QObject*, const char*>>{{edDestPhones, "edDestPhones"},
                                                                 {tbsPages, "tbsPages"},
                                                                 {lblNote, "lblNote"},
                                                                 {lblSlash, "lblSlash"},
                                                                 {gbxCall, "gbxCall"},
                                                                 {lblInner, "lblInner"},
                                                                 {btnGo, "btnGo"},
                                                                 {memNotes, "memNotes"},
                                                                 {cbxKind, "cbxKind"},
                                                                 {rgrPriority, "rgrPriority"},
                                                                 {lvCalls, "lvCalls"},
                                                                 {sbInfo, "sbInfo"}})
      o->setObjectName(name);
    edDestPhones->setText("1");
    // Leaves room for the 13 characters of the translated number. If MaxLength=5 from the file
    // were applied, the limit checked later would no longer be 20.
    edDestPhones->setMaxLength(20);
    for (const char* t : {"tab 1", "tab 2", "tab 3"}) tbsPages->addTab(t);
    lblNote->setText("note");
    memNotes->setPlainText("line 1\nline 2");
    cbxKind->addItems({"a", "b", "c"});
    // Selects the third item, the one the two-entry translation does not reach, so that a lost
    // selection would show.
    cbxKind->setCurrentIndex(2);
    rbLow->setText("low");
    rbHigh->setText("high");
    lvCalls->setHeaderLabels({"col 1", "col 2"});
    sbInfo->addWidget(sbLeft);
    sbInfo->addWidget(sbRight);
  }
};

// The drop-down list window: a list box that holds one item.
struct ListForm {
  QWidget form;
  QListWidget* lbItems = new QListWidget(&form);
  ListForm() {
    form.setObjectName("ShowListForm");
    lbItems->setObjectName("lbItems");
    lbItems->addItem("only");
  }
};

class FormTranslatorTest : public TranslationFileFixture {
 protected:
  void SetUp() override {
    TranslationFileFixture::SetUp();
    // Set again for each test, because NothingChangesWithoutAFileOrASection points the name
    // elsewhere.
    TranslationFileName = path_;
  }
};

// Besides plain entries the text holds deliberate odd ones: a key in other letter case, an unknown
// property, an unknown control and lists longer than their controls. Adding or reordering lines
// can change what several tests expect, since they share this text.
const char kServiceFile[] =
    "[Common]\r\n"
    "CharSet=204\r\n"
    "[fmServiceExMTF]\r\n"
    "Caption=Служебный заказ\r\n"
    "edDestPhones.Text=8-495-1234567\r\n"
    "EDDESTPHONES.placeholdertext=Номер\r\n"
    "edDestPhones.MaxLength=5\r\n"
    "edDestPhones.NoSuchProperty=x\r\n"
    "btnGo.objectName=edDestPhones\r\n"
    "lblNote.Caption=Первая\\nВторая\r\n"
    "lblSlash.Caption=a\\\\nb\r\n"
    "tbsPages.Tabs=Один,Два\r\n"
    "gbxCall.Caption=Вызов\r\n"
    "lblInner.Caption=\"  Внутри  \"\r\n"
    "btnGo.Hint=Подсказка\r\n"
    "memNotes.Lines=первая,\"строка 2\",\"строка 3\"\r\n"
    "cbxKind.Items=А,Б\r\n"
    "rgrPriority.Items=Низкий Высокий Лишний\r\n"
    "lvCalls.LVCOLUMNS=Время,Номер,Лишний\r\n"
    "lvCalls.lvcolumns=lower case is no column list\r\n"
    "sbInfo.SBPANELS=Левая,Правая,Лишняя\r\n"
    "noSuchControl.Caption=skipped\r\n"
    "[ShowListForm]\r\n"
    "lbItems.Items=Первый,Второй\r\n";

TEST_F(FormTranslatorTest, ServiceFormTakesEveryKindOfProperty) {
  Write(kServiceFile);
  ServiceForm f;
  TranslateForm(&f.form);

  EXPECT_EQ(f.form.windowTitle(), cp("Служебный заказ"));
  // The file also carries MaxLength=5, which would have cut this text to its first five
  // characters.
  EXPECT_EQ(f.edDestPhones->text(), "8-495-1234567");
  // The key is written EDDESTPHONES.placeholdertext, so both the control's name and the property's
  // name are matched without regard to case.
  EXPECT_EQ(f.edDestPhones->placeholderText(), cp("Номер"));
  EXPECT_EQ(f.edDestPhones->maxLength(), 20) << "only text properties are set";
  EXPECT_EQ(f.btnGo->objectName(), "btnGo") << "a control's name is not a text to translate";
  EXPECT_EQ(f.gbxCall->title(), cp("Вызов"));
  // The quotes in the file protect the two spaces at each end.
  EXPECT_EQ(f.lblInner->text(), cp("  Внутри  ")) << "components at any depth, quotes removed";
  EXPECT_EQ(f.btnGo->toolTip(), cp("Подсказка"));
  // The file lists three panels for two labels; the third entry has nowhere to go and is dropped.
  EXPECT_EQ(f.sbLeft->text(), cp("Левая"));
  EXPECT_EQ(f.sbRight->text(), cp("Правая"));
}

TEST_F(FormTranslatorTest, KeyWithoutComponentNameAddressesTheFormItself) {
  struct Case {
    const char* lines;
    const char* title;
    const char* hint;
  };
  // A key with no dot and a key that starts with a dot mean the same property. In the last two
  // cases both spellings occur and the later line wins, whichever spelling it uses.
  const Case cases[] = {
      {"Caption=Окно\n", "Окно", ""},
      {".Caption=Окно\n", "Окно", ""},
      {".hint=Подсказка\n", "", "Подсказка"},
      {"Caption=Первый\n.Caption=Второй\n", "Второй", ""},
      {".Caption=Первый\nCaption=Второй\n", "Второй", ""},
  };
  for (const Case& c : cases) {
    Write(std::string("[ShowListForm]\n") + c.lines);
    ListForm f;
    TranslateForm(&f.form);
    EXPECT_EQ(f.form.windowTitle(), cp(c.title)) << c.lines;
    EXPECT_EQ(f.form.toolTip(), cp(c.hint)) << c.lines;
    // A key for the form itself must not spill over onto its controls.
    EXPECT_EQ(f.lbItems->item(0)->text(), "only") << c.lines;
  }
}

TEST_F(FormTranslatorTest, BackslashNBreaksTheLabelIntoTwoLines) {
  Write(kServiceFile);
  ServiceForm f;
  TranslateForm(&f.form);
  EXPECT_EQ(f.lblNote->text(), cp("Первая\nВторая"));
  // A sizeHint of at least two line heights shows that the label lays the text out as two lines
  // and does not merely store the break.
  EXPECT_GE(f.lblNote->sizeHint().height(), 2 * f.lblNote->fontMetrics().height());
  // The file holds a, two backslashes, n, b. The second backslash and the n become the line break
  // and the first backslash stays, so doubling it does not escape the sequence.
  EXPECT_EQ(f.lblSlash->text(), "a\\\nb") << "a doubled backslash keeps one";
}

TEST_F(FormTranslatorTest, ListsAreReplacedFromTheFirstAndNeverGrow) {
  Write(kServiceFile);
  ServiceForm f;
  TranslateForm(&f.form);

  // The count is asserted first, since the indexes below rely on it. Two entries for three tabs
  // replace the first two and leave the third as it was.
  ASSERT_EQ(f.tbsPages->count(), 3);
  EXPECT_EQ(f.tbsPages->tabText(0), cp("Один"));
  EXPECT_EQ(f.tbsPages->tabText(1), cp("Два"));
  EXPECT_EQ(f.tbsPages->tabText(2), "tab 3");

  // The file offers three lines for a memo of two, so the third is dropped. Quotes keep the space
  // inside an entry.
  EXPECT_EQ(f.memNotes->toPlainText(), cp("первая\nстрока 2"));

  ASSERT_EQ(f.cbxKind->count(), 3);
  EXPECT_EQ(f.cbxKind->itemText(0), cp("А"));
  EXPECT_EQ(f.cbxKind->itemText(1), cp("Б"));
  EXPECT_EQ(f.cbxKind->itemText(2), "c");
  // Replacing item texts must not move the selection.
  EXPECT_EQ(f.cbxKind->currentIndex(), 2);

  // This list is separated by spaces, not commas: the entry gives three words, the first two go to
  // the radio buttons and the third is dropped.
  EXPECT_EQ(f.rbLow->text(), cp("Низкий"));
  EXPECT_EQ(f.rbHigh->text(), cp("Высокий"));

  ASSERT_EQ(f.lvCalls->columnCount(), 2);
  // The later lower-case lvcolumns line would have put other words here if it were taken as a
  // column list, so this key, unlike property names, depends on case.
  EXPECT_EQ(f.lvCalls->headerItem()->text(0), cp("Время"));
  EXPECT_EQ(f.lvCalls->headerItem()->text(1), cp("Номер"));
}

TEST_F(FormTranslatorTest, ListFormItemIsReplacedAndTheSecondDropped) {
  Write(kServiceFile);
  ListForm f;
  TranslateForm(&f.form);
  ASSERT_EQ(f.lbItems->count(), 1);
  EXPECT_EQ(f.lbItems->item(0)->text(), cp("Первый"));
}

TEST_F(FormTranslatorTest, GivenSectionOverridesTheFormsName) {
  Write(kServiceFile);
  ListForm f;
  // No section has this name, so the first call leaves the item alone. The second call names the
  // section and succeeds although the object name still does not match.
  f.form.setObjectName("SomethingElse");
  TranslateForm(&f.form);
  EXPECT_EQ(f.lbItems->item(0)->text(), "only");
  TranslateForm(&f.form, "ShowListForm");
  EXPECT_EQ(f.lbItems->item(0)->text(), cp("Первый"));
}

TEST_F(FormTranslatorTest, CharSetIsRecordedOnTheFormAndItsDirectControls) {
  Write(kServiceFile);
  ServiceForm f;
  TranslateForm(&f.form);
  EXPECT_EQ(f.form.property(kCharSetProperty).toInt(), 204);
  for (QWidget* w : {static_cast<QWidget*>(f.edDestPhones), static_cast<QWidget*>(f.gbxCall),
                     static_cast<QWidget*>(f.sbInfo)})
    EXPECT_EQ(w->property(kCharSetProperty).toInt(), 204) << w->objectName().toStdString();
  // The label's text is translated at any depth, but the character set is recorded only one level
  // down. A dynamic property that was never set reads as an invalid QVariant.
  EXPECT_FALSE(f.lblInner->property(kCharSetProperty).isValid()) << "not placed on the form";
}

TEST_F(FormTranslatorTest, CharSetDecidesHowTextsAreRead) {
  struct Case {
    const char* common;
    int recorded;
    QString caption;
  };
  // The same four bytes are read in each case. Кафе is CA E0 F4 E5 in Windows-1251; read as
  // Windows-1252 these bytes give Êàôå, and as Windows-1253 Κΰτε. Without a CharSet line the value
  // 1 is recorded and the text still reads as Cyrillic. The expected strings are u8 literals
  // because narrow literals here hold Windows-1251 bytes.
  const Case cases[] = {
      {"", 1, QString::fromUtf8(u8"Кафе")},
      {"[Common]\nCharSet=204\n", 204, QString::fromUtf8(u8"Кафе")},
      {"[Common]\nCharSet=0\n", 0, QString::fromUtf8(u8"Êàôå")},
      {"[Common]\nCharSet=161\n", 161, QString::fromUtf8(u8"Κΰτε")},
  };
  for (const Case& c : cases) {
    Write(std::string(c.common) + "[ShowListForm]\nlbItems.Items=Кафе\nCaption=Кафе\n");
    ListForm f;
    TranslateForm(&f.form);
    EXPECT_EQ(f.form.property(kCharSetProperty).toInt(), c.recorded) << c.recorded;
    EXPECT_EQ(f.lbItems->item(0)->text(), c.caption) << c.recorded;
    EXPECT_EQ(f.form.windowTitle(), c.caption) << c.recorded;
    // A single property set later on reads its text the same way.
    SetTranslatedProperty(f.lbItems, "Items", "Кафе");
    EXPECT_EQ(f.lbItems->item(0)->text(), c.caption) << c.recorded;
  }
}

TEST_F(FormTranslatorTest, EachTranslationReadsTheFileAfreshAndClosesIt) {
  Write("[ShowListForm]\nlbItems.Items=first\n");
  ListForm f;
  TranslateForm(&f.form);
  // The open file is reachable only while a translation runs; afterwards the pointer is null
  // again.
  EXPECT_EQ(TranslationFile(), nullptr);
  EXPECT_EQ(f.lbItems->item(0)->text(), "first");
  // The same path gets new contents, so a copy kept from the first call would show up as "first".
  Write("[ShowListForm]\nlbItems.Items=second\n");
  TranslateForm(&f.form);
  EXPECT_EQ(f.lbItems->item(0)->text(), "second");
}

TEST_F(FormTranslatorTest, QuotedMessageShowsOnTheNextDialogsYesButton) {
  Write("[Messages]\r\n0054=\"Ага\"\r\n[ShowListForm]\r\n");
  // Built before the translation, to show below that a dialog takes its captions when it is
  // created and keeps them.
  std::unique_ptr<TMessageForm> before(
      CreateMessageForm("?", mkConfirmation, MessageButtons({mbYes, mbNo}), 0, 0));
  ListForm f;
  TranslateForm(&f.form);
  // Key 0054 is entry 54: leading zeros do not matter and the quotes are removed. Translating one
  // window loads the messages too, even though that window's own section is empty.
  EXPECT_EQ(MessageText(54), "Ага");
  std::unique_ptr<TMessageForm> after(
      CreateMessageForm("?", mkConfirmation, MessageButtons({mbYes, mbNo}), 0, 0));
  EXPECT_EQ(after->findChild<QPushButton*>("Yes")->text(), cp("Ага"));
  EXPECT_EQ(before->findChild<QPushButton*>("Yes")->text(), cp("Да")) << "already built";
}

TEST_F(FormTranslatorTest, NothingChangesWithoutAFileOrASection) {
  Write(kServiceFile);
  struct Case {
    std::string fileName;
    const char* formName;
  };
  // Three ways to find nothing: no file name, a name with no file behind it, and a good file with
  // a form whose name is empty.
  const Case cases[] = {
      {"", "fmServiceExMTF"},
      {(dir_ / "missing.ini").string(), "fmServiceExMTF"},
      {path_, ""},
  };
  for (const Case& c : cases) {
    TranslationFileName = c.fileName;
    ServiceForm f;
    f.form.setObjectName(c.formName);
    TranslateForm(&f.form);
    // A null form is accepted and ignored.
    TranslateForm(nullptr);
    EXPECT_EQ(f.edDestPhones->text(), "1") << c.fileName;
    EXPECT_EQ(f.tbsPages->tabText(0), "tab 1") << c.fileName;
    EXPECT_FALSE(f.form.property(kCharSetProperty).isValid()) << c.fileName;
    // The whole message table must keep its built-in texts. ASSERT stops the test at the first
    // difference instead of reporting one failure per entry.
    for (int k = MessageTable::kFirst; k <= MessageTable::kLast; ++k)
      ASSERT_EQ(MessageText(k), MessageTable::BuiltInText(k)) << c.fileName << " entry " << k;
  }
}

}  // namespace
