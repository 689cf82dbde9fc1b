// The service order window's life with its blank: loading the fields, the empty state,
// committing every field before an operation, the party fields locked during a talk, the talk
// line and the maximum duration with their spoken names, the account panel, and the exits of
// the phone and date fields.
#include "forms/service_form_behaviour.h"

#include <algorithm>
#include <vector>

#include "boundary/object_manager.h"
#include "forms/duration_text.h"
#include "proxies/host_services.h"
#include "proxies/rmt_call.h"
#include "service/account_panel.h"
#include "service/service_blank.h"
#include "service/talk_texts.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/text.h"

namespace {
// "DD.MM.YYYY"; false when it is no date.
bool readDate(const std::string& text, TDateTime& date) {
  const std::string t = Trim(text);
  const size_t first = t.find('.'), second = t.find('.', first == std::string::npos ? 0 : first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  const int day = StrToIntDef32(t.substr(0, first), -1);
  const int month = StrToIntDef32(t.substr(first + 1, second - first - 1), -1);
  const int year = StrToIntDef32(t.substr(second + 1), -1);
  return TryEncodeDate(year, month, day, date);
}

// "HH:NN"; false when it is no time of day.
bool readTime(const std::string& text, TDateTime& time) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const int hour = StrToIntDef32(Trim(text.substr(0, colon)), -1);
  const int minute = StrToIntDef32(Trim(text.substr(colon + 1)), -1);
  return TryEncodeTime(hour, minute, 0, 0, time);
}

// Runs of blanks as one, none at either end: a line as a screen reader says it.
std::string simplified(const std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : Trim(text)) {
    const bool isBlank = c == ' ' || c == '\t';
    if (isBlank && blank) continue;
    out += isBlank ? ' ' : c;
    blank = isBlank;
  }
  return out;
}

std::string twoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

ServiceFormBehaviour::ServiceFormBehaviour(tBlankWindow& window, BlankFormView& view,
                                           ServiceFormView& serviceView)
    : BlankFormBehaviour(window, view), FServiceView(serviceView) {}

void ServiceFormBehaviour::Create() {
  BlankFormBehaviour::Create();
  tReentrantScope scope;
  const ServiceFormParts& f = Fields();
  for (const ControlRef phones : {f.edLocPhones, f.edDestPhones}) {
    const bool localSide = phones == f.edLocPhones;
    RegisterExitHandler(phones, [this, localSide](ControlRef sender, TExitReason, ControlRef&) {
      PhonesExit(sender, localSide);
    });
  }
  for (const ControlRef date : {f.meOrderDate, f.meOrderTime})
    RegisterExitHandler(date, [this](ControlRef sender, TExitReason, ControlRef&) { OrderDateExit(sender); });
  for (const ControlRef channel : {f.edChA, f.edChB}) {
    RegisterExitHandler(channel, [this](ControlRef sender, TExitReason reason, ControlRef& param) {
      ChannelExit(sender, reason, param);
    });
  }
  ResetFields();
}

tServiceExMTF* ServiceFormBehaviour::ServiceBlank() const {
  return dynamic_cast<tServiceExMTF*>(CurrentBlank());
}

// A refresh of the same blank (the host asks for one after its call events) leaves the text
// the operator is typing: the field commits it when it is left. Binding a blank clears the
// fields first, so typing never carries over to another blank. A control is given a text
// only when it changed: a new text lays the control out again and moves its caret, and most
// refreshes change nothing in it.
void ServiceFormBehaviour::LoadUnlessTyping(ControlRef field, const std::string& text) {
  FormControls& c = Controls();
  if (c.Focused() == field && c.IsModified(field)) return;
  if (c.Text(field) != text) {
    c.SetText(field, text);
  } else {
    c.SetModified(field, false);
  }
}

