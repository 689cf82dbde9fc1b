// TfmServiceExMTF: the window of the service order (payment type 13) on Qt. It creates the
// order's fields on the blank window's pages (the calling side's phones and channel, the
// called side's, the ordered date and time, the ordered services, the talk line, the free
// notes) and the account panel above the pages, and passes their events to the window's
// behaviour (ServiceFormBehaviour), which loads, commits and enables them.
//
// Files: service_form.cpp (the looks the behaviour asks for, the controls' clicks and focus),
// service_form_layout.cpp (controls and their names).
#pragma once

#include <string>

#include "forms/custom_form.h"
#include "forms/service_form_behaviour.h"
#include "forms/service_form_view.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTextBrowser;
class tServiceExMTF;

class TfmServiceExMTF : public TfmCustomMTF, protected ServiceFormView {
  Q_OBJECT

 public:
  TfmServiceExMTF();

  ServiceFormBehaviour& Behaviour() const {
    return static_cast<ServiceFormBehaviour&>(TfmCustomMTF::Behaviour());
  }
  const std::string& GetKeptInfoText() const { return Behaviour().GetKeptInfoText(); }
  void UpdateTalkInfo() { Behaviour().UpdateTalkInfo(); }
  // The bound blank as the service blank it is, or nil.
  tServiceExMTF* ServiceBlank() const { return Behaviour().ServiceBlank(); }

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
  bool eventFilter(QObject* watched, QEvent* event) override;

  // ServiceFormView.
  const ServiceFormParts& ServiceParts() const override { return FServiceParts; }
  void ShowPartiesLocked(bool locked) override;
  void ShowLimitExhausted() override;
  void ShowAccountPanel(std::string_view text) override;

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

  // The panel has no frame of its own: a line around it shows where the keyboard is.
  void MarkAccountPanelFocus(bool focused);

  ServiceFormParts FServiceParts;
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
};
