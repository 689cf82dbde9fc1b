// The service order window's lists: the channel that serves a party's phone (one candidate
// is taken at once, several open a drop-down list), the ordered services ticked in a check
// list, Backspace on a service note, and the keys and clicks that open them.
//
// A channel lookup asks the host, and both lists run modal loops: the host may destroy the
// blank or bind another meanwhile, so each step after them asks StillShows first.
#include <vector>

#include "boundary/object_manager.h"
#include "forms/modal_windows.h"
#include "forms/service_form_behaviour.h"
#include "proxies/host_services.h"
#include "proxies/rmt_session.h"
#include "service/service_blank.h"
#include "service/talk_texts.h"
#include "support/comma_list.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
constexpr int32_t kChannelRoom = 1025;
// The lookup's fixed arguments; their meaning is the host's.
constexpr int32_t kLookupArg1 = -2, kLookupArg2 = 0;

// Space, or Down with Alt alone.
bool opensList(const KeyPress& key) {
  if (key.code == vk::kSpace) return !key.Alt() && !key.Ctrl();
  return key.code == vk::kDown && key.shift == kAltBit;
}
}  // namespace

bool ServiceFormBehaviour::FieldKey(ControlRef receiver, const KeyPress& key) {
  const ServiceFormParts& f = Fields();
  if (receiver == f.edChA || receiver == f.edChB) {
    if (!opensList(key)) return false;
    OpenChannelList(receiver);
    return true;
  }
  if (receiver == f.lbxSLNotes && ServiceBlank()) {
    if (opensList(key)) {
      ChooseServices();
      return true;
    }
    if (key.code == vk::kBackspace && key.shift == 0) {
      DeleteSelectedNote();
      return true;
    }
    return false;
  }
  if ((receiver == f.meOrderDate || receiver == f.meOrderTime || receiver == f.meZakDur) &&
      key.code == vk::kTab)
    Controls().PlaceCaret(receiver, 0);
  return false;
}

// The account panel scrolls by the arrow and page keys.
bool ServiceFormBehaviour::ControlKeepsKey(ControlRef receiver, const KeyPress& key) {
  if (receiver != Fields().accountPanel || key.shift != 0) return false;
  switch (key.code) {
    case vk::kUp:
    case vk::kDown:
    case vk::kPageUp:
    case vk::kPageDown:
      return true;
    default:
      return false;
  }
}

// A click on a party's arrow acts as Alt+Down in its channel field.
void ServiceFormBehaviour::ControlClicked(ControlRef control) {
  const ServiceFormParts& f = Fields();
  if (control != f.lChADropDown && control != f.lChBDropDown) return;
  const ControlRef field = control == f.lChADropDown ? f.edChA : f.edChB;
  if (TakesInput(field) && Controls().IsVisible(field)) {
    Controls().Focus(field, FocusReason::Mouse);
    OpenChannelList(field);
  }
}

// Entering the notes list selects its first item; leaving it removes the selection.
void ServiceFormBehaviour::ControlEntered(ControlRef control) {
  if (control == Fields().lbxSLNotes && !Controls().Items(control).empty())
    Controls().SetItemIndex(control, 0);
}

void ServiceFormBehaviour::ControlLeft(ControlRef control) {
  if (control == Fields().lbxSLNotes) Controls().SetItemIndex(control, -1);
}

void ServiceFormBehaviour::OpenChannelList(ControlRef field) {
  if (!ServiceBlank() || FPartiesLocked) return;
  tReentrantScope scope;
  Controls().SetModified(field, true);
  ControlRef param;
  ChannelExit(field, erNavigate, param);
}