void ServiceFormBehaviour::LoadFields() {
  tReentrantScope scope;
  BlankFormBehaviour::LoadFields();
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) {
    ResetFields();
    return;
  }
  const ServiceFormParts& f = Fields();
  FormControls& c = Controls();
  LoadUnlessTyping(f.edLocPhones, Trim(blank->GetLocalPhones()));
  LoadUnlessTyping(f.edDestPhones, Trim(blank->GetDestPhones()));
  LoadChannel('A', f.edChA, blank->NumLKA());
  if (!StillShows(blank)) return;
  LoadChannel('B', f.edChB, blank->NumLKB());
  if (!StillShows(blank)) return;

  const TDateTime ordered = blank->GetProcTime();
  LoadUnlessTyping(f.meOrderDate, OrderDateText(ordered));
  LoadUnlessTyping(f.meOrderTime, OrderTimeText(ordered));
  LoadUnlessTyping(f.meZakDur, OrderedDurationText(blank->GetOrderedDuration()));

  StringList notes;
  notes.SetCommaText(blank->GetServNotes());
  const std::vector<std::string> noteItems(notes.begin(), notes.end());
  if (noteItems != c.Items(f.lbxSLNotes)) {
    const int selected = c.ItemIndex(f.lbxSLNotes);
    c.SetItems(f.lbxSLNotes, noteItems);
    if (c.Focused() == f.lbxSLNotes && !noteItems.empty())
      c.SetItemIndex(f.lbxSLNotes, std::clamp(selected, 0, int(noteItems.size()) - 1));
  }

  const int32_t seconds = blank->GetTalkSeconds();
  ShowTalkLine(TalkLineText(seconds),
               seconds < 1 ? std::string() : TalkDateText(blank->GetEffectiveOrderTime(), seconds));
  LoadUnlessTyping(f.mmNotes, blank->Notes());
  std::string info;
  blank->GetInfoText(info);
  KeepInfoText(info);
}

// The call's channel when a call of the party has one, else the one chosen for the party.
void ServiceFormBehaviour::LoadChannel(char party, ControlRef field, int32_t chosen) {
  tServiceExMTF* blank = ServiceBlank();
  FormControls& c = Controls();
  c.SetVisible(field, true);
  c.SetVisible(party == 'A' ? Fields().lblChA : Fields().lblChB, true);
  // Set once it is known, and only when it changed: the call-outs below may let the host bind
  // another blank, whose load then owns the field.
  const auto show = [&c, field](const std::string& text) {
    if (c.Text(field) != text) c.SetText(field, text);
  };
  int32_t channel = -1;
  if (tRMTCall* call = blank->GetCall(party)) {
    if (!StillShows(blank)) return;
    channel = call->GetChannel();
    if (!StillShows(blank)) return;
  }
  if (channel < 0) channel = chosen;
  if (channel < 0) {
    show({});
    return;
  }
  std::string ownNumber;
  HostChannelText(channel, 1, ownNumber);
  if (!StillShows(blank)) return;
  show(ChannelText(channel, Trim(ownNumber)));
}

void ServiceFormBehaviour::ResetFields() {
  const ServiceFormParts& f = Fields();
  FormControls& c = Controls();
  // Locked only during a talk of the blank shown.
  for (const ControlRef field : {f.edLocPhones, f.edDestPhones, f.edChA, f.edChB}) {
    c.SetText(field, {});
    c.SetVisible(field, true);
  }
  LockPartyFields(false);
  c.SetVisible(f.lblChA, true);
  c.SetVisible(f.lblChB, true);
  const TDateTime now = Now();
  c.SetText(f.meOrderDate, OrderDateText(now));
  c.SetText(f.meOrderTime, OrderTimeText(now));
  c.SetText(f.meZakDur, OrderedDurationText(-1));
  c.SetItems(f.lbxSLNotes, {});
  // Nothing of the blank shown before may stay in sight.
  c.SetText(f.mmNotes, {});
  ShowTalkLine({}, {});
  ClearMaxDuration();
  KeepInfoText({});
  ForEachControl([&c](ControlRef control) {
    const ControlKind kind = c.Kind(control);
    if (kind == ControlKind::Edit || kind == ControlKind::Memo) c.SetModified(control, false);
  });
}

