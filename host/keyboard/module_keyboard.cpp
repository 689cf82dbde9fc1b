// Keys into the module's Qt windows: sent to the focused control, which the window sees
// first (its key preview runs the blank's menu keys).
#include "module_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "host_keys.h"

PtHost::Keyboard ModuleWindowKeyboard() {
  return [](uint32_t window, uint16_t key, int32_t shift) {
    if (!QApplication::instance() || window == 0) return false;
    QWidget* shown = QWidget::find(WId(window));
    const QKeySequence sequence = KeySequenceOfHostKey(key, shift);
    if (!shown || !shown->isVisible() || sequence.isEmpty()) return false;
    const QKeyCombination pressed = sequence[0];
    QPointer<QWidget> target = shown->focusWidget() ? shown->focusWidget() : shown;
    QKeyEvent press(QEvent::KeyPress, pressed.key(), pressed.keyboardModifiers());
    QApplication::sendEvent(target, &press);
    // The key may have ended the window's blank, or the window itself.
    if (target) {
      QKeyEvent release(QEvent::KeyRelease, pressed.key(), pressed.keyboardModifiers());
      QApplication::sendEvent(target, &release);
    }
    return true;
  };
}
