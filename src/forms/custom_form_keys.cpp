// The blank window sees every key before its controls: the blank menu's shortcuts, Tab and
// Enter moving between fields through their exit handlers, Alt accelerators, Esc, the menu
// key, and the keys offered to the host (a memo's own Tab and Enter too).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "boundary/object_manager.h"
#include "forms/custom_form.h"
#include "forms/virtual_keys.h"
#include "proxies/host_services.h"

namespace {
bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

bool isTab(const QKeyEvent* key) {
  return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}
bool isEnter(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A multi-line memo keeps the Tab or Enter it wants.
bool memoWants(const QWidget* control, bool tab) {
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
    return tab ? !memo->tabChangesFocus() : !memo->isReadOnly();
  if (const auto* memo = qobject_cast<const QTextEdit*>(control))
    return tab ? !memo->tabChangesFocus() : !memo->isReadOnly();
  return false;
}

// The character an Alt key press stands for, upper case.
QChar altCharacter(const QKeyEvent* key) {
  const QString text = key->text();
  if (!text.isEmpty() && text[0].isPrint()) return text[0].toUpper();
  const int k = key->key();
  if (k > 0x20 && k <= 0xFFFF) return QChar(k).toUpper();
  return {};
}

bool captionHas(const QString& caption, QChar ch) {
  for (qsizetype i = caption.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < caption.size();
       i = caption.indexOf(QLatin1Char('&'), i + 2)) {
    if (caption[i + 1].toUpper() == ch) return true;
  }
  return false;
}

// Walks the controls in order and stops at the first whose caption has the accelerator;
// target gets the control that is to take the focus, when there is one.
bool handleAccelerator(QWidget* parent, QChar ch, QWidget*& target) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!captionHas(label->text(), ch)) continue;
      if (usable(label->buddy())) target = label->buddy();
      return true;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      if (!captionHas(radio->text(), ch)) continue;
      if (usable(radio)) radio->setChecked(true);
      return true;
    }
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
      if (!captionHas(check->text(), ch)) continue;
      if (usable(check)) check->toggle();
      return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (!captionHas(button->text(), ch)) continue;
      if (usable(button)) button->click();
      return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
      if (!captionHas(group->title(), ch)) continue;
      if (usable(group)) {
        for (QObject* inner : group->children()) {
          auto* first = qobject_cast<QWidget*>(inner);
          if (first && first->focusPolicy() != Qt::NoFocus && usable(first)) {
            target = first;
            break;
          }
        }
      }
      return true;
    }
    if (usable(w) && handleAccelerator(w, ch, target)) return true;
  }
  return false;
}
}  // namespace

bool TfmCustomMTF::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (FDestroying || !receiver || receiver->window() != this) return false;
  // A key travels up from the focused control when it is ignored: the window looks at it
  // once, where it starts.
  QWidget* focused = focusWidget();
  if (receiver != focused && !(receiver == this && (!focused || focused->window() != this)))
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::ShortcutOverride) {
    // Alt accelerators belong to the window, not to Qt's label mnemonics.
    if (key->modifiers() & Qt::AltModifier) event->accept();
    return false;
  }
  if (type == QEvent::KeyRelease) return key->key() == Qt::Key_Alt;
  tReentrantScope scope;
  return PreviewKey(receiver, key);
}

bool TfmCustomMTF::FieldKey(QWidget*, QKeyEvent*) { return false; }
bool TfmCustomMTF::ControlKeepsKey(QWidget*, QKeyEvent*) { return false; }

bool TfmCustomMTF::PreviewKey(QWidget* receiver, QKeyEvent* key) {
  if (ControlKeepsKey(receiver, key)) return false;
  if (MenuShortcut(key)) return true;
  if (FieldKey(receiver, key)) return true;
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  // Tab or Enter that a memo keeps (or that finds no control to leave) goes on as any key:
  // the host is offered it first.
  if ((isTab(key) || isEnter(key)) && !(mods & (Qt::AltModifier | Qt::ControlModifier)) &&
      NavigateKey(key))
    return true;
  // Alt with a character is the window's accelerator; Alt with a function key is the host's,
  // as with the other shift states.
  const bool functionKey = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F24;
  if ((mods & Qt::AltModifier) && key->key() != Qt::Key_Alt && !functionKey) {
    AltCharacter(key);
    return true;
  }
  return FormKey(key);
}

bool TfmCustomMTF::MenuShortcut(QKeyEvent* key) {
  if (!FMenuActive) return false;
  const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier,
                                             Qt::Key(key->key())));
  for (const auto& [command, action] : FActions) {
    if (action->isEnabled() && action->shortcut() == pressed) {
      action->trigger();
      return true;
    }
  }
  return false;
}

bool TfmCustomMTF::NavigateKey(QKeyEvent* key) {
  QWidget* active = focusWidget();
  const bool tab = isTab(key);
  if (!active || active->window() != this || !active->isEnabled() || memoWants(active, tab))
    return false;
  FLastFocused = nullptr;
  QWidget* param = nullptr;
  FireExitHandler(active, erNavigate, param);
  bool forward = true;
  if (tab) {
    param = nullptr;  // only Enter may choose the next control
    forward = key->key() != Qt::Key_Backtab && !(key->modifiers() & Qt::ShiftModifier);
  }
  if (usable(param) && param->window() == this) {
    param->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  for (QWidget* w = forward ? active->nextInFocusChain() : active->previousInFocusChain();
       w && w != active; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w->window() == this && w != this && (w->focusPolicy() & Qt::TabFocus) && usable(w)) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      break;
    }
  }
  return true;
}

bool TfmCustomMTF::AltCharacter(QKeyEvent* key) {
  const QChar ch = altCharacter(key);
  if (ch.isNull()) return false;
  QWidget* target = nullptr;
  handleAccelerator(this, ch, target);
  if (!target) return false;
  QWidget* active = focusWidget();
  if (usable(active) && active->window() == this) {
    QWidget* param = active;
    FireExitHandler(active, erNavigate, param);
  }
  if (usable(target)) target->setFocus(Qt::ShortcutFocusReason);
  return true;
}

bool TfmCustomMTF::FormKey(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Pause:
    case Qt::Key_Menu:
      if (FBlank) PopupBlankMenu(Header()->mapToGlobal(Header()->rect().bottomLeft()));
      return true;
    case Qt::Key_Alt:
      return true;
    case Qt::Key_Escape:
      SetBlank(nullptr);
      return true;
    default:
      break;
  }
  uint16_t code = VirtualKeyOf(*key);
  if (code == 0) return false;
  const int32_t shift = ShiftStateOf(key->modifiers());
  if (code >= 112 && code <= 135 && HostKey(code, shift)) return true;
  if (!(key->modifiers() & Qt::AltModifier) && HostKey(code, shift)) return true;
  return false;
}
