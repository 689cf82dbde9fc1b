// The Qt side of the windows' controls: each operation by the widget's class, texts converted
// between Windows-1251 and Qt's UTF-16 here and in qt_text.cpp only.
#include "forms/qt_form_controls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBox>
#include <algorithm>

#include "forms/qt_text.h"
#include "forms/spoken_changes.h"

// The reference is a bare address that must have come from a QWidget pointer, as RefOf makes it,
// for the cast back from void to be valid. It does not keep the widget alive.
QWidget* WidgetOf(ControlRef control) {
  return static_cast<QWidget*>(const_cast<void*>(control.Address()));
}

ControlRef RefOf(const QWidget* widget) { return ControlRef(widget); }

namespace {
// Null for an empty reference as well as for a widget of another class, so the callers need only
// one test.
template <typename T>
T* as(ControlRef c) {
  return qobject_cast<T*>(WidgetOf(c));
}

// A memo's or rich-text view's text, lines joined with CR LF as the module keeps them.
template <typename Memo>
std::string memoText(const Memo* memo) {
  QString text = memo->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}

Qt::FocusReason qtReason(FocusReason reason) {
  switch (reason) {
    case FocusReason::Tab:
      return Qt::TabFocusReason;
    case FocusReason::Backtab:
      return Qt::BacktabFocusReason;
    case FocusReason::Shortcut:
      return Qt::ShortcutFocusReason;
    case FocusReason::Mouse:
      return Qt::MouseFocusReason;
    case FocusReason::Other:
      break;
  }
  return Qt::OtherFocusReason;
}
}  // namespace

// The order of the tests decides. A top-level widget is a Window whatever its class, and radio
// buttons and check boxes come before QAbstractButton, from which both derive. A read-only memo
// counts as RichText, so the answer changes with that flag.
ControlKind QtFormControls::Kind(ControlRef c) const {
  QWidget* w = WidgetOf(c);
  if (!w) return ControlKind::Other;
  if (w->isWindow()) return ControlKind::Window;
  if (qobject_cast<QLabel*>(w)) return ControlKind::Label;
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return ControlKind::Edit;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
    return memo->isReadOnly() ? ControlKind::RichText : ControlKind::Memo;
  if (auto* memo = qobject_cast<QTextEdit*>(w))
    return memo->isReadOnly() ? ControlKind::RichText : ControlKind::Memo;
  if (qobject_cast<QListWidget*>(w))
    return w->property(kCheckListProperty).toBool() ? ControlKind::CheckList : ControlKind::ListBox;
  if (qobject_cast<QRadioButton*>(w)) return ControlKind::RadioButton;
  if (qobject_cast<QCheckBox*>(w)) return ControlKind::CheckBox;
  if (qobject_cast<QAbstractButton*>(w)) return ControlKind::PushButton;
  if (qobject_cast<QGroupBox*>(w)) return ControlKind::GroupBox;
  if (qobject_cast<QTabBar*>(w)) return ControlKind::TabStrip;
  if (qobject_cast<QStackedWidget*>(w)) return ControlKind::Pages;
  // Panels and pages: the plain classes, and the others made to hold controls. The inner
  // parts of other controls (an edit's viewport, a combo box's line edit) are none.
  const QByteArray cls = w->metaObject()->className();
  // The class name is compared exactly, because a cast to QWidget would accept every widget. A
  // combo box thus ends as Other.
  if (cls == "QWidget" || cls == "QFrame" || qobject_cast<QTabWidget*>(w) ||
      qobject_cast<QScrollArea*>(w) || qobject_cast<QSplitter*>(w) || qobject_cast<QToolBox*>(w))
    return ControlKind::Container;
  return ControlKind::Other;
}

std::string QtFormControls::Name(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  return w ? FromQString(w->objectName()) : std::string();
}

// Direct children only, without those that are windows of their own, such as a dialog whose parent
// this is.
std::vector<ControlRef> QtFormControls::Children(ControlRef parent) const {
  std::vector<ControlRef> children;
  if (QWidget* p = WidgetOf(parent)) {
    for (QObject* child : p->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (w && !w->isWindow()) children.push_back(RefOf(w));
    }
  }
  return children;
}

