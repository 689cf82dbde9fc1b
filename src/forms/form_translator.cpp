// Applying a translation file's section to a Qt window. The file's property names are those of
// the workstation's own translation files; each is mapped here onto the Qt control that stands
// for that kind of component, and any other name onto a Qt property of the same name.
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

#include "forms/qt_text.h"
#include "support/string_list.h"
#include "support/text.h"
#include "support/translation.h"

namespace {

constexpr int kDefaultCharSet = 1;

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

// Replaces existing texts from the first on with the comma list's items; stops at the first
// text that does not exist (setText answers false), so nothing is ever added.
void replaceTexts(std::string_view commaList, int charSet,
                  const std::function<bool(int, const QString&)>& setText) {
  StringList items;
  items.SetCommaText(commaList);
  for (size_t i = 0; i < items.Count(); ++i)
    if (!setText(static_cast<int>(i), decode(items[i], charSet))) return;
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

QStringList memoLines(const QString& text, bool& trailingBreak) {
  trailingBreak = text.endsWith(QLatin1Char('\n'));
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  if (trailingBreak) lines.removeLast();
  return lines;
}

template <class Memo>
void replaceMemoLines(Memo* memo, std::string_view commaList, int charSet) {
  bool trailingBreak = false;
  QStringList lines = memoLines(memo->toPlainText(), trailingBreak);
  replaceTexts(commaList, charSet, [&](int i, const QString& s) {
    if (i >= lines.size()) return false;
    lines[i] = s;
    return true;
  });
  memo->setPlainText(lines.join(QLatin1Char('\n')) + (trailingBreak ? QStringLiteral("\n") : ""));
}

// A radio group is a group box whose radio buttons are its items, in the order they were made.
bool isRadioGroup(const QGroupBox* g) {
  return !g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Items, Lines and Tabs: the string lists of the components that have one, by kind.
bool setStringList(QObject* c, std::string_view name, std::string_view text, int charSet) {
  if (SameText(name, "Lines")) {
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return replaceMemoLines(p, text, charSet), true;
    if (auto* t = qobject_cast<QTextEdit*>(c)) return replaceMemoLines(t, text, charSet), true;
    return false;
  }
  if (SameText(name, "Items")) {
    if (auto* lb = qobject_cast<QListWidget*>(c)) {
      replaceTexts(text, charSet, [lb](int i, const QString& s) {
        if (i >= lb->count()) return false;
        lb->item(i)->setText(s);
        return true;
      });
      return true;
    }
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
      const int selected = cb->currentIndex();
      replaceTexts(text, charSet, [cb](int i, const QString& s) {
        if (i >= cb->count()) return false;
        cb->setItemText(i, s);
        return true;
      });
      cb->setCurrentIndex(selected);
      return true;
    }
    auto* g = qobject_cast<QGroupBox*>(c);
    if (g != nullptr && isRadioGroup(g)) {
      const auto buttons = g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
      replaceTexts(text, charSet, [&buttons](int i, const QString& s) {
        if (i >= buttons.size()) return false;
        buttons[i]->setText(s);
        return true;
      });
      return true;
    }
    return false;
  }
  if (SameText(name, "Tabs")) {
    if (auto* bar = qobject_cast<QTabBar*>(c)) {
      replaceTexts(text, charSet, [bar](int i, const QString& s) {
        if (i >= bar->count()) return false;
        bar->setTabText(i, s);
        return true;
      });
      return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
      replaceTexts(text, charSet, [tabs](int i, const QString& s) {
        if (i >= tabs->count()) return false;
        tabs->setTabText(i, s);
        return true;
      });
      return true;
    }
  }
  return false;
}

bool setColumnCaptions(QObject* c, std::string_view text, int charSet) {
  QAbstractItemView* view = qobject_cast<QTreeView*>(c);
  if (view == nullptr) view = qobject_cast<QTableView*>(c);
  if (view == nullptr || view->model() == nullptr) return false;
  QAbstractItemModel* model = view->model();
  replaceTexts(text, charSet, [model](int i, const QString& s) {
    return i < model->columnCount() && model->setHeaderData(i, Qt::Horizontal, s);
  });
  return true;
}

// A status bar's panels are the labels placed on it, in the order they were made.
bool setPanelTexts(QObject* c, std::string_view text, int charSet) {
  auto* bar = qobject_cast<QStatusBar*>(c);
  if (bar == nullptr) return false;
  const auto panels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  replaceTexts(text, charSet, [&panels](int i, const QString& s) {
    if (i >= panels.size()) return false;
    panels[i]->setText(s);
    return true;
  });
  return true;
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

void setTranslatedProperty(QObject* c, std::string_view name, std::string_view text, int charSet) {
  if (name == "LVCOLUMNS" && setColumnCaptions(c, text, charSet)) return;
  if (name == "SBPANELS" && setPanelTexts(c, text, charSet)) return;
  if (setStringList(c, name, text, charSet)) return;
  const QString s = decode(text, charSet);
  if (SameText(name, "Caption") && setCaption(c, s)) return;
  if (SameText(name, "Text") && setText(c, s)) return;
  if (SameText(name, "Hint")) {
    if (auto* a = qobject_cast<QAction*>(c)) return a->setToolTip(s);
    if (auto* w = qobject_cast<QWidget*>(c)) return w->setToolTip(s);
  }
  setQtProperty(c, name, s);
}

// No component name (a key "Property" or ".Property") names the form itself.
QObject* findComponent(QWidget* form, std::string_view name) {
  if (name.empty()) return form;
  for (QObject* o : form->findChildren<QObject*>())
    if (SameText(FromQString(o->objectName()), name)) return o;
  return nullptr;
}

}  // namespace

void SetTranslatedProperty(QObject* component, std::string_view name, std::string_view text) {
  if (component != nullptr) setTranslatedProperty(component, name, text, charSetOf(component));
}

void TranslateForm(QWidget* form, std::string_view section) {
  if (form == nullptr) return;
  const std::string name = section.empty() ? FromQString(form->objectName()) : std::string(section);
  if (name.empty()) return;
  if (TranslationFile() == nullptr) OpenTranslation();
  const IniFile* file = TranslationFile();
  if (file == nullptr) return;

  const int charSet = file->ReadInteger("Common", "CharSet", kDefaultCharSet);
  form->setProperty(kCharSetProperty, charSet);
  for (const auto& [key, value] : file->SectionValues(name)) {
    const std::string text = UnescapeText(value);
    const size_t point = key.find('.');
    QObject* target = form;
    std::string property = key;
    if (point != std::string::npos) {
      target = findComponent(form, std::string_view(key).substr(0, point));
      property = key.substr(point + 1);
    }
    if (target != nullptr) setTranslatedProperty(target, property, text, charSet);
  }
  for (QObject* child : form->children())
    if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow())
      w->setProperty(kCharSetProperty, charSet);
  CloseTranslation();
}