void ServiceFormBehaviour::CommitInput() {
  if (IsLoading()) return;
  tReentrantScope scope;
  BlankFormBehaviour::CommitInput();
  tServiceExMTF* blank = ServiceBlank();
  // A blank being let go as it is freed still gets what was typed into its own fields; only
  // what would go on to the host waits for a blank that is still alive.
  if (!blank) return;
  const auto alive = [this, blank] { return StillShows(blank); };
  const ServiceFormParts& f = Fields();
  const FormControls& c = Controls();

  // Read every field first: a setter below refreshes the window from the blank.
  const std::string local = OneLine(c.Text(f.edLocPhones)), dest = OneLine(c.Text(f.edDestPhones));
  const bool channelAShown = !c.IsHidden(f.edChA), channelBShown = !c.IsHidden(f.edChB);
  const std::string channelA = Trim(OneLine(c.Text(f.edChA))), channelB = Trim(OneLine(c.Text(f.edChB)));
  const int32_t duration = ParseDurationText(c.Text(f.meZakDur));
  const TDateTime ordered = TypedOrderTime();
  const std::string servNotes = NotesListText(), notes = c.Text(f.mmNotes);

  blank->StoreTypedLocalPhones(local);
  blank->StoreTypedDestPhones(dest);
  // A channel "17 {phone}" brings its phone along when the party has none yet.
  const auto channelOf = [&](const std::string& typed, bool localSide) {
    std::string text = typed;
    if (const size_t brace = text.find('{'); brace != std::string::npos) {
      const std::string phones = localSide ? blank->GetLocalPhones() : blank->GetDestPhones();
      if (CommaItem(phones, 0).empty() && alive()) {
        const size_t close = text.find('}', brace + 1);
        const std::string phone =
            Trim(text.substr(brace + 1, close == std::string::npos ? std::string::npos : close - brace - 1));
        if (localSide) {
          blank->SetLocalPhones(phone);
        } else {
          blank->SetDestPhones(phone);
        }
      }
      text = Trim(text.substr(0, brace));
    }
    return StrToIntDef32(text, -1);
  };
  blank->SetNumLKA(channelAShown ? channelOf(channelA, true) : -1);
  if (CurrentBlank() != blank) return;
  blank->SetNumLKB(channelBShown ? channelOf(channelB, false) : -1);
  if (CurrentBlank() != blank) return;

  const int32_t talk = blank->GetTalkSeconds();
  if (duration >= talk || (talk == 0 && duration < 0)) blank->SetOrderedDuration(duration);
  blank->SetProcTime(ordered);
  blank->StoreTypedServNotes(servNotes);
  blank->SetNotes(notes);
}

std::string ServiceFormBehaviour::NotesListText() const {
  StringList items;
  for (const std::string& item : Controls().Items(Fields().lbxSLNotes)) items.Add(item);
  return items.CommaText();
}

TDateTime ServiceFormBehaviour::TypedOrderTime() const {
  TDateTime date = 0, time = 0;
  if (!readDate(Controls().Text(Fields().meOrderDate), date)) date = DateOf(Now());
  if (!readTime(Controls().Text(Fields().meOrderTime), time)) time = TimeOf(Now());
  return date + time;
}

void ServiceFormBehaviour::UpdateEnabledState() {
  tReentrantScope scope;
  BlankFormBehaviour::UpdateEnabledState();
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) return;
  const bool connected = blank->GetConnection() != nullptr;
  if (!StillShows(blank)) return;
  // The call's parties stay as they are while a talk is counted: their fields are disabled,
  // so that neither Tab nor an accelerator lands in them. What was being typed in one when
  // the talk began is committed first, as leaving the field commits it: typing is never lost.
  const bool talking = connected && blank->GetTalkSeconds() != 0;
  if (talking && !FPartiesLocked) {
    const ServiceFormParts& f = Fields();
    for (const ControlRef field : {f.edLocPhones, f.edChA, f.edDestPhones, f.edChB}) {
      if (!Controls().IsModified(field)) continue;
      ControlRef none;
      FireExitHandler(field, erCommit, none);
      if (!StillShows(blank)) return;
    }
  }
  LockPartyFields(talking);
}

