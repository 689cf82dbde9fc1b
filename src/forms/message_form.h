// TMessageForm: the module's own modal message dialog, built at run time from the message
// table's captions, scaled for narrow screens, and able to close itself after some seconds.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string_view>

#include "forms/message_dialog_types.h"

class QPushButton;
class QTimer;
class QWindow;

class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  // Copies the dialog's captions (message table entries 50 to 66) afresh, so that a table
  // changed by translation shows from this dialog on. CreateMessageForm does the rest.
  TMessageForm();
  ~TMessageForm() override;

  // The length of one of the dialog's seconds, 1000 ms unless tests shorten it; the number of
  // ticks before a timeout is never changed.
  static void SetSecondLengthForTests(int milliseconds);

  int32_t SecondsLeft() const { return FSecondsLeft; }
  uint16_t TimeoutResult() const { return FTimeoutResult; }
  // Screen width : 1024 on a narrower screen, else 1.
  double ScaleFactor() const { return FScaleFactor; }
  // The button that answers Escape, or nullptr.
  QPushButton* CancelButton() const { return FCancelButton; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend TMessageForm* CreateMessageForm(std::string_view text, TMessageKind kind,
                                         TMessageButtons buttons, int32_t seconds,
                                         uint16_t timeoutResult);

  void CloseTimerTick();
  void HelpBtnClick();
  // The title, with the seconds left while the dialog counts down to its timeout result.
  void ShowCountdown();

  QString FTitle;
  QTimer* FCloseTimer = nullptr;
  int32_t FSecondsLeft = 0;
  uint16_t FTimeoutResult = mrNone;
  double FScaleFactor = 1.0;
  QPushButton* FCancelButton = nullptr;
  std::unique_ptr<QWindow> FHostWindow;
};

// A new dialog, not yet shown, owned by the caller. text is Windows-1251 (tabs expanded,
// lines wrapped at half the screen's width); seconds <= 0 means no timeout; timeoutResult is
// what the dialog ends with when the seconds run out. The window with its frame stands in the
// middle of the screen's available area. A kind beyond mkCustom is shown as mkCustom.
TMessageForm* CreateMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                                int32_t seconds, uint16_t timeoutResult);

// Shows the dialog modally and frees it. Answers the pressed button's result, timeoutResult
// when the time ran out, or mrCancel when the window was closed without a button.
int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                        int32_t seconds, uint16_t timeoutResult);
