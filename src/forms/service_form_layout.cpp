// The service order window's controls at their designed sizes (scaled on narrower screens):
// the two parties' sections, the services section, the talk line, the notes memo and the
// account panel above the pages. Component names are those the translation file addresses;
// every control gets its label's text as its accessible name, so a screen reader can walk
// the order in tab order.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "forms/screen_helpers.h"
#include "forms/service_form.h"

namespace {
constexpr const char* kFace = "MS Sans Serif";
// All sizes from here down are in designed pixels. They become screen pixels only through Scaled,
// so a sum is built from the constants first and then scaled as a whole.
constexpr int kPageWidth = 427;
// The sections are stacked without gaps: party A at 0, party B at 70, services at 140, payment at
// 257, ending at 311. BuildFields derives each top from the heights above it, so changing one
// height moves every section below.
constexpr int kPartyHeight = 70, kServicesHeight = 117, kPaymentHeight = 54;
// A field runs from 100 to 418 on the 427-wide page. The channel field gives up the drop-down's 18
// pixels and a gap of 4, so it is 296 wide and ends at 396, with the arrow from 400 to 418.
constexpr int kFieldLeft = 100, kFieldHeight = 20, kFieldWidth = 318, kDropDownWidth = 18;
constexpr int kDateColumn = 176, kDateLabelWidth = 58;
constexpr int kMemoTop = 52;
constexpr int kAccountPanelHeight = 60;
constexpr int kClientHeight = 404;  // without the account panel
const QColor kSectionGrey(128, 128, 128);
const QColor kAccountPanelColour(255, 255, 192);

// What the operator types into the field turns upper case; the field stays modified.
void typeUpperCase(QLineEdit* field) {
  // textEdited comes only from the user's own edits, not from setText, so the setText below does
  // not call this handler again and loaded texts are left in their own case.
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    const QString upper = text.toUpper();
    // Digits and capitals stop here, which spares the field a setText that would clear its undo
    // history.
    if (upper == text) return;
    // setText puts the cursor at the end. Without restoring it, a letter typed in the middle of a
    // number would send the next one to the end.
    const int cursor = field->cursorPosition();
    field->setText(upper);
    field->setCursorPosition(cursor);
    // setText also clears the modified mark. PhonesExit ignores an unmodified field and
    // LoadUnlessTyping overwrites it, so typed text would be lost without this.
    field->setModified(true);
  });
}

// Returns the widget it was given, so that creating, naming and storing fit in one expression. The
// names are more than labels: findChild looks some of them up below, and a changed name makes that
// lookup return null.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The caption as a screen reader says it: no accelerator mark, no padding.
QString spokenCaption(const QString& caption) {
  // Matches an ampersand that is not followed by another one. "&1.Телефон" becomes "1.Телефон",
  // while the doubled mark in "A && B" loses only its second half and is spoken as "A & B".
  static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
  QString text = caption;
  text.remove(mnemonic);
  return text.trimmed();
}
}  // namespace