// Called on every refresh. The field with the focus is disabled last, so that the focus
// moves on once, past all four.
void ServiceFormBehaviour::LockPartyFields(bool locked) {
  FPartiesLocked = locked;
  const ServiceFormParts& f = Fields();
  FormControls& c = Controls();
  std::vector<ControlRef> fields{f.edLocPhones, f.edChA, f.edDestPhones, f.edChB};
  const ControlRef focused = c.Focused();
  std::stable_partition(fields.begin(), fields.end(),
                        [focused](ControlRef field) { return field != focused; });
  FServiceView.ShowPartiesLocked(locked);
  for (const ControlRef field : fields) c.SetEnabled(field, !locked);
  // The arrows of the channel lists grey out with them.
  for (const ControlRef arrow : {f.lChADropDown, f.lChBDropDown}) c.SetEnabled(arrow, !locked);
}

// The host asks for a field to type into: a party field locked for a talk is not one, and the
// focus stays where it is.
void ServiceFormBehaviour::FocusField(int mode) {
  const ServiceFormParts& f = Fields();
  FormControls& c = Controls();
  const auto usable = [this, &c](ControlRef w) { return !c.IsHidden(w) && TakesInput(w); };
  switch (mode) {
    case 1:
      if (usable(f.edLocPhones)) c.Focus(f.edLocPhones, FocusReason::Other);
      break;
    case 2:
      if (usable(f.edDestPhones)) c.Focus(f.edDestPhones, FocusReason::Other);
      break;
    case 3: {
      if (usable(f.meZakDur)) {
        c.Focus(f.meZakDur, FocusReason::Other);
        break;
      }
      const ControlRef next = NextTabStop(f.meZakDur, true, [&c](ControlRef w) {
        return c.IsVisible(w) && c.IsEnabled(w);
      });
      if (next) c.Focus(next, FocusReason::Tab);
      break;
    }
    default:
      break;
  }
}

void ServiceFormBehaviour::ShowTalkLine(const std::string& line, const std::string& date) {
  const ServiceFormParts& f = Fields();
  Controls().SetText(f.lblTalkInfo, line);
  Controls().SetText(f.lblTalkDate, date);
  Controls().SetSpokenName(f.lblTalkInfo, line.empty() ? "Разговора нет" : simplified(line));
}

void ServiceFormBehaviour::ShowMaxDuration(int32_t limit) {
  const bool exhausted = limit < 1;
  if (exhausted) {
    FServiceView.ShowLimitExhausted();
    limit = 0;
  }
  const ControlRef label = Fields().lblMaxDuration;
  Controls().SetText(label, MaxDurationText(limit));
  const std::string caption = "Максимальная длительность ";
  Controls().SetSpokenName(
      label, limit >= kShownNoLimit
                 ? caption + "не ограничена"
                 : caption + std::to_string(limit / 60) + ":" + twoDigits(limit % 60));
  // The red says it to the eye; the words say it to the ear.
  Controls().SetSpokenDescription(label, exhausted ? "Лимит разговора исчерпан" : "");
}

void ServiceFormBehaviour::ClearMaxDuration() {
  const ControlRef label = Fields().lblMaxDuration;
  Controls().SetText(label, {});
  Controls().SetSpokenName(label, "Максимальная длительность не определена");
  Controls().SetSpokenDescription(label, {});
}

void ServiceFormBehaviour::KeepInfoText(const std::string& text) {
  FInfoTextCopy = Trim(text);
  const std::string shown = AccountPanelText();
  if (FAccountPanelText == shown) return;
  FAccountPanelText = shown;
  FServiceView.ShowAccountPanel(shown);
}

