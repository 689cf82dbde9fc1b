// The message dialog: laid out by hand in dialog units of its own font, with captions from the
// message table, a default and a cancel button chosen from the set, and a one-second timer that
// can end it with a result chosen by the caller.
#include "forms/message_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "forms/form_translator.h"
#include "forms/qt_text.h"
#include "forms/screen_helpers.h"
#include "forms/screen_metrics.h"
#include "support/message_table.h"

namespace {

constexpr int kFirstEntry = 50;  // entries 50 to 66: kind titles, then button captions
constexpr int kEntryCount = 17;
constexpr int kIconSize = 32;
constexpr int kRussianCharSet = 204;

int secondLength = 1000;

// Module-wide copies of entries 50 to 66, refreshed by every new dialog.
std::array<std::string, kEntryCount>& captions() {
  static std::array<std::string, kEntryCount> copies;
  return copies;
}

const std::string& entry(int k) { return captions()[k - kFirstEntry]; }

struct ButtonRow {
  const char* name;
  int entry;
  TModalResult result;
};

// Indexed by TMessageButton, which is also the order of the buttons on the dialog.
constexpr ButtonRow kButtonRows[kMessageButtonCount] = {
    {"Yes", 54, mrYes},           {"No", 55, mrNo},       {"OK", 56, mrOk},
    {"Cancel", 57, mrCancel},     {"Abort", 61, mrAbort}, {"Retry", 62, mrRetry},
    {"Ignore", 63, mrIgnore},     {"All", 64, mrAll},     {"NoToAll", 65, mrNoToAll},
    {"YesToAll", 66, mrYesToAll}, {"Help", 58, mrNone},
};

int mulDiv(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// A kind outside the table has neither a title entry nor an icon: it is shown as mkCustom
// (the application's title, no icon) rather than read past the captions.
TMessageKind knownKind(TMessageKind kind) { return kind <= mkCustom ? kind : mkCustom; }

bool hasIcon(TMessageKind kind) { return kind != mkCustom; }

QStyle::StandardPixmap iconOf(TMessageKind kind) {
  switch (kind) {
    case mkError:
      return QStyle::SP_MessageBoxCritical;
    case mkInformation:
      return QStyle::SP_MessageBoxInformation;
    case mkConfirmation:
      return QStyle::SP_MessageBoxQuestion;
    default:
      return QStyle::SP_MessageBoxWarning;
  }
}

QString titleOf(TMessageKind kind) {
  if (kind == mkCustom) return QGuiApplication::applicationDisplayName();
  return ToQString(entry(kFirstEntry + kind));
}

// Enter presses OK, else Yes, else Retry; Escape presses Cancel, else No, else OK.
TMessageButton defaultRole(TMessageButtons set) {
  return HasButton(set, mbOK) ? mbOK : HasButton(set, mbYes) ? mbYes : mbRetry;
}
TMessageButton cancelRole(TMessageButtons set) {
  return HasButton(set, mbCancel) ? mbCancel : HasButton(set, mbNo) ? mbNo : mbOK;
}

// The whole window, its frame and title bar included, stands in the middle of the part of the
// screen that windows may take. The frame is asked of the platform window, so the window is
// made here; where the platform learns the frame only once the window is shown, it counts as
// none.
void centreFrame(QWidget* form, const ScreenArea& area) {
  form->winId();
  const QMargins frame = form->windowHandle()->frameMargins();
  const int frameWidth = form->width() + frame.left() + frame.right();
  const int frameHeight = form->height() + frame.top() + frame.bottom();
  form->move(area.left + area.width / 2 - frameWidth / 2,
             area.top + area.height / 2 - frameHeight / 2);
}

}  // namespace

TMessageForm::TMessageForm() {
  for (int k = 0; k < kEntryCount; ++k) captions()[k] = MessageText(kFirstEntry + k);
}

TMessageForm::~TMessageForm() {
  if (FCloseTimer != nullptr) {
    FCloseTimer->disconnect(this);
    FCloseTimer->stop();
  }
  // The host's window goes before ours; ours must not keep pointing at it.
  if (QWindow* own = windowHandle(); own != nullptr && FHostWindow)
    own->setTransientParent(nullptr);
}

void TMessageForm::SetSecondLengthForTests(int milliseconds) { secondLength = milliseconds; }

void TMessageForm::reject() { done(mrCancel); }

// The countdown runs from the moment the dialog is shown, not from its construction.
void TMessageForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FCloseTimer != nullptr && !FCloseTimer->isActive()) FCloseTimer->start();
}