// An area contains itself; isAncestorOf alone would say no to that.
bool QtFormControls::Contains(ControlRef area, ControlRef c) const {
  const QWidget* a = WidgetOf(area);
  const QWidget* w = WidgetOf(c);
  return a && w && (a == w || a->isAncestorOf(w));
}

// Qt's focus chain is a ring, so the walk ends when it is back at the window. The chain also holds
// widgets that take no focus; IsTabStop and AcceptsFocus tell them apart.
std::vector<ControlRef> QtFormControls::FocusOrder() const {
  std::vector<ControlRef> order;
  for (QWidget* w = FWindow.nextInFocusChain(); w && w != &FWindow; w = w->nextInFocusChain())
    if (w->window() == &FWindow) order.push_back(RefOf(w));
  return order;
}

// Tests the Tab bit of the policy: a control focused only by a click fails here but passes
// AcceptsFocus.
bool QtFormControls::IsTabStop(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  return w && (w->focusPolicy() & Qt::TabFocus);
}

bool QtFormControls::AcceptsFocus(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  return w && w->focusPolicy() != Qt::NoFocus;
}

bool QtFormControls::IsEnabled(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  return w && w->isEnabled();
}

void QtFormControls::SetEnabled(ControlRef c, bool enabled) {
  if (QWidget* w = WidgetOf(c)) w->setEnabled(enabled);
}

// True only if all its parents up to the window are visible too. IsHidden asks about the control
// itself, so one that was not hidden but sits on a hidden page is neither visible nor hidden. An
// empty reference counts as hidden.
bool QtFormControls::IsVisible(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  return w && w->isVisible();
}

bool QtFormControls::IsHidden(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  return !w || w->isHidden();
}

void QtFormControls::SetVisible(ControlRef c, bool visible) {
  if (QWidget* w = WidgetOf(c)) w->setVisible(visible);
}

bool QtFormControls::IsReadOnly(ControlRef c) const {
  if (auto* edit = as<QLineEdit>(c)) return edit->isReadOnly();
  if (auto* memo = as<QPlainTextEdit>(c)) return memo->isReadOnly();
  if (auto* memo = as<QTextEdit>(c)) return memo->isReadOnly();
  return false;
}

// With tab set, whether the Tab key is typed into the memo instead of moving the focus; otherwise
// whether the memo can be edited. Controls that are no memos want neither.
bool QtFormControls::MemoWants(ControlRef c, bool tab) const {
  if (auto* memo = as<QPlainTextEdit>(c)) return tab ? !memo->tabChangesFocus() : !memo->isReadOnly();
  if (auto* memo = as<QTextEdit>(c)) return tab ? !memo->tabChangesFocus() : !memo->isReadOnly();
  return false;
}

