// TMessageForm: the module's own modal message dialog on Qt, built at run time from the
// message table's captions, scaled for narrow screens, and able to close itself after some
// seconds. Its rules and its countdown are the dialog's behaviour's (message_dialog.h).
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string_view>

#include "forms/message_dialog.h"
#include "forms/message_dialog_types.h"

class QPushButton;
class QTimer;
class QWindow;

class TMessageForm : public QDialog, protected MessageDialogView {
  Q_OBJECT

 public:
  // Copies the dialog's captions (message table entries 50 to 66) afresh, so that a table
  // changed by translation shows from this dialog on. CreateMessageForm does the rest.
  TMessageForm();
  ~TMessageForm() override;

  // The length of one of the dialog's seconds, 1000 ms unless tests shorten it; the number of
  // ticks before a timeout is never changed.
  static void SetSecondLengthForTests(int milliseconds);

  int32_t SecondsLeft() const { return FBehaviour ? FBehaviour->SecondsLeft() : 0; }
  uint16_t TimeoutResult() const { return FBehaviour ? FBehaviour->TimeoutResult() : uint16_t(mrNone); }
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

  // MessageDialogView.
  void SetTitle(std::string_view title) override;
  void Close(int32_t result) override { done(result); }

  std::unique_ptr<MessageDialogBehaviour> FBehaviour;
  QTimer* FCloseTimer = nullptr;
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
