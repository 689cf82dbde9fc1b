// The message dialog on Qt: measured in its own font and laid out by the dialog's rules, with
// the captions, roles and countdown of its behaviour and a one-second timer that ticks it.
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
#include "forms/virtual_keys.h"

namespace {

constexpr int kRussianCharSet = 204;

int secondLength = 1000;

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
  if (KnownKind(kind) == mkCustom) return QGuiApplication::applicationDisplayName();
  return ToQString(KindTitle(kind));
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

TMessageForm::TMessageForm() { CopyMessageCaptions(); }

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

void TMessageForm::keyPressEvent(QKeyEvent* event) {
  if (FBehaviour && FBehaviour->KeyDown(KeyPressOf(*event))) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TMessageForm::SetTitle(std::string_view title) { setWindowTitle(ToQString(title)); }

namespace {
// The dialog's frame, font and colours, before anything is laid out in it.
void setUpDialog(TMessageForm* form, double scale) {
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(MessageFontPoints(scale));
  font.setBold(true);
  form->setFont(font);
  QPalette palette = form->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  form->setPalette(palette);
  form->setProperty(kCharSetProperty, kRussianCharSet);
}

MessageDialogLayout layOut(const QFontMetrics& metrics, const QString& message, bool icon,
                           TMessageButtons buttons, int screenWidth) {
  const QSize unit = AverageCharSize(metrics);
  const QRect text =
      metrics.boundingRect(QRect(0, 0, MessageTextWidth(screenWidth), 0),
                           Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, message);
  return LayOutMessageDialog(unit.width(), unit.height(), text.width(), text.height(), icon,
                             buttons);
}

void addIconAndText(TMessageForm* form, TMessageKind kind, const QString& message,
                    const MessageDialogLayout& l) {
  if (HasIcon(kind)) {
    auto* image = new QLabel(form);
    image->setObjectName(QStringLiteral("Image"));
    image->setGeometry(l.hMargin, l.vMargin, kMessageIconSize, kMessageIconSize);
    image->setPixmap(
        form->style()->standardIcon(iconOf(kind)).pixmap(kMessageIconSize, kMessageIconSize));
  }
  auto* label = new QLabel(form);
  label->setObjectName(QStringLiteral("Message"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(message);
  label->setGeometry(l.textLeft, l.vMargin, l.textWidth, l.textHeight);
}

// The buttons of the set in the table's order; answers the one that Escape presses.
QPushButton* addButtons(TMessageForm* form, TMessageButtons buttons, const MessageDialogLayout& l,
                        const std::function<void(TMessageButton)>& pressed) {
  const std::optional<TMessageButton> defaultButton = DefaultButtonOf(buttons);
  const std::optional<TMessageButton> cancelButton = CancelButtonOf(buttons);
  QPushButton* cancel = nullptr;
  int x = l.buttonsLeft;
  for (const TMessageButton bit : ButtonsOf(buttons)) {
    const MessageButtonRow& row = MessageButtonRowOf(bit);
    auto* button = new QPushButton(form);
    button->setObjectName(QLatin1String(row.name));
    button->setText(ToQString(MessageCaption(row.entry)));
    if (bit == defaultButton) {
      button->setDefault(true);
      button->setFocus();
    }
    if (bit == cancelButton) cancel = button;
    button->setGeometry(x, l.buttonsTop, l.buttonWidth, l.buttonHeight);
    QObject::connect(button, &QPushButton::clicked, form, [pressed, bit] { pressed(bit); });
    x += l.buttonWidth + l.buttonSpacing;
  }
  return cancel;
}
}  // namespace

TMessageForm* CreateMessageForm(std::string_view text, TMessageKind askedKind,
                                TMessageButtons buttons, int32_t seconds, uint16_t timeoutResult) {
  const TMessageKind kind = KnownKind(askedKind);
  const ScreenMetrics screen = ScreenMetrics::Current();
  auto* form = new TMessageForm();
  form->FScaleFactor = screen.DesignScale();
  setUpDialog(form, form->FScaleFactor);
  StandAboveHostWindow(*form, form->FHostWindow);

  const QString message = WithQtLineBreaks(ToQString(text));
  const MessageDialogLayout layout =
      layOut(form->fontMetrics(), message, HasIcon(kind), buttons, screen.width);
  form->setFixedSize(layout.clientWidth, layout.clientHeight);
  centreFrame(form, screen.Available());
  form->FBehaviour.reset(new MessageDialogBehaviour(*form, buttons, seconds, timeoutResult,
                                                    FromQString(titleOf(kind))));
  addIconAndText(form, kind, message, layout);
  MessageDialogBehaviour& behaviour = *form->FBehaviour;
  form->FCancelButton = addButtons(form, buttons, layout,
                                   [&behaviour](TMessageButton b) { behaviour.ButtonPressed(b); });

  form->FCloseTimer = new QTimer(form);
  form->FCloseTimer->setObjectName(QStringLiteral("CloseTimer"));
  form->FCloseTimer->setInterval(secondLength);
  QObject::connect(form->FCloseTimer, &QTimer::timeout, form, [&behaviour] { behaviour.Tick(); });
  form->setWindowTitle(ToQString(behaviour.Title()));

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