// Builds from the outside in: each section panel gets its geometry before its builder runs,
// because the builders read the section's width. The tab chain and the parts table come last,
// since they need every widget to exist.
void TfmServiceExMTF::BuildFields() {
  const auto px = [this](int designed) { return Scaled(designed); };
  QWidget* page = MainFieldsPage();
  const int width = px(kPageWidth);

  auto* partyA = named(new QWidget(page), "pnlCalling");
  partyA->setGeometry(0, 0, width, px(kPartyHeight));
  // The order is fixed by BuildPartySection, which takes the names by index: heading, phone label,
  // phone field, channel label, channel field, arrow.
  const char* namesA[6] = {"lblCallingHeading", "lblLocPhones", "edLocPhones", "lblChA", "edChA",
                           "lChADropDown"};
  BuildPartySection(partyA,
                    "--Вызывающая сторона--------------------------------------------------"
                    "-------------",
                    "&1.Телефон", edLocPhones, edChA, lChADropDown, namesA);
  // BuildPartySection hands back the two fields and the arrow but not the channel's label, so the
  // label is fetched by the name given at index 3 above.
  lblChA = partyA->findChild<QLabel*>(QStringLiteral("lblChA"));

  auto* partyB = named(new QWidget(page), "pnlCalled");
  partyB->setGeometry(0, px(kPartyHeight), width, px(kPartyHeight));
  const char* namesB[6] = {"lblCalledHeading", "lblDestPhones", "edDestPhones",
                           "lblChB",           "edChB",         "lChBDropDown"};
  BuildPartySection(partyB,
                    "--Вызываемая сторона--------------------------------------------------"
                    "-------------",
                    "&2.Телефон", edDestPhones, edChB, lChBDropDown, namesB);
  lblChB = partyB->findChild<QLabel*>(QStringLiteral("lblChB"));

  auto* services = named(new QWidget(page), "pnlServices");
  services->setGeometry(0, px(2 * kPartyHeight), width, px(kServicesHeight));
  BuildServicesSection(services);

  auto* payment = named(new QWidget(page), "pnlPayment");
  // The top is 2 * 70 + 117 = 257, scaled as one sum.
  payment->setGeometry(0, px(2 * kPartyHeight + kServicesHeight), width, px(kPaymentHeight));
  BuildPaymentSection(payment);

  BuildAddFields();

  // The account panel: the blank's rendered text, read-only. Tab reaches it last (after the
  // order's fields, so that the window still opens in them) and a click does not take the
  // focus from the field being typed into; with the focus it scrolls by the arrow and page
  // keys.
  FAccountPanel = named(new QTextBrowser(MainPanel()), "wbAccountInfo");
  FAccountPanel->setFixedHeight(px(kAccountPanelHeight));
  FAccountPanel->setFocusPolicy(Qt::TabFocus);
  FAccountPanel->setTabChangesFocus(true);
  // A QTextBrowser follows a clicked link by loading its target in place of the current text; this
  // keeps the account text where it is.
  FAccountPanel->setOpenLinks(false);
  FAccountPanel->setFrameStyle(QFrame::NoFrame);
  FAccountPanel->setContextMenuPolicy(Qt::NoContextMenu);
  // The text can be neither selected nor edited. The arrow and page keys still scroll it, because
  // ControlKeepsKey leaves them to the panel.
  FAccountPanel->setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette panelPalette = FAccountPanel->palette();
  panelPalette.setColor(QPalette::Base, kAccountPanelColour);
  FAccountPanel->setPalette(panelPalette);
  InsertAbovePages(FAccountPanel);
  // The panel adds its own height to the window, 404 + 60 = 464 designed pixels, instead of taking
  // it from the pages.
  SetClientHeight(kClientHeight + kAccountPanelHeight);

  const char* tabs[] = {" Осн.поля ", " Доп.поля ", " История "};
  // Bounded both ways: a strip with fewer tabs is not overrun, and a tab past the third keeps its
  // caption.
  for (int i = 0; i < TabStrip()->count() && i < 3; ++i)
    TabStrip()->setTabText(i, ToQString(tabs[i]));

  // Each call places the second widget right after the first, so the pairs must stay in walking
  // order. A new field needs both of its neighbours relinked, or Tab reaches it out of turn.
  setTabOrder(edLocPhones, edChA);
  setTabOrder(edChA, edDestPhones);
  setTabOrder(edDestPhones, edChB);
  setTabOrder(edChB, meOrderDate);
  setTabOrder(meOrderDate, meOrderTime);
  setTabOrder(meOrderTime, meZakDur);
  // FocusField looks for the next usable stop after meZakDur when that field cannot be used, so
  // what follows it here decides where the focus lands.
  setTabOrder(meZakDur, lbxSLNotes);
  setTabOrder(lbxSLNotes, mmNotes);
  setTabOrder(mmNotes, HistoryView());
  setTabOrder(HistoryView(), FAccountPanel);

  // The behaviour class reaches the controls through this table alone. The braces fill it by
  // position, so a control added or moved in the struct must be added or moved at the same place
  // here.
  FServiceParts = {RefOf(edLocPhones),  RefOf(lblChA),       RefOf(edChA),       RefOf(lChADropDown),
                   RefOf(edDestPhones), RefOf(lblChB),       RefOf(edChB),       RefOf(lChBDropDown),
                   RefOf(meOrderDate),  RefOf(meOrderTime),  RefOf(lblZakDur),   RefOf(meZakDur),
                   RefOf(lbxSLNotes),   RefOf(lblTalkInfo),  RefOf(lblTalkDate), RefOf(lblMaxDuration),
                   RefOf(mmNotes),      RefOf(FAccountPanel)};
}

