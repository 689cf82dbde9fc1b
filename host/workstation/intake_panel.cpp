// The new order's fields. Phones allow digits and the few signs a dialled number has.
#include "intake_panel.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "quiet_text.h"

// Builds a form of three line edits for a new order and hands the typed text over through
// callbacks. Start empties and shows the form. Enter in a field calls onAccept, whose owner can
// then read the fields with Typed, while Esc reaches keyPressEvent and calls onCancel.
IntakePanel::IntakePanel(QWidget* parent) : QGroupBox(QStringLiteral(u"Новый заказ"), parent) {
  setObjectName(QStringLiteral("intakePanel"));
  auto* form = new QFormLayout(this);
  // Zero characters must match too: a QLineEdit emits returnPressed only while its validator
  // accepts the text, so a pattern that needed a digit would block Enter on an empty phone.
  auto* phones = new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9 ,#*+-]{0,64}")), this);
  FCaller = new QLineEdit(this);
  FCaller->setObjectName(QStringLiteral("edCaller"));
  FCaller->setValidator(phones);
  FDest = new QLineEdit(this);
  FDest->setObjectName(QStringLiteral("edDest"));
  FDest->setValidator(phones);
  FServices = new QLineEdit(this);
  FServices->setObjectName(QStringLiteral("edServices"));
  FServices->setMaxLength(64);
  form->addRow(QStringLiteral(u"Телефон абонента (A):"), FCaller);
  form->addRow(QStringLiteral(u"Вызываемый номер (B):"), FDest);
  form->addRow(QStringLiteral(u"Услуги:"), FServices);
  auto* hint = new QLabel(QStringLiteral(u"Enter — принять заказ, Esc — отказаться"), this);
  MakeQuiet(hint);
  form->addRow(hint);
  for (QLineEdit* edit : {FCaller, FDest, FServices})
    QObject::connect(edit, &QLineEdit::returnPressed, this, [this] {
      // Looked up at each press, so the callback may be set after construction; calling an empty
      // std::function would throw.
      if (onAccept) onAccept();
    });
}

void IntakePanel::Start() {
  for (QLineEdit* edit : {FCaller, FDest, FServices}) edit->clear();
  show();
  FCaller->setFocus(Qt::OtherFocusReason);
}

ExchangeDesk::Intake IntakePanel::Typed() const {
  // The order of the values must follow Intake's fields. The text goes out as UTF-8, so 64
  // Cyrillic letters in the services make 128 bytes.
  return {FCaller->text().toStdString(), FDest->text().toStdString(),
          FServices->text().toStdString()};
}

void IntakePanel::keyPressEvent(QKeyEvent* event) {
  // Without an onCancel the key takes the usual way through the base class.
  if (event->key() == Qt::Key_Escape && onCancel) {
    onCancel();
    return;
  }
  QGroupBox::keyPressEvent(event);
}