// Asked on every refresh; the text is shortened by the template again only when the text or
// the account's values changed.
std::string ServiceFormBehaviour::AccountPanelText() {
  tServiceExMTF* blank = ServiceBlank();
  if (!blank || FInfoTextCopy.empty()) return FInfoTextCopy;
  if (!FInfoTemplateLoaded) {
    FInfoTemplate = blank->LoadInfoTemplate();
    FInfoTemplateLoaded = true;
  }
  if (!FPanelShown || FPanelShown->infoText != FInfoTextCopy ||
      FPanelShown->values != blank->FieldValues()) {
    FPanelShown = PanelShown{FInfoTextCopy, blank->FieldValues(),
                             AccountPanelToShow(FInfoTextCopy, FInfoTemplate, blank->FieldValues())};
  }
  return FPanelShown->shown;
}

void ServiceFormBehaviour::UpdateTalkInfo() {
  tReentrantScope scope;
  tServiceExMTF* blank = ServiceBlank();
  if (!blank) return;
  const int32_t seconds = blank->GetTalkSeconds();
  ShowTalkLine(TalkLineText(seconds), TalkDateText(blank->TalkStart(), seconds));
  const ControlRef label = Fields().lblMaxDuration;
  // Emptied at once; its spoken name changes once, when the outcome is known.
  Controls().SetText(label, {});
  if (blank->Handle() == 0 || Controls().IsHidden(label)) {
    ClearMaxDuration();
    return;
  }
  // Asked while the window counts as updating, so that the check leaves no error text of
  // its own behind: nobody asked for the order to be executed.
  SetUpdating(UpdatingCount() + 1);
  const bool executable = blank->CanExecute();
  SetUpdating(UpdatingCount() - 1);
  if (!StillShows(blank)) return;
  if (!executable || Trim(blank->GetDestPhones()).empty()) {
    ClearMaxDuration();
    return;
  }
  const int32_t limit = blank->GetTalkLimit();
  if (!StillShows(blank)) return;
  ShowMaxDuration(limit);
}

// A phone field's text goes to the blank, normalised, when it changed; the party's channel
// is then chosen anew.
void ServiceFormBehaviour::PhonesExit(ControlRef field, bool localSide) {
  tServiceExMTF* blank = ServiceBlank();
  FormControls& c = Controls();
  // A blank the host destroyed gets what was typed from CommitInput, without the host; a
  // field locked for the talk holds nothing typed.
  if (!field || FPartiesLocked || !c.IsModified(field) || !StillShows(blank)) return;
  tReentrantScope scope;
  c.SetModified(field, false);
  const std::string typed = OneLine(c.Text(field));
  if (typed != (localSide ? blank->GetLocalPhones() : blank->GetDestPhones())) {
    std::string phones = Trim(typed);
    if (!phones.empty() && phones.back() == ',') phones.pop_back();
    phones = Trim(phones);
    if (localSide) {
      blank->SetLocalPhones(phones);
    } else {
      blank->SetDestPhones(phones);
    }
    if (!StillShows(blank)) return;
    if (localSide) {
      blank->SetNumLKA(-1);
    } else {
      blank->SetNumLKB(-1);
    }
    blank->Refresh();
  }
  c.SetModified(field, false);
}

// The typed date and time become the ordered time, never before the blank was created.
void ServiceFormBehaviour::OrderDateExit(ControlRef field) {
  tServiceExMTF* blank = ServiceBlank();
  FormControls& c = Controls();
  if (!field || !c.IsModified(field) || !StillShows(blank)) return;
  tReentrantScope scope;
  c.SetModified(field, false);
  TDateTime ordered = TypedOrderTime();
  const TDateTime created = blank->GetOrderTime();
  if (!StillShows(blank)) return;
  if (created > ordered) ordered = created;
  if (ordered == blank->GetProcTime()) return;
  blank->SetProcTime(ordered);
  blank->Refresh();
}