namespace {
// A borderless white field in 16-pixel bold, with a 1-pixel grey line just below it.
QLineEdit* orderField(QWidget* parent, const char* name, const QRect& place, int fontPixels,
                      bool underline) {
  auto* field = named(new QLineEdit(parent), name);
  field->setFrame(false);
  field->setFont(PixelFont(kFace, fontPixels, true));
  QPalette palette = field->palette();
  // LockPartyFields compares the base colour with white, so a new field already counts as unlocked
  // and its palette is not set again on the first refresh.
  palette.setColor(QPalette::Base, Qt::white);
  field->setPalette(palette);
  field->setAutoFillBackground(true);
  field->setGeometry(place);
  if (underline) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name) + QStringLiteral("Underline"));
    line->setFrameStyle(QFrame::NoFrame);
    // The frame style draws nothing; the line is the widget's own background, filled with the grey
    // set below.
    line->setAutoFillBackground(true);
    QPalette grey = line->palette();
    grey.setColor(QPalette::Window, kSectionGrey);
    line->setPalette(grey);
    // QRect::bottom is top + height - 1. A field at 18 with height 20 has its bottom at 37, so the
    // line lies at 39 and row 38 stays empty between them.
    line->setGeometry(place.left(), place.bottom() + 2, place.width(), 1);
  }
  return field;
}

// An ampersand in the text works as an accelerator only once the caller gives the label a buddy.
QLabel* caption(QWidget* parent, const char* name, const char* text, const QRect& place) {
  auto* label = named(new QLabel(ToQString(text), parent), name);
  label->setGeometry(place);
  return label;
}

QLabel* heading(QWidget* parent, const char* name, const char* text, int width, int pixels) {
  auto* label = named(new QLabel(ToQString(text), parent), name);
  label->setFont(PixelFont(kFace, pixels, true));
  // Grey while enabled; disabled it takes the window's disabled text, which stays readable
  // on the panel where this grey would not.
  QPalette palette = label->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::WindowText, kSectionGrey);
  label->setPalette(palette);
  label->setGeometry(0, 0, width, pixels + 2);
  return label;
}
}  // namespace

// Both parties share this layout. The widgets come back through the reference parameters, so the
// members they name are unset until it returns.
void TfmServiceExMTF::BuildPartySection(QWidget* section, const char* headingText,
                                        const char* phoneCaption, QLineEdit*& phones,
                                        QLineEdit*& channel, QLabel*& dropDown,
                                        const char* const names[6]) {
  const auto px = [this](int designed) { return Scaled(designed); };
  // The width is read from the section, which must therefore have its geometry already.
  heading(section, names[0], headingText, section->width(), px(13));
  QLabel* phoneLabel =
      caption(section, names[1], phoneCaption, QRect(px(6), px(20), px(90), px(kFieldHeight)));
  phones =
      orderField(section, names[2],
                 QRect(px(kFieldLeft), px(18), px(kFieldWidth), px(kFieldHeight)), px(16), true);
  // The buddy serves twice: the accelerator in the caption jumps to the field, and
  // NameControlsForReaders takes the field's spoken name from this label.
  phoneLabel->setBuddy(phones);
  QLabel* channelLabel =
      caption(section, names[3], "    Канал", QRect(px(6), px(46), px(90), px(kFieldHeight)));
  channel = orderField(
      section, names[4],
      QRect(px(kFieldLeft), px(44), px(kFieldWidth - kDropDownWidth - 4), px(kFieldHeight)), px(16),
      true);
  channelLabel->setBuddy(channel);
  for (QLineEdit* field : {phones, channel}) typeUpperCase(field);
  // The drop-down sign: a down arrow the window draws from a common font.
  dropDown = named(new QLabel(QString(QChar(0x25BC)), section), names[5]);
  dropDown->setAlignment(Qt::AlignCenter);
  // The left edge is 100 + 318 - 18 = 400, so the arrow ends at 418, flush with the phone field
  // above it.
  dropDown->setGeometry(px(kFieldLeft + kFieldWidth - kDropDownWidth), px(44), px(kDropDownWidth),
                        px(kFieldHeight));
  // LockPartyFields changes this to the plain arrow during a talk and back again afterwards.
  dropDown->setCursor(Qt::PointingHandCursor);
}

