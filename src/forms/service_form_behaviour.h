// ServiceFormBehaviour: what the service order window (payment type 13) does, whatever toolkit
// shows it. It fills the blank window's pages from the order: the calling side's phones and
// channel (party A), the called side's (party B), the ordered date and time, the ordered
// services (service notes), the talk line and the free notes, and the account panel above the
// pages; each field hands its input to the blank when it is left; a channel or the ordered
// services are picked from drop-down lists; and the parties' fields are locked while a talk is
// counted. The blank validates and stores.
//
// Files: service_form_behaviour.cpp (loading, committing, enabling, the talk line, the
// account panel, the phone and date fields' exits), service_form_lists.cpp (the channel and
// service lists and the keys and clicks that open them).
//
// The blank and the host may call back into the module while a handler here calls out (the
// host may destroy the blank or bind another): each handler holds a reentrant scope and asks
// StillShows before it goes on after a call-out.
#pragma once

#include <optional>
#include <string>

#include "forms/blank_form_behaviour.h"
#include "forms/service_form_view.h"
#include "support/date_time.h"
#include "support/string_list.h"

class tServiceExMTF;

class ServiceFormBehaviour : public BlankFormBehaviour {
 public:
  ServiceFormBehaviour(tBlankWindow& window, BlankFormView& view, ServiceFormView& serviceView);

  // The base's creation, then the fields' exit handlers and their empty state.
  void Create() override;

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
  // The parties' fields are disabled for the talk: their exit handlers store nothing.
  bool PartiesLocked() const { return FPartiesLocked; }

  void ControlClicked(ControlRef control) override;
  void ControlEntered(ControlRef control) override;
  void ControlLeft(ControlRef control) override;

 protected:
  bool FieldKey(ControlRef receiver, const KeyPress& key) override;
  bool ControlKeepsKey(ControlRef receiver, const KeyPress& key) override;

 private:
  const ServiceFormParts& Fields() const { return FServiceView.ServiceParts(); }

  // A field gets the blank's text unless the operator is typing in it.
  void LoadUnlessTyping(ControlRef field, const std::string& text);
  void LoadChannel(char party, ControlRef field, int32_t chosen);
  void PhonesExit(ControlRef sender, bool localSide);
  void OrderDateExit(ControlRef sender);
  TDateTime TypedOrderTime() const;
  // The notes list's items as a comma list.
  std::string NotesListText() const;

  // Disables the parties' fields and their arrows for a talk, or enables them again.
  void LockPartyFields(bool locked);
  void ShowTalkLine(const std::string& line, const std::string& date);
  // The talk limit's label: its text, red when the limit is used up, and its spoken name.
  void ShowMaxDuration(int32_t limit);
  void ClearMaxDuration();
  // The information text as the account panel shows it.
  std::string AccountPanelText();

  // service_form_lists.cpp
  void ChannelExit(ControlRef sender, TExitReason reason, ControlRef& param);
  void OpenChannelList(ControlRef field);
  void ChooseServices();
  void DeleteSelectedNote();

  ServiceFormView& FServiceView;
  std::string FInfoTextCopy;
  // The account template the panel's text is shortened by, loaded once from the first blank
  // that needs it.
  std::string FInfoTemplate;
  bool FInfoTemplateLoaded = false;
  bool FPartiesLocked = false;
  // The panel's text as last worked out, and what it was worked out from.
  struct PanelShown {
    std::string infoText;
    StringList values;
    std::string shown;
  };
  std::optional<PanelShown> FPanelShown;
  // The text the panel was last given: set again only when it changes, since a new text lays
  // the panel out again and scrolls it back to its top.
  std::optional<std::string> FAccountPanelText;
};
