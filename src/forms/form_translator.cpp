// What the translation file's property names mean for Qt's controls: each is mapped onto the Qt
// control that stands for that kind of component, and any other name onto a Qt property of the
// same name. Walking the file is the toolkit-free part's (form_translation.cpp).
#include "forms/form_translator.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <string>

#include "forms/form_translation.h"
#include "forms/qt_text.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {

// The character set recorded on the component or the nearest of its parents.
int charSetOf(const QObject* component) {
  for (const QObject* o = component; o != nullptr; o = o->parent()) {
    const QVariant v = o->property(kCharSetProperty);
    if (v.isValid()) return v.toInt();
  }
  return kDefaultCharSet;
}

QString decode(std::string_view bytes, int charSet) {
  return WithQtLineBreaks(ToQString(bytes, charSet));
}

// A tab page of a tab widget sits in the tab widget's stack; its caption is its tab's text.
QTabWidget* tabWidgetOfPage(QWidget* w) {
  auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

bool setCaption(QObject* c, const QString& s) {
  if (auto* a = qobject_cast<QAction*>(c)) return a->setText(s), true;
  if (auto* m = qobject_cast<QMenu*>(c)) return m->setTitle(s), true;
  auto* w = qobject_cast<QWidget*>(c);
  if (w == nullptr) return false;
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(s), true;
  if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(s), true;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(s), true;
  if (w->isWindow()) return w->setWindowTitle(s), true;
  if (QTabWidget* tabs = tabWidgetOfPage(w)) return tabs->setTabText(tabs->indexOf(w), s), true;
  return false;
}

bool setText(QObject* c, const QString& s) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return p->setPlainText(s), true;
  if (auto* t = qobject_cast<QTextEdit*>(c)) return t->setPlainText(s), true;
  if (auto* cb = qobject_cast<QComboBox*>(c)) return cb->setCurrentText(s), true;
  return false;  // edits, labels and buttons have a Qt property "text"
}

// A memo's lines, and whether its text ends with a line break.
QStringList memoLines(const QString& text, bool& trailingBreak) {
  trailingBreak = text.endsWith(QLatin1Char('\n'));
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  if (trailingBreak) lines.removeLast();
  return lines;
}

template <class Memo>
bool setMemoLine(Memo* memo, int i, const QString& s) {
  bool trailingBreak = false;
  QStringList lines = memoLines(memo->toPlainText(), trailingBreak);
  if (i >= lines.size()) return false;
  lines[i] = s;
  memo->setPlainText(lines.join(QLatin1Char('\n')) + (trailingBreak ? QStringLiteral("\n") : ""));
  return true;
}

// A radio group is a group box whose radio buttons are its items, in the order they were made.
QList<QRadioButton*> radioItems(QObject* c) {
  auto* g = qobject_cast<QGroupBox*>(c);
  return g ? g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly) : QList<QRadioButton*>();
}

QAbstractItemModel* columnModel(QObject* c) {
  QAbstractItemView* view = qobject_cast<QTreeView*>(c);
  if (view == nullptr) view = qobject_cast<QTableView*>(c);
  return view ? view->model() : nullptr;
}

// A status bar's panels are the labels placed on it, in the order they were made.
QList<QLabel*> panels(QObject* c) {
  auto* bar = qobject_cast<QStatusBar*>(c);
  return bar ? bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

// Items, Lines, Tabs, LVCOLUMNS, SBPANELS: the string lists of the components that have one,
// by kind. With set, line i becomes s when it exists.
bool stringList(QObject* c, std::string_view name, int i, const QString* s) {
  if (name == "LVCOLUMNS") {
    QAbstractItemModel* model = columnModel(c);
    if (!model) return false;
    return !s || (i < model->columnCount() && model->setHeaderData(i, Qt::Horizontal, *s));
  }
  if (name == "SBPANELS") {
    if (!qobject_cast<QStatusBar*>(c)) return false;
    const QList<QLabel*> labels = panels(c);
    if (!s) return true;
    if (i >= labels.size()) return false;
    labels[i]->setText(*s);
    return true;
  }
  if (SameText(name, "Lines")) {
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return !s || setMemoLine(p, i, *s);
    if (auto* t = qobject_cast<QTextEdit*>(c)) return !s || setMemoLine(t, i, *s);
    return false;
  }
  if (SameText(name, "Items")) {
    if (auto* lb = qobject_cast<QListWidget*>(c)) {
      if (!s) return true;
      if (i >= lb->count()) return false;
      lb->item(i)->setText(*s);
      return true;
    }
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
      if (!s) return true;
      if (i >= cb->count()) return false;
      cb->setItemText(i, *s);  // the selected item stays selected
      return true;
    }
    const QList<QRadioButton*> buttons = radioItems(c);
    if (buttons.isEmpty()) return false;
    if (!s) return true;
    if (i >= buttons.size()) return false;
    buttons[i]->setText(*s);
    return true;
  }
  if (SameText(name, "Tabs")) {
    if (auto* bar = qobject_cast<QTabBar*>(c)) {
      if (!s) return true;
      if (i >= bar->count()) return false;
      bar->setTabText(i, *s);
      return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
      if (!s) return true;
      if (i >= tabs->count()) return false;
      tabs->setTabText(i, *s);
      return true;
    }
  }
  return false;
}