void TfmServiceExMTF::BuildServicesSection(QWidget* section) {
  const auto px = [this](int designed) { return Scaled(designed); };
  heading(section, "lblServicesHeading",
          "--Услуги--------------------------------------------------------------------"
          "-----------------",
          section->width(), px(13));
  // The fields start at 62 and are 176 - 62 - 4 = 110 wide, ending at 172, ten pixels short of the
  // notes box at 182.
  const int fieldLeft = kDateLabelWidth + 4, fieldWidth = kDateColumn - fieldLeft - 4;
  const auto labelAt = [&](int top) {
    return QRect(px(6), px(top + 2), px(kDateLabelWidth), px(kFieldHeight));
  };
  const auto fieldAt = [&](int top) {
    return QRect(px(fieldLeft), px(top), px(fieldWidth), px(kFieldHeight));
  };

  QLabel* dateLabel = caption(section, "lblOrderDate", "&7.Дата", labelAt(18));
  meOrderDate = orderField(section, "meOrderDate", fieldAt(18), px(16), true);
  // Every digit is optional and an empty place is a space, so the date can be left half filled.
  // readDate then rejects it and TypedOrderTime uses today's date.
  meOrderDate->setInputMask(QStringLiteral("00.00.0000; "));
  meOrderDate->setMaxLength(10);
  dateLabel->setBuddy(meOrderDate);

  QLabel* timeLabel = caption(section, "lblOrderTime", "&8.Время", labelAt(44));
  meOrderTime = orderField(section, "meOrderTime", fieldAt(44), px(16), true);
  // Only the first hour digit is optional, so "9:30" is complete; readTime splits it at the colon
  // into 9 and 30.
  meOrderTime->setInputMask(QStringLiteral("09:99; "));
  timeLabel->setBuddy(meOrderTime);

  lblZakDur = caption(section, "lblZakDur", "&9.Длит.", labelAt(70));
  meZakDur = orderField(section, "meZakDur", fieldAt(70), px(16), false);
  // Four places for the minutes: the field is filled with "%4dм.%2dс.".
  meZakDur->setInputMask(ToQString("0000м.00с.; "));
  lblZakDur->setBuddy(meZakDur);
  // The duration starts hidden but remains a full part of the window: LoadFields still fills it,
  // CommitInput still reads it, and FocusField tests whether it is hidden before choosing it.
  lblZakDur->hide();
  meZakDur->hide();

  gbNotes = named(new QGroupBox(ToQString("&Отметки"), section), "gbSLNotes");
  // The box starts at 182 and is 427 - 186 = 241 wide, which leaves 4 pixels free at the right
  // edge.
  gbNotes->setGeometry(px(kDateColumn + 6), px(16), section->width() - px(kDateColumn + 10),
                       px(kServicesHeight - 18));
  lbxSLNotes = named(new QListWidget(gbNotes), "lbxSLNotes");
  lbxSLNotes->setFrameStyle(QFrame::NoFrame);
  lbxSLNotes->setFont(PixelFont(kFace, px(16), true));
  QPalette white = lbxSLNotes->palette();
  white.setColor(QPalette::Base, Qt::white);
  lbxSLNotes->setPalette(white);
  // Lets Qt measure one row and use its size for the rest, which holds as long as every note is a
  // single line in the same font.
  lbxSLNotes->setUniformItemSizes(true);
  auto* notesFill = new QVBoxLayout(gbNotes);
  notesFill->setContentsMargins(px(4), px(2), px(4), px(4));
  notesFill->addWidget(lbxSLNotes);
}

