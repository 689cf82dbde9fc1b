// The drop-down list on Qt: built at its designed size, translated and scaled, placed by its
// behaviour beside its anchor and inside its bounds, then run modally. Its loop lets the host
// call in, so the behaviour holds a reentrant scope like the module's other modal windows. It
// is a popup: a press outside it closes it, and so does another window taking the
// activation, both as Esc does.
#include "forms/show_list_form.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include "forms/form_translator.h"
#include "forms/qt_text.h"
#include "forms/screen_metrics.h"
#include "forms/virtual_keys.h"

namespace {
// Sizes in design pixels, multiplied by FScale before use. At a scale of 1.5 the window is 404 x
// 311, a row 24 and the font 20 pixels, halves rounding up.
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
  list->setProperty(kItemHeightProperty, itemHeight);
  return list;
}

ScreenArea screenArea() {
  const ScreenMetrics screen = ScreenMetrics::Current();
  return {0, 0, screen.width, screen.height};
}

std::optional<ScreenArea> areaOf(QWidget* widget) {
  if (!widget) return std::nullopt;
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return ScreenArea{origin.x(), origin.y(), widget->width(), widget->height()};
}

ListPlacement placementOf(const TListPlacement& at) {
  return {areaOf(at.anchor), at.dy, at.dx, at.width, at.heightMode, areaOf(at.bounds)};
}
}  // namespace

TShowListForm::TShowListForm() {
  setObjectName(QStringLiteral("ShowListForm"));
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  FScale = ScreenMetrics::Current().DesignScale();
  auto scaled = [this](int pixels) { return std::max(1, int(std::lround(pixels * FScale))); };
  FItemHeight = scaled(kItemHeight);
  FDesignedWidth = scaled(kClientWidth);
  resize(FDesignedWidth, scaled(kClientHeight));
  FItems = makeList(this, "lbItems", FItemHeight, scaled(kFontPixels));
  FCheckItems = makeList(this, "clbItems", FItemHeight, scaled(kFontPixels));
  FCheckItems->setProperty(kCheckListProperty, true);
  FCheckItems->hide();
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(FItems);
  fill->addWidget(FCheckItems);
  FItems->viewport()->installEventFilter(this);
  FParts = {RefOf(this), RefOf(FItems), RefOf(FCheckItems)};
  TranslateForm(this, "ShowListForm");
}

void TShowListForm::OpensFrom(QWindow* window) { FOpenedOver = window; }

QListWidget* TShowListForm::VisibleList() const {
  return static_cast<QListWidget*>(WidgetOf(FBehaviour.VisibleList()));
}

int TShowListForm::TextWidth(std::string_view text) const {
  return QFontMetrics(FItems->font()).horizontalAdvance(ToQString(text));
}

void TShowListForm::Place(const ScreenArea& area) {
  setFixedSize(area.width, area.height);
  move(area.left, area.top);
}

bool TShowListForm::RunModal() { return exec() == Accepted; }

void TShowListForm::Close(bool ok) { done(ok ? Accepted : Rejected); }

void TShowListForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FBehaviour.Activated();
  if (QListWidget* list = VisibleList()) list->setFocus();
  // The window the list opens from keeps the activation or gives it to the list; any other
  // window taking it closes the list.
  if (!FOpenedOver) FOpenedOver = QGuiApplication::focusWindow();
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TShowListForm::FocusWindowChanged,
          Qt::UniqueConnection);
}

void TShowListForm::FocusWindowChanged(QWindow* focused) {
  if (!isVisible() || (focused && (focused == windowHandle() || focused == FOpenedOver))) return;
  Close(false);
}

void TShowListForm::keyPressEvent(QKeyEvent* event) {
  if (FBehaviour.KeyDown(KeyPressOf(*event))) return;
  QDialog::keyPressEvent(event);
}

// A press of the left button on the single-choice list selects the item under it and
// confirms.
bool TShowListForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FItems->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QModelIndex under = FItems->indexAt(mouse->position().toPoint());
      if (under.isValid()) FItems->setCurrentIndex(under);
      FBehaviour.ItemPressed();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TShowListForm* CreateListForm(const TListPlacement& at, const StringList& items, bool checkList) {
  auto* form = new TShowListForm();
  if (checkList) form->Behaviour().UseCheckList();
  if (at.anchor) form->OpensFrom(at.anchor->window()->windowHandle());
  form->Behaviour().Prepare(placementOf(at), items, screenArea());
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
  form.Items()->setAccessibleName(name);
  form.CheckItems()->setAccessibleName(name);
}

std::unique_ptr<TShowListForm> listForm(QWidget* anchor, const QString& spokenName) {
  auto form = std::make_unique<TShowListForm>();
  if (anchor) form->OpensFrom(anchor->window()->windowHandle());
  nameForReaders(*form, anchor, spokenName);
  return form;
}
}  // namespace

int32_t ShowDropDownList(QWidget* anchor, int dy, int dx, int width, int heightMode,
                         const StringList& items, int32_t index, QWidget* bounds,
                         const QString& spokenName) {
  std::unique_ptr<TShowListForm> form = listForm(anchor, spokenName);
  return form->Behaviour().ShowDropDown(placementOf({anchor, dy, dx, width, heightMode, bounds}),
                                        items, index, screenArea());
}

bool ShowCheckList(QWidget* anchor, int dy, int dx, int width, int heightMode, StringList& items,
                   QWidget* bounds, const QString& spokenName) {
  std::unique_ptr<TShowListForm> form = listForm(anchor, spokenName);
  return form->Behaviour().ShowChecks(placementOf({anchor, dy, dx, width, heightMode, bounds}),
                                      items, screenArea());
}
