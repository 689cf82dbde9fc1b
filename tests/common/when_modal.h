// WhenModal: runs an action on the module's modal window once it is open. The window opens
// inside the code under test, so a timer polls for it. A test that expects no window ends the
// watch with the timer it gets back, so that it cannot act in a later test.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

inline QTimer* WhenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer();
  timer->setInterval(2);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
  return timer;
}