void TfmServiceExMTF::BuildPaymentSection(QWidget* section) {
  const auto px = [this](int designed) { return Scaled(designed); };
  heading(section, "lblPaymentHeading",
          "------------------------------------------------------------------------------"
          "---------",
          section->width(), px(13));
  const int half = section->width() / 2;
  // The labels start empty. Their texts and spoken names come later from ShowTalkLine,
  // ShowMaxDuration and ClearMaxDuration.
  const auto centred = [&](const char* name, const QRect& place) {
    auto* label = named(new QLabel(section), name);
    label->setFont(PixelFont(kFace, px(13), true));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(place);
    return label;
  };
  lblTalkInfo = centred("lblTalkInfo", QRect(0, px(16), half, px(18)));
  lblTalkDate = centred("lblTalkDate", QRect(0, px(34), half, px(18)));
  // Spans the height of both talk lines beside it, 16 to 52. Subtracting half from the width gives
  // this side the odd pixel: 427 splits into 213 and 214.
  lblMaxDuration = centred("lblMaxDuration", QRect(half, px(16), section->width() - half, px(36)));
  // The red of a used-up limit is set as the palette's window colour, which a label paints only
  // when it fills its own background.
  lblMaxDuration->setAutoFillBackground(true);
}

void TfmServiceExMTF::BuildAddFields() {
  const auto px = [this](int designed) { return Scaled(designed); };
  QWidget* page = AddFieldsPage();
  // Mind the names: the object called "gbNotes" is the member gbMemo, while the member gbNotes is
  // the object "gbSLNotes". A lookup by object name must use the former.
  gbMemo = named(new QGroupBox(ToQString("&Заметки"), page), "gbNotes");
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(px(4), px(kMemoTop), px(4), px(4));
  column->addWidget(gbMemo);
  mmNotes = named(new QPlainTextEdit(gbMemo), "mmNotes");
  mmNotes->setFont(PixelFont(kFace, px(16), false));
  // Tab leaves the memo instead of typing a tab character, so the keyboard can go on to the
  // history and the account panel.
  mmNotes->setTabChangesFocus(true);
  auto* memoFill = new QVBoxLayout(gbMemo);
  memoFill->setContentsMargins(px(4), px(2), px(4), px(4));
  memoFill->addWidget(mmNotes);
}

// After translation, so that each name is what the operator reads beside the control.
void TfmServiceExMTF::NameControlsForReaders() {
  // text() returns a copy, so the dashes go from the spoken words only and the heading on screen
  // keeps them. BuildFields must have run, since the heading is found by its object name.
  const QString calling =
      spokenCaption(MainFieldsPage()
                        ->findChild<QLabel*>(QStringLiteral("lblCallingHeading"))
                        ->text()
                        .remove(QLatin1Char('-')));
  const QString called = spokenCaption(MainFieldsPage()
                                           ->findChild<QLabel*>(QStringLiteral("lblCalledHeading"))
                                           ->text()
                                           .remove(QLatin1Char('-')));
  // Covers every label of the window that has a buddy, hidden ones included, so a new field needs
  // only a caption with setBuddy to be named. Labels without a buddy are passed over.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (QWidget* buddy = label->buddy()) buddy->setAccessibleName(spokenCaption(label->text()));
  }
  // The two parties' fields read alike; their section tells them apart.
  for (QWidget* field : {static_cast<QWidget*>(edLocPhones), static_cast<QWidget*>(edChA)})
    field->setAccessibleDescription(calling);
  for (QWidget* field : {static_cast<QWidget*>(edDestPhones), static_cast<QWidget*>(edChB)})
    field->setAccessibleDescription(called);
  // The list and the memo have no label of their own, so the loop above misses them; the title of
  // the box around each one serves instead.
  lbxSLNotes->setAccessibleName(spokenCaption(gbNotes->title()));
  mmNotes->setAccessibleName(spokenCaption(gbMemo->title()));
  // The arrows open the channel lists (as Alt+Down in the field does).
  lChADropDown->setAccessibleName(ToQString("Список каналов"));
  // Both arrows carry the same name, so the party's heading in the description is what tells them
  // apart.
  lChADropDown->setAccessibleDescription(calling);
  lChBDropDown->setAccessibleName(ToQString("Список каналов"));
  lChBDropDown->setAccessibleDescription(called);
  lbxSLNotes->setAccessibleDescription(
      ToQString("Заказанные услуги: пробел открывает список услуг"));
  FAccountPanel->setAccessibleName(ToQString("Лицевой счет"));
  // The talk labels' names follow their texts (ShowTalkLine, ShowMaxDuration).
}
