// IntakePanel: where the operator types a new order (the subscriber's phone, the number to
// call, the ordered services) before the module makes its blank. Enter in any field takes
// the order, Esc drops it; Tab moves between the fields.
#pragma once

#include <QGroupBox>
#include <functional>

#include "exchange_desk.h"

class QLineEdit;

class IntakePanel : public QGroupBox {
 public:
  explicit IntakePanel(QWidget* parent = nullptr);

  // Empties the fields and puts the cursor in the first.
  void Start();
  ExchangeDesk::Intake Typed() const;

  std::function<void()> onAccept;
  std::function<void()> onCancel;

  QLineEdit* CallerEdit() const { return FCaller; }
  QLineEdit* DestEdit() const { return FDest; }
  QLineEdit* ServicesEdit() const { return FServices; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* FCaller;
  QLineEdit* FDest;
  QLineEdit* FServices;
};
