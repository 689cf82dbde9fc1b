// The drop-down list: built at its designed size, translated and scaled, placed beside its
// anchor and kept inside its bounds, then run modally. Its loop lets the host call in, so it
// holds a reentrant scope like the module's other modal windows. It is a popup: a press
// outside it closes it, and so does another window taking the activation, both as Esc does.
#include "forms/show_list_form.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "boundary/object_manager.h"
#include "forms/form_translator.h"
#include "forms/qt_text.h"
#include "forms/screen_metrics.h"

namespace {
constexpr int kClientWidth = 269, kClientHeight = 207;
constexpr int kItemHeight = 16, kFontPixels = 13;

QListWidget* makeList(QWidget* parent, const char* name, int itemHeight, int fontPixels) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setFrameShape(QFrame::NoFrame);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(fontPixels);
  list->setFont(font);
  QPalette p = list->palette();
  p.setColor(QPalette::Base, Qt::white);
  list->setPalette(p);
  list->setUniformItemSizes(true);
  list->setProperty("itemHeight", itemHeight);
  return list;
}

QRect boundsRect(QWidget* bounds) {
  if (bounds) return QRect(bounds->mapToGlobal(QPoint(0, 0)), bounds->size());
  const ScreenMetrics screen = ScreenMetrics::Current();
  return QRect(0, 0, screen.width, screen.height);
}
}  // namespace

TShowListForm::TShowListForm() {
  setObjectName(QStringLiteral("ShowListForm"));
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  FScale = ScreenMetrics::Current().DesignScale();
  auto scaled = [this](int pixels) { return std::max(1, int(std::lround(pixels * FScale))); };
  FItemHeight = scaled(kItemHeight);
  resize(scaled(kClientWidth), scaled(kClientHeight));
  FItems = makeList(this, "lbItems", FItemHeight, scaled(kFontPixels));
  FCheckItems = makeList(this, "clbItems", FItemHeight, scaled(kFontPixels));
  FCheckItems->hide();
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(FItems);
  fill->addWidget(FCheckItems);
  FItems->viewport()->installEventFilter(this);
  TranslateForm(this, "ShowListForm");
}

void TShowListForm::UseCheckList() {
  FItems->hide();
  FCheckItems->show();
}

void TShowListForm::OpensFrom(QWindow* window) { FOpenedOver = window; }

QListWidget* TShowListForm::VisibleList() const {
  if (!FItems->isHidden()) return FItems;
  if (!FCheckItems->isHidden()) return FCheckItems;
  return nullptr;
}

void TShowListForm::SetListItems(const StringList* items) {
  QListWidget* list = VisibleList();
  if (!list) return;
  list->clear();
  const bool checks = list == FCheckItems;
  if (items) {
    for (size_t i = 0; i < items->Count(); ++i) {
      auto* item = new QListWidgetItem(ToQString(items->Get(i)), list);
      item->setSizeHint(QSize(0, FItemHeight));
      if (checks) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
    }
  }
  const int rows = std::max(3, list->count() + 1);
  setFixedHeight(FItemHeight * rows);
}

int32_t TShowListForm::GetSelectedIndex() const {
  const QListWidget* list = VisibleList();
  if (!list) return -1;
  const QModelIndex current = list->currentIndex();
  return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : -1;
}

void TShowListForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QListWidget* list = VisibleList();
  if (list && list->count() > 0 && GetSelectedIndex() < 0) list->setCurrentRow(0);
  if (list) list->setFocus();
  // The window the list opens from keeps the activation or gives it to the list; any other
  // window taking it closes the list.
  if (!FOpenedOver) FOpenedOver = QGuiApplication::focusWindow();
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TShowListForm::FocusWindowChanged,
          Qt::UniqueConnection);
}

void TShowListForm::FocusWindowChanged(QWindow* focused) {
  if (!isVisible() || (focused && (focused == windowHandle() || focused == FOpenedOver))) return;
  done(Rejected);
}

void TShowListForm::Confirm() {
  FResultIndex = GetSelectedIndex();
  done(FResultIndex >= 0 ? Accepted : Rejected);
}

void TShowListForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Confirm();
      return;
    case Qt::Key_Escape:
      done(Rejected);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// Key preview: Enter and Esc reach the window before the lists; a press of the left button
