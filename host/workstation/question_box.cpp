// The question before an order ends.
#include "question_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

bool AskBeforeEnding(QWidget* parent, const QString& question, int seconds) {
  const QString title = QString::fromUtf16(u"Подтверждение");
  QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::Ok | QMessageBox::Cancel,
                  parent);
  box.button(QMessageBox::Cancel)->setText(QString::fromUtf16(u"Отмена"));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  int left = seconds;
  auto showLeft = [&] {
    box.setWindowTitle(title + QStringLiteral(" (") + QString::number(left) +
                       QString::fromUtf16(u" с)"));
  };
  showLeft();
  QTimer second;
  second.setInterval(1000);
  QObject::connect(&second, &QTimer::timeout, &box, [&] {
    if (--left > 0) {
      showLeft();
      return;
    }
    box.reject();  // no answer in time: Cancel
  });
  second.start();
  // The keyboard goes back where it was (the module's window, or the queue) once answered,
  // if that is still there.
  const QPointer<QWidget> focused = QApplication::focusWidget();
  const bool ok = box.exec() == QMessageBox::Ok;
  if (focused) {
    focused->activateWindow();
    focused->setFocus(Qt::OtherFocusReason);
  }
  return ok;
}
