// The blank window's components at their designed sizes (96 dpi, 1024-pixel screen), scaled
// on narrower screens: frame with its drop shadow, header, pages, tab strip, history view and
// the blank menu. Component names are those the translation file addresses.
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

#include "forms/blank_menu.h"
#include "forms/custom_form.h"
#include "forms/qt_text.h"
#include "forms/screen_helpers.h"
#include "forms/source_sign.h"

namespace {
constexpr int kClientWidth = 439, kClientHeight = 522;
constexpr int kRightShadow = 8, kBottomShadow = 10;
constexpr int kHeaderHeight = 51, kSignWidth = 28, kDateColumn = 118, kFreeSpace = 167;
constexpr int kTabStripHeight = 22;
const QColor kPanelColour(255, 255, 224), kStripColour(255, 255, 208),
    kOtherTabColour(238, 238, 238), kHistoryColour(255, 255, 240);
// The text of disabled controls (the read-only view of a stored or closed blank): dark
// enough to read at 6:1 on the panel's yellow and on a white field, where the style's pale
// grey would not reach 4.5:1.
const QColor kDisabledText(96, 96, 96);

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = widget->palette();
  p.setColor(role, colour);
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

int TfmCustomMTF::Scaled(int pixels) const { return int(std::lround(pixels * FScale)); }

void TfmCustomMTF::BuildLayout() {
  setFixedSize(Scaled(kClientWidth), Scaled(kClientHeight));
  setFont(PixelFont("MS Sans Serif", Scaled(11)));
  QPalette readable = palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    readable.setColor(QPalette::Disabled, role, kDisabledText);
  setPalette(readable);

  FRightShadow = named(new QFrame(this), "pnlRShadow");
  FBottomShadow = named(new QFrame(this), "pnlBShadow");
  for (QFrame* shadow : {FRightShadow, FBottomShadow}) paint(shadow, QPalette::Window, Qt::black);

  FMainPanel = named(new QFrame(this), "MainPanel");
  FMainPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FMainPanel->setLineWidth(2);
  paint(FMainPanel, QPalette::Window, kPanelColour);
  FMainPanel->setFont(PixelFont("MS Sans Serif", Scaled(13)));

  auto* column = named(new QVBoxLayout(FMainPanel), "MainColumn");
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(0);

  FHeader = named(new QFrame(FMainPanel), "pnlHeader");
  FHeader->setFixedHeight(Scaled(kHeaderHeight));
  auto* row = new QHBoxLayout(FHeader);
  row->setContentsMargins(Scaled(2), 0, 0, 0);
  row->setSpacing(Scaled(4));
  FSourceSign = named(new TSourceSign(FHeader), "lblSource");
  FSourceSign->setFixedWidth(Scaled(kSignWidth));
  FSourceSign->setFont(PixelFont("Wingdings", Scaled(35)));
  row->addWidget(FSourceSign);
  auto* dateColumn = new QVBoxLayout();
  dateColumn->setSpacing(0);
  FDate = named(new QLabel(FHeader), "lblDate");
  FDate->setFont(PixelFont("MS Sans Serif", Scaled(13)));
  FPaymType = named(new QLabel(FHeader), "lblPaymType");
  FPaymType->setFont(PixelFont("MS Sans Serif", Scaled(13), true));
  for (QLabel* label : {FDate, FPaymType}) {
    label->setFixedWidth(Scaled(kDateColumn));
    dateColumn->addWidget(label);
  }
  row->addLayout(dateColumn);
  auto* numberSign = named(new QLabel(ToQString("№"), FHeader), "lblNo");
  FOrderNo = named(new QLabel(FHeader), "lblNOrder");
  for (QLabel* label : {numberSign, FOrderNo}) {
    label->setFont(PixelFont("MS Sans Serif", Scaled(16), true));
    row->addWidget(label);
  }
  row->addStretch();
  auto* freeSpace = named(new QFrame(FHeader), "pnlHdrFreeSpace");
  freeSpace->setFixedWidth(Scaled(kFreeSpace));
  row->addWidget(freeSpace);
  column->addWidget(FHeader);

  FPages = named(new QStackedWidget(FMainPanel), "pcPages");
  FMainFields = named(new QWidget(FPages), "tsMainFields");
  FAddFields = named(new QWidget(FPages), "tsAddFields");
  FHistoryPage = named(new QWidget(FPages), "tsHistory");
  for (QWidget* page : {FMainFields, FAddFields, FHistoryPage}) FPages->addWidget(page);
  // Formatted lines in a plain-text view: it lays out only the lines in sight, so a long
  // history shows as fast as a short one.
  FHistoryView = named(new QPlainTextEdit(FHistoryPage), "edHistory");
  FHistoryView->setTabChangesFocus(true);
  FHistoryView->setReadOnly(true);
  FHistoryView->setUndoRedoEnabled(false);  // filled by the window alone; nothing to undo
  FHistoryView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FHistoryView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FHistoryView->setLineWrapMode(QPlainTextEdit::NoWrap);
  FHistoryView->setAccessibleName(ToQString("История"));
  paint(FHistoryView->viewport(), QPalette::Base, kHistoryColour);
  paint(FHistoryView, QPalette::Base, kHistoryColour);
  auto* historyFill = new QVBoxLayout(FHistoryPage);
  historyFill->setContentsMargins(0, 0, 0, 0);
  historyFill->addWidget(FHistoryView);
  column->addWidget(FPages, 1);

  FTabStrip = named(new QTabBar(FMainPanel), "tbsPages");
  FTabStrip->setShape(QTabBar::RoundedSouth);
  FTabStrip->setDrawBase(false);
  FTabStrip->setExpanding(false);
  FTabStrip->setFocusPolicy(Qt::NoFocus);
  for (const char* tab : {" Осн.поля", " Доп.поля", " История "}) FTabStrip->addTab(ToQString(tab));
  FTabStrip->setFixedHeight(Scaled(kTabStripHeight));
  FTabStrip->setStyleSheet(
      QStringLiteral("QTabBar { background: rgb(%1,%2,%3); }"
                     "QTabBar::tab { background: rgb(%4,%5,%6); padding: 0 6px; }"
                     "QTabBar::tab:selected { background: rgb(%7,%8,%9); }")
          .arg(kStripColour.red())
          .arg(kStripColour.green())
          .arg(kStripColour.blue())
          .arg(kOtherTabColour.red())
          .arg(kOtherTabColour.green())
          .arg(kOtherTabColour.blue())
          .arg(kPanelColour.red())
          .arg(kPanelColour.green())
          .arg(kPanelColour.blue()));
  auto* strip = new QWidget(FMainPanel);
  paint(strip, QPalette::Window, kStripColour);
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(0, 0, 0, 0);
  stripRow->addWidget(FTabStrip);
  stripRow->addStretch();
  column->addWidget(strip);
  connect(FTabStrip, &QTabBar::currentChanged, FPages, &QStackedWidget::setCurrentIndex);

  BuildBlankMenu();
  PlaceFrame();

  FParts.window = RefOf(this);
  FParts.mainPanel = RefOf(FMainPanel);
  FParts.header = RefOf(FHeader);
  FParts.date = RefOf(FDate);
  FParts.paymentType = RefOf(FPaymType);
  FParts.orderNo = RefOf(FOrderNo);
  FParts.tabStrip = RefOf(FTabStrip);
  FParts.pages = RefOf(FPages);
  FParts.mainFields = RefOf(FMainFields);
  FParts.addFields = RefOf(FAddFields);
  FParts.historyPage = RefOf(FHistoryPage);
  FParts.historyView = RefOf(FHistoryView);
}

void TfmCustomMTF::BuildBlankMenu() {
  FBlankMenu = named(new QMenu(this), "BlankMenu");
  for (const BlankMenuItem& item : BlankMenuItems()) {
    if (item.separatorBefore) FBlankMenu->addSeparator();
    QAction* action = FBlankMenu->addAction(ToQString(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    // Shown beside the caption; the window's behaviour runs the shortcut (key preview).
    action->setShortcut(QKeySequence::fromString(QString::fromLatin1(item.shortcut)));
    action->setShortcutContext(Qt::WidgetShortcut);
    const tBlankCommand command = item.command;
    connect(action, &QAction::triggered, this, [this, command] {
      if (!Destroying()) FBehaviour->RunCommand(command);
    });
    FActions[command] = action;
  }
}

void TfmCustomMTF::SetClientHeight(int designedHeight) {
  setFixedSize(width(), Scaled(designedHeight));
  PlaceFrame();
}

void TfmCustomMTF::InsertAbovePages(QWidget* strip) {
  auto* column = FMainPanel->findChild<QVBoxLayout*>(QStringLiteral("MainColumn"));
  column->insertWidget(column->indexOf(FPages), strip);
}

QAction* TfmCustomMTF::MenuAction(tBlankCommand command) const {
  auto it = FActions.find(command);
  return it == FActions.end() ? nullptr : it->second;
}

void TfmCustomMTF::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceFrame();
}

// The panel and its shadow strips follow the window's size (a hidden window gets no resize
// event until it is shown, so the constructor places them too).
void TfmCustomMTF::PlaceFrame() {
  const int w = width(), h = height();
  const int s = Scaled(kRightShadow), b = Scaled(kBottomShadow);
  FRightShadow->setGeometry(w - s, 0, s, h);
  FBottomShadow->setGeometry(0, h - b, w, b);
  FMainPanel->setGeometry(0, 0, w - s, h - b);
  ApplyWindowRegion();
}

// The window has no frame of its own: the shadow strips, offset by their widths, show
// around the panel as a drop shadow, and the panel's corners opposite them are cut away.
void TfmCustomMTF::ApplyWindowRegion() {
  const int w = width(), h = height();
  const int s = Scaled(kRightShadow), b = Scaled(kBottomShadow);
  QRegion region(QRect(QPoint(s, b), QPoint(w - 1, h - 1)));
  region += QRect(QPoint(0, 0), QPoint(w - s, h - b));
  setMask(region);
}