std::string QtFormControls::Text(ControlRef c) const {
  QWidget* w = WidgetOf(c);
  if (!w) return {};
  // With an input mask, text() leaves out the blanks, and the positions of what was typed with
  // them. An empty date under the mask 00.00.0000 would read as two dots; displayText() keeps the
  // blanks in place.
  if (auto* edit = qobject_cast<QLineEdit*>(w))
    return FromQString(edit->inputMask().isEmpty() ? edit->text() : edit->displayText());
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memoText(memo);
  if (auto* memo = qobject_cast<QTextEdit*>(w)) return memoText(memo);
  if (auto* label = qobject_cast<QLabel*>(w)) return FromQString(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQString(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return FromQString(group->title());
  if (w->isWindow()) return FromQString(w->windowTitle());
  return {};
}

// The counterpart of Text: a memo's line breaks are turned into Qt's here and back into CR LF
// there. Classes not named here are left as they are.
void QtFormControls::SetText(ControlRef c, std::string_view text) {
  QWidget* w = WidgetOf(c);
  if (!w) return;
  const QString s = ToQString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // Setting the text also clears the modified flag and moves the caret to the end, so
    // SetModified and PlaceCaret have to come after it.
    edit->setText(s);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    // Clearing an empty view would still build its document anew.
    if (s.isEmpty()) {
      if (!memo->document()->isEmpty()) memo->clear();
    } else {
      memo->setPlainText(WithQtLineBreaks(s));
    }
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    if (s.isEmpty()) {
      if (!rich->document()->isEmpty()) rich->clear();
    } else {
      rich->setPlainText(WithQtLineBreaks(s));
    }
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(s);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(s);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(s);
  } else if (w->isWindow()) {
    w->setWindowTitle(s);
  }
}

bool QtFormControls::IsModified(ControlRef c) const {
  if (auto* edit = as<QLineEdit>(c)) return edit->isModified();
  if (auto* memo = as<QPlainTextEdit>(c)) return memo->document()->isModified();
  if (auto* memo = as<QTextEdit>(c)) return memo->document()->isModified();
  return false;
}

void QtFormControls::SetModified(ControlRef c, bool modified) {
  if (auto* edit = as<QLineEdit>(c)) {
    edit->setModified(modified);
  } else if (auto* memo = as<QPlainTextEdit>(c)) {
    memo->document()->setModified(modified);
  } else if (auto* memo = as<QTextEdit>(c)) {
    memo->document()->setModified(modified);
  }
}

void QtFormControls::PlaceCaret(ControlRef c, size_t position) {
  if (auto* edit = as<QLineEdit>(c)) {
    edit->deselect();
    // The smaller value is taken before the conversion to int, so a huge position cannot turn
    // negative: 9 in a text of 5 characters becomes 5.
    edit->setCursorPosition(int(std::min<size_t>(position, size_t(edit->text().size()))));
  }
}

// The window remembers this widget even while it is not the active window; with none the reference
// is empty.
ControlRef QtFormControls::Focused() const { return RefOf(FWindow.focusWidget()); }

void QtFormControls::Focus(ControlRef c, FocusReason reason) {
  if (QWidget* w = WidgetOf(c)) w->setFocus(qtReason(reason));
}

std::vector<std::string> QtFormControls::Items(ControlRef c) const {
  std::vector<std::string> items;
  if (auto* list = as<QListWidget>(c)) {
    for (int i = 0; i < list->count(); ++i) items.push_back(FromQString(list->item(i)->text()));
  } else if (auto* tabs = as<QTabBar>(c)) {
    for (int i = 0; i < tabs->count(); ++i) items.push_back(FromQString(tabs->tabText(i)));
  }
  return items;
}

// Replaces all entries of a list, but changes a tab bar in place. Check marks and selection of a
// list are lost, so they have to be set again afterwards.
void QtFormControls::SetItems(ControlRef c, const std::vector<std::string>& items) {
  if (auto* list = as<QListWidget>(c)) {
    list->clear();
    const bool checks = list->property(kCheckListProperty).toBool();
    const int height = list->property(kItemHeightProperty).toInt();
    for (const std::string& text : items) {
      // Given the list as its parent, the item appends itself and belongs to the list, which frees
      // it in clear().
      auto* item = new QListWidgetItem(ToQString(text), list);
      if (height > 0) item->setSizeHint(QSize(0, height));
      if (checks) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the box only once an item has a check state, so it is set even though it is the
        // unchecked one.
        item->setCheckState(Qt::Unchecked);
      }
    }
  } else if (auto* tabs = as<QTabBar>(c)) {
    while (tabs->count() > int(items.size())) tabs->removeTab(tabs->count() - 1);
    // Surplus tabs have gone from the end by now; the others are renamed and missing ones added,
    // so the current tab stays current if it still exists. From 2 tabs to 3 names, tabs 0 and 1
    // are renamed and one is added.
    for (size_t i = 0; i < items.size(); ++i) {
      if (int(i) < tabs->count()) {
        tabs->setTabText(int(i), ToQString(items[i]));
      } else {
        tabs->addTab(ToQString(items[i]));
      }
    }
  }
}

