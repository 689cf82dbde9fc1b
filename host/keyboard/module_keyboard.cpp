// Keys into the module's Qt windows: sent to the focused control, which the window sees
// first (its key preview runs the blank's menu keys).
#include "module_keyboard.h"

#include <QApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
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

namespace {
// Drawn off screen, the module's window cannot be cut to its shape, and Qt says so each time
// it is shown: a note about the screen that tells a reader of the run nothing.
void DropWindowMaskNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text == QLatin1String("This plugin does not support setting window masks")) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}
}  // namespace

PtHost::Keyboard OffScreenModuleWindows() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(DropWindowMaskNotice);
  return ModuleWindowKeyboard();
}