// on the single-choice list selects the item under it and confirms.
bool TShowListForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FItems->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QModelIndex under = FItems->indexAt(mouse->position().toPoint());
      if (under.isValid()) FItems->setCurrentIndex(under);
      FResultIndex = GetSelectedIndex();
      done(Accepted);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TShowListForm* CreateListForm(const TListPlacement& at, const StringList& items, bool checkList) {
  auto* form = new TShowListForm();
  if (checkList) form->UseCheckList();
  if (at.anchor) form->OpensFrom(at.anchor->window()->windowHandle());
  QPoint topLeft(at.dx, at.dy);
  if (at.anchor) topLeft = at.anchor->mapToGlobal(topLeft);
  int width = form->width();
  if (at.width >= 0) {
    width = at.width;
  } else if (at.width == -2 && at.anchor) {
    width = at.anchor->width();
  }
  form->SetListItems(&items);
  int height = form->height();
  if (at.anchor && (at.heightMode == -3 || at.heightMode == -4)) topLeft.ry() -= height + 2;
  if (at.width == -1) {
    const QFontMetrics metrics(form->VisibleList()->font());
    int widest = 0;
    for (size_t i = 0; i < items.Count(); ++i)
      widest = std::max(widest, metrics.horizontalAdvance(ToQString(items.Get(i))));
    width = widest + 10;  // the window has no border to add
  }
  const QRect bounds = boundsRect(at.bounds);
  if (topLeft.y() < bounds.top()) {
    height -= bounds.top() - topLeft.y();
    topLeft.setY(bounds.top());
  }
  if (topLeft.x() < bounds.left()) {
    width -= bounds.left() - topLeft.x();
    topLeft.setX(bounds.left());
  }
  const int boundsBottom = bounds.top() + bounds.height();
  const int boundsRight = bounds.left() + bounds.width();
  if (topLeft.y() + height > boundsBottom) height = boundsBottom - topLeft.y();
  if (topLeft.x() + width > boundsRight) width = boundsRight - topLeft.x();
  form->setFixedSize(std::max(0, width), std::max(0, height));
  form->move(topLeft);
  return form;
}

namespace {
// The list and its window as a screen reader names them: the name given, else the field the
// list opens from.
void nameForReaders(TShowListForm& form, const QWidget* anchor, const QString& spokenName) {
  const QString name = !spokenName.isEmpty() ? spokenName
                       : anchor              ? anchor->accessibleName()
                                             : QString();
  if (name.isEmpty()) return;
  form.setAccessibleName(name);
  form.VisibleList()->setAccessibleName(name);
}

// Runs the list's own loop; the host may call in meanwhile.
int runModal(TShowListForm& form) {
  tReentrantScope scope;
  return form.exec();
}
}  // namespace

int32_t ShowDropDownList(QWidget* anchor, int dy, int dx, int width, int heightMode,
                         const StringList& items, int32_t index, QWidget* bounds,
                         const QString& spokenName) {
  std::unique_ptr<TShowListForm> form(
      CreateListForm({anchor, dy, dx, width, heightMode, bounds}, items, false));
  nameForReaders(*form, anchor, spokenName);
  if (index >= 0 && index < form->Items()->count()) form->Items()->setCurrentRow(index);
  return runModal(*form) == QDialog::Accepted ? form->ResultIndex() : -1;
}

bool ShowCheckList(QWidget* anchor, int dy, int dx, int width, int heightMode, StringList& items,
                   QWidget* bounds, const QString& spokenName) {
  std::unique_ptr<TShowListForm> form(
      CreateListForm({anchor, dy, dx, width, heightMode, bounds}, items, true));
  nameForReaders(*form, anchor, spokenName);
  QListWidget* list = form->CheckItems();
  for (int i = 0; i < list->count(); ++i)
    if (items.Data(size_t(i)) == 1) list->item(i)->setCheckState(Qt::Checked);
  if (runModal(*form) != QDialog::Accepted) return false;
  for (int i = 0; i < list->count() && size_t(i) < items.Count(); ++i)
    items.SetData(size_t(i), list->item(i)->checkState() == Qt::Checked ? 1 : 0);
  return true;
}
