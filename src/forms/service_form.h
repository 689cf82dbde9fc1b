// TfmServiceExMTF: the window of the service order (payment type 13). It fills the blank
// window's pages with the order's fields: the calling side's phones and channel (party A),
// the called side's (party B), the ordered date and time, the ordered services (service
// notes), the talk line and the free notes; above the pages it shows the account panel that
// the blank renders. Each field hands its input to the blank when it is left; the blank
// validates and stores.
//
// Files: service_form.cpp (loading, committing, enabling, talk line, the fields' exits),
// service_form_layout.cpp (controls and their names), service_form_lists.cpp (the channel
// and service lists and the keys that open them), service_form_access.cpp (the party fields
// disabled during a talk, what a screen reader hears of the changing labels, the account
// panel's keyboard).
#pragma once

#include <QStringList>
#include <optional>
#include <string>

#include "forms/custom_form.h"
#include "support/date_time.h"
#include "support/string_list.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTextBrowser;
class tServiceExMTF;

class TfmServiceExMTF : public TfmCustomMTF {
  Q_OBJECT

 public:
  TfmServiceExMTF();

  void LoadFields() override;
  void ResetFields() override;
  void CommitInput() override;
  void UpdateEnabledState() override;
  void FocusField(int mode) override;
  // The blank's information text, trimmed; the account panel shows it.
  void KeepInfoText(const std::string& text) override;
  const std::string& GetKeptInfoText() const { return FInfoTextCopy; }
  // The talk line and the maximum duration.
  void UpdateTalkInfo();
  void RefreshTalkInfo() override { UpdateTalkInfo(); }

  // The bound blank as the service blank it is, or nil.
  tServiceExMTF* ServiceBlank() const;

  // Components the tests and the pictures reach.
  QLineEdit* LocalPhonesEdit() const { return edLocPhones; }
  QLineEdit* DestPhonesEdit() const { return edDestPhones; }
  QLineEdit* ChannelAEdit() const { return edChA; }
  QLineEdit* ChannelBEdit() const { return edChB; }
  QLabel* ChannelADropDown() const { return lChADropDown; }
  QLabel* ChannelBDropDown() const { return lChBDropDown; }
  QLineEdit* OrderDateEdit() const { return meOrderDate; }
  QLineEdit* OrderTimeEdit() const { return meOrderTime; }
  QLineEdit* DurationEdit() const { return meZakDur; }
  QListWidget* NotesList() const { return lbxSLNotes; }
  QPlainTextEdit* NotesMemo() const { return mmNotes; }
  QLabel* TalkInfoLabel() const { return lblTalkInfo; }
  QLabel* TalkDateLabel() const { return lblTalkDate; }
  QLabel* MaxDurationLabel() const { return lblMaxDuration; }
  QTextBrowser* AccountPanel() const { return FAccountPanel; }

 protected:
  bool FieldKey(QWidget* receiver, QKeyEvent* key) override;
  bool ControlKeepsKey(QWidget* receiver, QKeyEvent* key) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // service_form_layout.cpp
  void BuildFields();
  void BuildPartySection(QWidget* section, const char* heading, const char* phoneCaption,
                         QLineEdit*& phones, QLineEdit*& channel, QLabel*& dropDown,
                         const char* const names[6]);
  void BuildServicesSection(QWidget* section);
  void BuildPaymentSection(QWidget* section);
  void BuildAddFields();
  void NameControlsForReaders();

  // service_form.cpp
  void LoadChannel(char party, QLineEdit* field, int32_t chosen);
  void PhonesExit(QWidget* sender, bool localSide);
  void OrderDateExit(QWidget* sender);
  TDateTime TypedOrderTime() const;
  // The notes list's items as a comma list.
  std::string NotesListText() const;
  QStringList NotesListItems() const;

  // service_form_access.cpp
  // Disables the parties' fields and their arrows for a talk, or enables them again.
  void LockPartyFields(bool locked);
  void ShowTalkLine(const QString& line, const QString& date);
  // The talk limit's label: its text, red when the limit is used up, and its spoken name.
  void ShowMaxDuration(int32_t limit);
  void ClearMaxDuration();
  // The information text as the account panel shows it.
  QString AccountPanelText();
  void MarkAccountPanelFocus(bool focused);

  // service_form_lists.cpp
  void ChannelExit(QWidget* sender, TExitReason reason, QWidget*& param);
  void OpenChannelList(QLineEdit* field);
  void ChooseServices();
  void DeleteSelectedNote();

  std::string FInfoTextCopy;
  // The account template the panel's text is shortened by, loaded once from the first blank
  // that needs it.
  std::string FInfoTemplate;
  bool FInfoTemplateLoaded = false;
  // The parties' fields are disabled for the talk: their exit handlers store nothing.
  bool FPartiesLocked = false;
  // The panel's text as last worked out, and what it was worked out from.
  struct PanelShown {
    std::string infoText;
    StringList values;
    QString shown;
  };
  std::optional<PanelShown> FPanelShown;

  QLineEdit* edLocPhones = nullptr;
  QLineEdit* edChA = nullptr;
  QLabel* lblChA = nullptr;
  QLabel* lChADropDown = nullptr;
  QLineEdit* edDestPhones = nullptr;
  QLineEdit* edChB = nullptr;
  QLabel* lblChB = nullptr;
  QLabel* lChBDropDown = nullptr;
  QLineEdit* meOrderDate = nullptr;
  QLineEdit* meOrderTime = nullptr;
  QLabel* lblZakDur = nullptr;
  QLineEdit* meZakDur = nullptr;
  QGroupBox* gbNotes = nullptr;
  QListWidget* lbxSLNotes = nullptr;
  QLabel* lblTalkInfo = nullptr;
  QLabel* lblTalkDate = nullptr;
  QLabel* lblMaxDuration = nullptr;
  QGroupBox* gbMemo = nullptr;
  QPlainTextEdit* mmNotes = nullptr;
  QTextBrowser* FAccountPanel = nullptr;
  // The text the panel was last given: set again only when it changes, since a new text lays
  // the panel out again and scrolls it back to its top.
  std::optional<QString> FAccountPanelText;
};
