// The blank window's keys on Qt: every key a control of the window is about to get goes to the
// behaviour first (key preview), as the workstation's key code with its shift state; Alt
// belongs to the window's accelerators, not to Qt's label mnemonics.
#include <QApplication>
#include <QKeyEvent>

#include "forms/custom_form.h"
#include "forms/virtual_keys.h"

bool TfmCustomMTF::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (Destroying() || !receiver || receiver->window() != this) return false;
  // A key travels up from the focused control when it is ignored: the window looks at it
  // once, where it starts.
  QWidget* focused = focusWidget();
  if (receiver != focused && !(receiver == this && (!focused || focused->window() != this)))
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::ShortcutOverride) {
    if (key->modifiers() & Qt::AltModifier) event->accept();
    return false;
  }
  if (type == QEvent::KeyRelease) return key->key() == Qt::Key_Alt;
  return FBehaviour->PreviewKey(RefOf(receiver), KeyPressOf(*key));
}
