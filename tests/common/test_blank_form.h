// A blank window as a payment type would build one, for the window tests, the pictures and
// the benchmarks: a few fields on the main page with exit handlers that record what they
// were told, a labelled date field, a memo, and the test payment type's blanks bound to it
// through a host that records what the module sends.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <string>
#include <vector>

#include "blank/rmt_blank.h"
#include "blank_world.h"
#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "forms/custom_form.h"
#include "forms/qt_text.h"
#include "test_blank.h"

class TestBlankForm : public TfmCustomMTF {
 public:
  TestBlankForm() {
    QWidget* page = MainFieldsPage();
    edFirst = Edit(page, "edFirst", 10);
    edSecond = Edit(page, "edSecond", 40);
    edThird = Edit(page, "edThird", 70);
    auto* dateLabel = new QLabel(ToQString("&7.Дата"), page);
    dateLabel->setObjectName(QStringLiteral("lblDateField"));
    dateLabel->setGeometry(10, 100, 80, 20);
    edDate = Edit(page, "edDate", 100);
    dateLabel->setBuddy(edDate);
    edNotes = new QPlainTextEdit(page);
    edNotes->setObjectName(QStringLiteral("edNotes"));
    edNotes->setGeometry(100, 130, 200, 60);
    btnCheck = new QPushButton(ToQString("&Проверить"), page);
    btnCheck->setGeometry(100, 200, 100, 24);
    QObject::connect(btnCheck, &QPushButton::clicked, [this] { ++checkClicks; });
    rbUrgent = new QRadioButton(ToQString("&Срочный"), page);
    rbUrgent->setGeometry(100, 230, 100, 20);
    cbNotify = new QCheckBox(ToQString("&Уведомить"), page);
    cbNotify->setGeometry(210, 230, 100, 20);
    gbParty = new QGroupBox(ToQString("&Абонент"), page);
    gbParty->setGeometry(10, 260, 300, 60);
    edParty = new QLineEdit(gbParty);
    edParty->setObjectName(QStringLiteral("edParty"));
    edParty->setGeometry(90, 25, 200, 22);
    auto* offLabel = new QLabel(ToQString("&Выкл."), page);
    offLabel->setGeometry(10, 330, 80, 20);
    edOff = new QLineEdit(page);
    edOff->setGeometry(100, 330, 200, 22);
    edOff->setEnabled(false);
    offLabel->setBuddy(edOff);
    for (QWidget* field : {static_cast<QWidget*>(edFirst), static_cast<QWidget*>(edSecond),
                           static_cast<QWidget*>(edThird), static_cast<QWidget*>(edDate)}) {
      RegisterExitHandler(field, [this](QWidget* sender, TExitReason reason, QWidget*& param) {
        exits.push_back(sender->objectName().toStdString() +
                        (reason == erNavigate ? " navigate" : " commit"));
        if (reason == erNavigate && sender == edFirst && enterTarget) param = enterTarget;
      });
    }
  }

  QLineEdit* edFirst;
  QLineEdit* edSecond;
  QLineEdit* edThird;
  QLineEdit* edDate;
  QPlainTextEdit* edNotes;
  QPushButton* btnCheck;
  QRadioButton* rbUrgent;
  QCheckBox* cbNotify;
  QGroupBox* gbParty;
  QLineEdit* edParty;
  QLineEdit* edOff;  // disabled, behind the label "&Выкл."
  int checkClicks = 0;
  int activations = 0;
  QWidget* enterTarget = nullptr;  // where edFirst's handler sends Enter
  std::vector<std::string> exits;

  void DoActivated(QObject*) override { ++activations; }

 private:
  static QLineEdit* Edit(QWidget* page, const char* name, int top) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(100, top, 200, 22);
    return edit;
  }
};

using BlankWindowWorld = BlankWorldOf<TestBlankForm>;