void TMessageForm::hideEvent(QHideEvent* event) {
  if (FCloseTimer != nullptr) FCloseTimer->stop();
  QDialog::hideEvent(event);
}

// Escape belongs to the cancel button alone: with none, it does nothing, and the dialog
// closes only by a button, the close box or the timer.
void TMessageForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (FCancelButton != nullptr && FCancelButton->isEnabled()) FCancelButton->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TMessageForm::CloseTimerTick() {
  if (FSecondsLeft <= 0) return;
  --FSecondsLeft;
  ShowCountdown();
  // A result of 0 is no result: as with a button without one, the dialog stays.
  if (FSecondsLeft == 0 && FTimeoutResult != mrNone) done(FTimeoutResult);
}

void TMessageForm::ShowCountdown() {
  if (FSecondsLeft > 0 && FTimeoutResult != mrNone)
    setWindowTitle(FTitle + QStringLiteral(" (") + QString::number(FSecondsLeft) +
                   QString::fromUtf16(u" с)"));
  else
    setWindowTitle(FTitle);
}

// The host lends the module no help system; the button only keeps the dialog open.
void TMessageForm::HelpBtnClick() {}

namespace {
// The dialog's frame, font and colours, before anything is laid out in it.
void setUpDialog(TMessageForm* form, double scale) {
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(static_cast<int>(std::nearbyint(11 * scale)));  // half to even
  font.setBold(true);
  form->setFont(font);
  QPalette palette = form->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  form->setPalette(palette);
  form->setProperty(kCharSetProperty, kRussianCharSet);
}

// Where everything goes, in dialog units of the dialog's font: the icon and the text side by
// side, the buttons centred in a row beneath.
struct DialogLayout {
  int hMargin, vMargin, hSpacing, vSpacing;
  int buttonWidth, buttonHeight, buttonSpacing;
  int textWidth, textHeight;
  int blockWidth, blockHeight;  // icon and text
  int groupWidth;               // the buttons
  int clientWidth, clientHeight;
};

DialogLayout layOut(const QFontMetrics& metrics, const QString& message, bool icon,
                    TMessageButtons buttons, int screenWidth) {
  const QSize unit = AverageCharSize(metrics);
  DialogLayout l{};
  l.hMargin = mulDiv(8, unit.width(), 4);
  l.vMargin = mulDiv(8, unit.height(), 8);
  l.hSpacing = mulDiv(10, unit.width(), 4);
  l.vSpacing = mulDiv(10, unit.height(), 8);
  l.buttonWidth = mulDiv(50, unit.width(), 4);
  l.buttonHeight = mulDiv(14, unit.height(), 8);
  l.buttonSpacing = mulDiv(4, unit.width(), 4);

  const QRect textRect =
      metrics.boundingRect(QRect(0, 0, screenWidth / 2, 0),
                           Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, message);
  l.textWidth = textRect.width();
  l.textHeight = textRect.height();
  l.blockWidth = l.textWidth;
  l.blockHeight = l.textHeight;
  if (icon) {
    l.blockWidth += kIconSize + l.hSpacing;
    l.blockHeight = std::max(l.blockHeight, kIconSize);
  }
  const int buttonCount =
      std::popcount(static_cast<unsigned>(buttons & ((1u << kMessageButtonCount) - 1)));
  l.groupWidth =
      buttonCount == 0 ? 0 : buttonCount * l.buttonWidth + (buttonCount - 1) * l.buttonSpacing;
  l.clientWidth = std::max(l.blockWidth, l.groupWidth) + 2 * l.hMargin;
  l.clientHeight = l.blockHeight + l.buttonHeight + l.vSpacing + 2 * l.vMargin;
  return l;
}

void addIconAndText(TMessageForm* form, TMessageKind kind, const QString& message,
                    const DialogLayout& l) {
  if (hasIcon(kind)) {
    auto* image = new QLabel(form);
    image->setObjectName(QStringLiteral("Image"));
    image->setGeometry(l.hMargin, l.vMargin, kIconSize, kIconSize);
    image->setPixmap(form->style()->standardIcon(iconOf(kind)).pixmap(kIconSize, kIconSize));
  }
  auto* label = new QLabel(form);
  label->setObjectName(QStringLiteral("Message"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(message);
  label->setGeometry(l.blockWidth - l.textWidth + l.hMargin, l.vMargin, l.textWidth, l.textHeight);
}

// The buttons of the set in the table's order; answers the one that Escape presses.
QPushButton* addButtons(TMessageForm* form, TMessageButtons buttons, const DialogLayout& l,
                        const std::function<void()>& help) {
  const TMessageButton defaultButton = defaultRole(buttons);
  const TMessageButton cancelButton = cancelRole(buttons);
  QPushButton* cancel = nullptr;
  int x = (l.clientWidth - l.groupWidth) / 2;
  const int y = l.blockHeight + l.vMargin + l.vSpacing;
  for (int b = 0; b < kMessageButtonCount; ++b) {
    const auto bit = static_cast<TMessageButton>(b);
    if (!HasButton(buttons, bit)) continue;
    const ButtonRow& row = kButtonRows[b];
    auto* button = new QPushButton(form);
    button->setObjectName(QLatin1String(row.name));
    button->setText(ToQString(entry(row.entry)));
    if (bit == defaultButton) {
      button->setDefault(true);
      button->setFocus();
    }
    if (bit == cancelButton) cancel = button;
    button->setGeometry(x, y, l.buttonWidth, l.buttonHeight);
    if (bit == mbHelp) {
      QObject::connect(button, &QPushButton::clicked, form, help);
    } else {
      const int result = row.result;
      QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
    }
    x += l.buttonWidth + l.buttonSpacing;
  }
  return cancel;
}
}  // namespace

TMessageForm* CreateMessageForm(std::string_view text, TMessageKind askedKind,
                                TMessageButtons buttons, int32_t seconds, uint16_t timeoutResult) {
  const TMessageKind kind = knownKind(askedKind);
  const ScreenMetrics screen = ScreenMetrics::Current();
  auto* form = new TMessageForm();
  form->FScaleFactor = screen.DesignScale();
  setUpDialog(form, form->FScaleFactor);
  StandAboveHostWindow(*form, form->FHostWindow);

  const QString message = WithQtLineBreaks(ToQString(text));
  const DialogLayout layout =
      layOut(form->fontMetrics(), message, hasIcon(kind), buttons, screen.width);
  form->setFixedSize(layout.clientWidth, layout.clientHeight);
  centreFrame(form, screen.Available());
  form->FTitle = titleOf(kind);
  form->setWindowTitle(form->FTitle);
  addIconAndText(form, kind, message, layout);
  form->FCancelButton = addButtons(form, buttons, layout, [form] { form->HelpBtnClick(); });

  form->FCloseTimer = new QTimer(form);
  form->FCloseTimer->setObjectName(QStringLiteral("CloseTimer"));
  form->FCloseTimer->setInterval(secondLength);
  QObject::connect(form->FCloseTimer, &QTimer::timeout, form, [form] { form->CloseTimerTick(); });
  form->FSecondsLeft = seconds;
  form->FTimeoutResult = timeoutResult;
  form->ShowCountdown();

  AdaptFontsToDpi(form, false);
  return form;
}

int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                        int32_t seconds, uint16_t timeoutResult) {
  // Freeing the dialog cannot fail here (destructors do not throw), so the result always
  // reaches the caller.
  std::unique_ptr<TMessageForm> form(
      CreateMessageForm(text, kind, buttons, seconds, timeoutResult));
  // The dialog's own event loop lets the host send messages meanwhile: an object it
  // destroys then is freed only when the code that opened the dialog has returned.
  tReentrantScope scope;
  return form->exec();
}