void setQtProperty(QObject* c, std::string_view name, const QString& s) {
  // A control's name is how the window and later translations find it, never a text.
  if (SameText(name, "objectName")) return;
  const QMetaObject* meta = c->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    QMetaProperty p = meta->property(i);
    if (!SameText(p.name(), name)) continue;
    if (p.metaType().id() == QMetaType::QString && p.isWritable()) p.write(c, s);
    return;
  }
}

void setTextProperty(QObject* c, std::string_view name, std::string_view text, int charSet) {
  const QString s = decode(text, charSet);
  if (SameText(name, "Caption") && setCaption(c, s)) return;
  if (SameText(name, "Text") && setText(c, s)) return;
  if (SameText(name, "Hint")) {
    if (auto* a = qobject_cast<QAction*>(c)) return a->setToolTip(s);
    if (auto* w = qobject_cast<QWidget*>(c)) return w->setToolTip(s);
  }
  setQtProperty(c, name, s);
}

QObject* objectOf(ControlRef c) { return static_cast<QObject*>(const_cast<void*>(c.Address())); }

// A Qt window as the translation file addresses it: its components are every object under it
// with an objectName, the menus' actions among them.
class QtTranslatedWindow : public TranslatedWindow {
 public:
  explicit QtTranslatedWindow(QWidget& form) : FForm(form) {}

  std::string FormName() const override { return FromQString(FForm.objectName()); }
  ControlRef FindComponent(std::string_view name) const override {
    if (name.empty()) return ControlRef(static_cast<QObject*>(&FForm));
    for (QObject* o : FForm.findChildren<QObject*>())
      if (SameText(FromQString(o->objectName()), name)) return ControlRef(o);
    return {};
  }
  bool HasStringList(ControlRef c, std::string_view property) const override {
    return stringList(objectOf(c), property, 0, nullptr);
  }
  bool SetStringListLine(ControlRef c, std::string_view property, size_t line,
                         std::string_view text, int charSet) override {
    const QString s = decode(text, charSet);
    return stringList(objectOf(c), property, int(line), &s);
  }
  void SetTextProperty(ControlRef c, std::string_view property, std::string_view text,
                       int charSet) override {
    setTextProperty(objectOf(c), property, text, charSet);
  }
  void SetCharSet(int charSet) override {
    FForm.setProperty(kCharSetProperty, charSet);
    for (QObject* child : FForm.children())
      if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow())
        w->setProperty(kCharSetProperty, charSet);
  }

 private:
  QWidget& FForm;
};

}  // namespace

void SetTranslatedProperty(QObject* component, std::string_view name, std::string_view text) {
  if (component == nullptr) return;
  QWidget* form = qobject_cast<QWidget*>(component);
  for (QObject* o = component; o != nullptr && form == nullptr; o = o->parent())
    form = qobject_cast<QWidget*>(o);
  if (form == nullptr) return;
  QtTranslatedWindow window(*form->window());
  ::SetTranslatedProperty(window, ControlRef(component), name, text, charSetOf(component));
}

void TranslateForm(QWidget* form, std::string_view section) {
  if (form == nullptr) return;
  QtTranslatedWindow window(*form);
  TranslateWindow(window, section);
}