void ServiceFormBehaviour::ChannelExit(ControlRef field, TExitReason reason, ControlRef& param) {
  tServiceExMTF* blank = ServiceBlank();
  FormControls& c = Controls();
  // A blank the host destroyed is let go with what was typed: no lookup for it any more. A
  // field locked for the talk takes no channel.
  if (!field || FPartiesLocked || !c.IsModified(field) || !StillShows(blank)) return;
  tReentrantScope scope;
  const bool partyA = field == Fields().edChA;
  const std::string phone =
      CommaItem(Trim(OneLine(c.Text(partyA ? Fields().edLocPhones : Fields().edDestPhones))), 0);

  std::vector<int32_t> channels;
  if (tRMTSession* session = blank->GetSession()) {
    int32_t count = kChannelRoom;
    channels.resize(kChannelRoom);
    std::string phoneText;
    session->FindChannels(phone, kLookupArg1, kLookupArg2, count, channels.data(), phoneText);
    channels.resize(size_t(count));
    if (!StillShows(blank)) return;
  }
  const int32_t otherParty = partyA ? blank->NumLKB() : blank->NumLKA();
  StringList items;
  for (const int32_t channel : channels) {
    if (otherParty != -1 && channel == otherParty) continue;
    std::string ownNumber;
    const bool known = HostChannelText(channel, 1, ownNumber);
    if (!StillShows(blank)) return;
    if (known) items.Add(ChannelText(channel, Trim(ownNumber)), channel);
  }

  int32_t chosen = -1;
  if (items.Count() == 1) {
    chosen = 0;
  } else if (items.Count() > 1 && reason == erNavigate) {
    const int64_t current = partyA ? blank->NumLKA() : blank->NumLKB();
    int32_t preselected = 0;
    for (size_t i = 0; i < items.Count(); ++i)
      if (items.Data(i) == current) preselected = int32_t(i);
    chosen = View().Modals().ShowDropDownList(
        field, c.ScreenRect(field).height, 0, -2, -1, items, preselected, Parts().mainPanel,
        partyA ? "Каналы вызывающей стороны" : "Каналы вызываемой стороны");
    if (!StillShows(blank)) return;
  }
  if (chosen >= 0 && size_t(chosen) < items.Count()) {
    c.SetText(field, items[size_t(chosen)]);
    const int32_t channel = int32_t(items.Data(size_t(chosen)));
    if (partyA) {
      blank->SetNumLKA(channel);
    } else {
      blank->SetNumLKB(channel);
    }
  } else {
    param = field;  // Enter keeps the focus here
  }
  c.PlaceCaret(field, c.Text(field).size());
  c.SetModified(field, false);
}

void ServiceFormBehaviour::ChooseServices() {
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) return;
  tReentrantScope scope;
  const ControlRef notes = Fields().lbxSLNotes;
  const std::vector<std::string> held = Controls().Items(notes);
  StringList services;
  blank->GetSelectableServices(services);
  for (size_t i = 0; i < services.Count(); ++i) {
    bool isHeld = false;
    for (const std::string& note : held) isHeld = isHeld || SameText(note, services[i]);
    services.SetData(i, isHeld ? 1 : 0);
  }
  if (!View().Modals().ShowCheckList(notes, 0, 0, -2, -3, services, {}, "Услуги")) return;
  if (!StillShows(blank)) return;
  blank->FlushInput();
  if (!StillShows(blank)) return;
  StringList chosen;
  for (size_t i = 0; i < services.Count(); ++i)
    if (services.Data(i) == 1) chosen.Add(services[i]);
  blank->SetServNotes(chosen.CommaText());
  if (!StillShows(blank)) return;
  blank->Refresh();
}

void ServiceFormBehaviour::DeleteSelectedNote() {
  tServiceExMTF* blank = ServiceBlank();
  const ControlRef notes = Fields().lbxSLNotes;
  const int row = Controls().ItemIndex(notes);
  if (!blank || row < 0) return;
  tReentrantScope scope;
  blank->FlushInput();
  std::vector<std::string> items = Controls().Items(notes);
  if (!StillShows(blank) || size_t(row) >= items.size()) return;
  items.erase(items.begin() + row);
  Controls().SetItems(notes, items);
  if (!items.empty()) Controls().SetItemIndex(notes, std::min(row, int(items.size()) - 1));
  blank->SetServNotes(NotesListText());
  if (!StillShows(blank)) return;
  blank->Refresh();
}