int QtFormControls::ItemIndex(ControlRef c) const {
  if (auto* list = as<QListWidget>(c)) {
    const QModelIndex current = list->currentIndex();
    // A list's current row need not be selected; only a row that is both counts as chosen,
    // otherwise the answer is -1.
    return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : -1;
  }
  if (auto* tabs = as<QTabBar>(c)) return tabs->currentIndex();
  if (auto* pages = as<QStackedWidget>(c)) return pages->currentIndex();
  return -1;
}

void QtFormControls::SetItemIndex(ControlRef c, int index) {
  if (auto* list = as<QListWidget>(c)) {
    list->setCurrentRow(index);
    // Having no current row does not by itself guarantee an empty selection, so a negative index
    // clears that as well.
    if (index < 0) list->clearSelection();
  } else if (auto* tabs = as<QTabBar>(c)) {
    tabs->setCurrentIndex(index);
  } else if (auto* pages = as<QStackedWidget>(c)) {
    pages->setCurrentIndex(index);
  }
}

bool QtFormControls::IsChecked(ControlRef c, int index) const {
  auto* list = as<QListWidget>(c);
  // The range is checked first because item() gives null outside it.
  return list && index >= 0 && index < list->count() && list->item(index)->checkState() == Qt::Checked;
}

void QtFormControls::SetChecked(ControlRef c, int index, bool checked) {
  auto* list = as<QListWidget>(c);
  if (list && index >= 0 && index < list->count())
    list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

ControlRef QtFormControls::FocusControlOf(ControlRef label) const {
  auto* l = as<QLabel>(label);
  return l ? RefOf(l->buddy()) : ControlRef();
}

// A radio button is only ever switched on, a check box changes over, and any other button is
// clicked, which does nothing while it is disabled. The first two are tested first because they
// are QAbstractButtons as well.
void QtFormControls::Press(ControlRef c) {
  if (auto* radio = as<QRadioButton>(c)) {
    radio->setChecked(true);
  } else if (auto* check = as<QCheckBox>(c)) {
    check->toggle();
  } else if (auto* button = as<QAbstractButton>(c)) {
    button->click();
  }
}

ScreenArea QtFormControls::ScreenRect(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  if (!w) return {};
  // For a window this is the corner of its client area, without the frame.
  const QPoint origin = w->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), w->width(), w->height()};
}

void QtFormControls::SetSpokenName(ControlRef c, std::string_view name) {
  QWidget* w = WidgetOf(c);
  const QString s = ToQString(name);
  // An unchanged name ends here, so no change is announced for it; a new one is set before the
  // announcement, so that whoever then asks for it gets the new one.
  if (!w || w->accessibleName() == s) return;
  w->setAccessibleName(s);
  AnnounceChange(w, QAccessible::NameChanged);
}

void QtFormControls::SetSpokenDescription(ControlRef c, std::string_view description) {
  QWidget* w = WidgetOf(c);
  const QString s = ToQString(description);
  if (!w || w->accessibleDescription() == s) return;
  w->setAccessibleDescription(s);
  AnnounceChange(w, QAccessible::DescriptionChanged);
}

FontSpec QtFormControls::Font(ControlRef c) const {
  const QWidget* w = WidgetOf(c);
  if (!w) return {};
  const QFont font = w->font();
  // Qt answers -1 for the unit a font was not sized in, which becomes 0 here: a font set to 13
  // pixels gives points 0 and pixels 13.
  return {FromQString(font.family()), std::max(0, font.pointSize()), std::max(0, font.pixelSize()),
          font.bold()};
}

void QtFormControls::SetFont(ControlRef c, const FontSpec& spec) {
  QWidget* w = WidgetOf(c);
  if (!w) return;
  QFont font = w->font();
  font.setFamily(ToQString(spec.face));
  // Points win over pixels, and with both 0 the widget keeps its size, so what Font returned can
  // be given back unchanged.
  if (spec.points > 0) {
    font.setPointSize(spec.points);
  } else if (spec.pixels > 0) {
    font.setPixelSize(spec.pixels);
  }
  font.setBold(spec.bold);
  // An equal font is not set again, which spares the widget a font change and a new layout.
  if (font != w->font()) w->setFont(font);
}
