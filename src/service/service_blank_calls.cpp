// The service blank and its calls: the dial addresses it offers the host for each party,
// the texts about its parties, and how it opens, starts, updates and finishes its two tariff
// services as the host attaches, dials, connects and releases the calls, including the forced
// auto-dial of a phone the operator added during the order.
#include "blank/blank_window.h"
#include "protocol/param_block.h"
#include "protocol/call_info_record.h"
#include "proxies/host_services.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_conn.h"
#include "proxies/rmt_dial_address_list.h"
#include "proxies/rmt_session.h"
#include "service/channel_texts.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/format.h"
#include "support/program_log.h"
#include "support/string_list.h"
#include "support/text.h"
#include "tariff/blank_tar_service.h"

namespace {
// Both route fields of an address hold this value unless an incoming party-A call supplies its own
// routes.
constexpr int32_t kNoRoute = -2;
constexpr int32_t kNotConnected = 0, kConnected = 2;  // a call's link state
constexpr int32_t kCallIdle = 0, kCallEnded = 11;     // a call's state
constexpr size_t kPhoneRoom = 32;

// A dial address for one phone: the phone in its three texts, cut to 32 characters.
tCallInfoRecord DialAddress(int32_t channel, int32_t routeA, int32_t routeB,
                            const std::string& phone) {
  // The braces zero every field not set below. The phone goes into all three texts because they
  // are read apart: GetCallText shows dialString for party A and shortText for party B, and
  // ForceAutoDial looks a phone up by longText.
  tCallInfoRecord record{};
  record.channel = channel;
  record.routeA = routeA;
  record.routeB = routeB;
  WriteShortText(record.dialString, 0, phone, kPhoneRoom);
  WriteShortText(record.longText, 0, phone, kPhoneRoom);
  WriteShortText(record.shortText, 0, phone, kPhoneRoom);
  return record;
}

// Adds an address for each phone of the list in order; the first empty item ends it.
// Answers whether the list had a phone at all.
bool AddPhones(tRMTDialAddressList& list, const std::string& phones, int32_t channel,
               int32_t routeA, int32_t routeB) {
  StringList items;
  items.SetCommaText(Trim(phones));
  bool any = false;
  for (const std::string& item : items) {
    const std::string phone = Trim(item);
    if (phone.empty()) break;
    list.Add(DialAddress(channel, routeA, routeB, phone));
    any = true;
  }
  return any;
}
}  // namespace

tRMTDialAddressList* tServiceExMTF::GetDialAddressList(char letter) {
  tRMTDialAddressList* list = tRMTBlank::GetDialAddressList(letter);
  if (!list) return nullptr;
  // The list is emptied and refilled on each request, so phones or channels changed since the last
  // one take effect. Whoever needs an address for longer copies the item, as CallReleased and
  // ForceAutoDial do.
  list->Clear();
  if (letter == 'A') {
    AddPhones(*list, FLocalPhones, FNumLKA, kNoRoute, kNoRoute);
  } else if (letter == 'B') {
    int32_t routeA = kNoRoute, routeB = kNoRoute;
    // Only an incoming party-A call hands its routes on to party B; with an outgoing call or none,
    // both stay kNoRoute.
    if (tRMTCall* callA = PartyCall('A'); callA && callA->IsIncoming() != 0) {
      routeA = callA->GetValue0F();
      routeB = callA->GetValue10();
    }
    // Without a phone, a channel that dials by itself and is not incoming is dialled at its
    // own number.
    if (!AddPhones(*list, FDestPhones, FNumLKB, routeA, routeB) &&
        IsNotIncomingChannel(FNumLKB) && IsSelfDialChannel(FNumLKB))
      list->Add(DialAddress(FNumLKB, routeA, routeB, ChannelOwnNumber(FNumLKB)));
  }
  return list;
}

namespace {
// The text of a short text field of a dial address.
template <size_t N>
std::string ShortText(const uint8_t (&field)[N]) {
  // N is deduced from the array itself, so a field must be passed as an array and not as a
  // pointer; one byte of it is not counted as room for text.
  return ReadShortText(field, 0, N - 1);
}

// A missing service is in no state, so callers need no null check of their own.
bool InState(const std::shared_ptr<tBlankTarService>& service, tTarServiceState state) {
  return service && service->GetState() == state;
}

// Whether the host is to be asked to act on a released call (Action1F): a channel that does
// not dial by itself, ended on a line that is not an SLM one (or the host wants it there
// too), or idle on a line that does not go out.
bool NeedsAction1F(tRMTCall& call, tHostValueId slmValueId) {
  const int32_t channel = call.GetChannel();
  if (IsSelfDialChannel(channel)) return false;
  const int32_t state = call.GetState();
  if (state == kCallEnded) return !IsSlmChannel(channel) || HostValue(slmValueId) != 0;
  // In a state other than ended or idle the answer is no.
  return state == kCallIdle && !IsOutgoingChannel(channel);
}
}  // namespace

void tServiceExMTF::GetCallText(char letter, int32_t kind, std::string& text) {
  // Clearing first means that each early return below leaves an empty text.
  text.clear();
  tRMTCall* call = letter == 'A' || letter == 'B' ? PartyCall(letter) : nullptr;
  if (kind == 0) {
    if (letter != 'A' || !call) return;
    // The slash parts the ordered from the allowed duration: 90 ordered seconds with a limit of
    // 600 give "1:30/10:00". The limit answered by this class is NoLimit, which is not shown, so
    // the same order gives "1:30/".
    text = "/";
    if (const int32_t ordered = GetOrderedDuration(); ordered > 0)
      text.insert(0, Format("%d:%2.2d", {ordered / 60, ordered % 60}));
    int32_t error = 0;
    if (const int32_t limit = GetTalkTimeLimit(error); limit >= 0 && limit < kShownNoLimit)
      text += Format("%d:%2.2d", {limit / 60, limit % 60});
    // A slash alone means that neither duration is known, and nothing is shown.
    if (text == "/") text.clear();
  } else if (kind == 1) {
    if (!call) return;
    if (letter == 'A') {
      GetCallerNumber(text);
      // The caller's number counts only for an incoming call; for an outgoing one the dialled
      // address replaces it, even when a number was found.
      if (!text.empty() && call->IsIncoming() != 0) return;
      const tCallInfoRecord* address = call->GetDialAddress();
      text = address ? ShortText(address->dialString) : std::string();
    } else if (const tCallInfoRecord* address = call->GetDialAddress()) {
      text = ShortText(address->shortText);
    }
  } else if (kind != 2) {
    // The count is given because a literal of NUL characters would be read as an empty string.
    text.assign(3, '\0');
  }
}

void tServiceExMTF::CallAttached(tRMTCall* call) {
  tRMTBlank::CallAttached(call);
  // The host may destroy the blank during a call-out, so this check comes back after each group of
  // questions in these handlers, before fields are used again.
  if (!call || IsDestroyed()) return;
  const char party = call->GetLetter();
  if (party == 'A') {
    if (tRMTSession* session = GetSession()) session->TakeCall(call);
    const bool incoming = call->IsIncoming() != 0;
    std::string calling;
    if (incoming) {
      // Number forms analysed before this incoming call are dropped, so they are asked for afresh.
      if (FPhoneCache) FPhoneCache->clear();
      // Asked in this order, each once.
      const int32_t channel = call->GetChannel();
      const std::string callerNumber = call->GetCallerNumber();
      const int32_t value0B = call->GetValue0B();
      const int32_t value4 = HostValue(HV_TARIFF_SESSION_VALUE);
      const int32_t value23 = call->GetValue23();
      const std::string text22 = call->GetText22();
      const double time = call->GetTime();
      if (IsDestroyed()) return;
      FTarSession->Open(channel, callerNumber, 0, value0B, value4, value23, text22, time);
      // The calling number is taken from the tariff session once it is opened with the call's
      // data, not straight from the call.
      calling = FTarSession->GetCallingNumber();
    } else {
      // An outgoing call has no caller to identify, so the dialled text stands for the calling
      // phone and decides the zone.
      calling = call->GetDialText();
      OpenZoneLookup(calling);
    }
    if (IsDestroyed()) return;
    // An outgoing call's phone is added whenever it is not listed yet, an incoming one only when
    // the host value is 1. With local phones "101" and calling number 102 the list becomes
    // "101,102", and SetLocalPhones also notes 102 as newly added, which CheckTalkLimit reads
    // later.
    if (!calling.empty() && (!incoming || HostValue(HV_KEEP_INCOMING_CALLER) == 1) &&
        CommaIndexOf(FLocalPhones, calling) < 0)
      SetLocalPhones(CommaAppend(FLocalPhones, calling));
    if (IsDestroyed()) return;
    // One channel cannot serve both parties: when party A's call sits on the channel chosen for
    // party B, that choice is reset to -1. The branch for party B does the reverse.
    if (call->GetChannel() == FNumLKB) FNumLKB = -1;
  } else if (party == 'B') {
    if (call->GetChannel() == FNumLKA) FNumLKA = -1;
  }
  if (!IsDestroyed()) Refresh();
}

void tServiceExMTF::CallDetached(tRMTCall* call) {
  tRMTBlank::CallDetached(call);
  if (!call || IsDestroyed()) return;
  const char party = call->GetLetter();
  if (party == 'A') {
    // PartyTalk gives only the seconds that earlier finished services have not charged, so a talk
    // spread over several services is not charged twice.
    CloseCallingService(PartyTalk('A'), {}, false);
    // With the incoming caller gone and no connection left, the zone falls back to the first
    // destination phone.
    if (!IsDestroyed() && !GetConnection() && call->IsIncoming() != 0)
      OpenZoneLookup(CommaItem(FDestPhones, 0));
  } else if (party == 'B') {
    CloseCalledService(PartyTalk('B'), PartyNotes('B'), false);
  }
}

void tServiceExMTF::CallChanged(tRMTCall* call, int32_t value) {
  tRMTBlank::CallChanged(call, value);
  if (!call || IsDestroyed()) return;
  const char party = call->GetLetter();
  if (party == 'A') {
    // A changed call ends its party's service as a detached one does, but the zone is then looked
    // up again whatever the call's direction or connection.
    CloseCallingService(PartyTalk('A'), {}, false);
    if (!IsDestroyed()) OpenZoneLookup(CommaItem(FDestPhones, 0));
  } else if (party == 'B') {
    CloseCalledService(PartyTalk('B'), PartyNotes('B'), false);
  }
}

void tServiceExMTF::PassCallTimes(tRMTCall* call, char party) {
  // The local copy keeps the service alive if the host, while giving the tariff data, makes the
  // blank let go of it. Without data the service keeps the times it has.
  const std::shared_ptr<tBlankTarService> service =
      party == 'A' ? FCallingService : party == 'B' ? FCalledService : nullptr;
  int32_t a = 0, b = 0;
  int64_t c = 0, d = 0;
  if (service && call->GetTariffData(a, b, c, d)) service->SetCallTimes(a, b, c, d);
}

void tServiceExMTF::CallTarChanged(tRMTCall* call) {
  tRMTBlank::CallTarChanged(call);
  if (call && !IsDestroyed()) PassCallTimes(call, call->GetLetter());
}

void tServiceExMTF::CallReleased(tRMTCall* call) {
  tRMTBlank::CallReleased(call);
  if (!call || IsDestroyed()) return;
  const char party = call->GetLetter();
  if (party != 'A' && party != 'B') return;
  // The times must reach the service before it is finished below.
  PassCallTimes(call, party);
  if (IsDestroyed()) return;
  // Once the link is down, the release of either party's call closes the started services of both.
  // A service that was only created is closed just by its own party's call, with 0 seconds and as
  // abnormal, so that it charges nothing.
  if (call->GetLinkState() == kNotConnected) {
    if (InState(FCalledService, tTarServiceState::Started)) {
      CloseCalledServiceOnCallEnd(call->GetState());
    } else if (party == 'B' && InState(FCalledService, tTarServiceState::Created)) {
      CloseCalledService(0, {}, true);
    }
    // The calling service is looked at only now, because closing the called one may have let it
    // go; InState then answers no.
    if (InState(FCallingService, tTarServiceState::Started)) {
      CloseCallingServiceIfIdle(call->GetState());
    } else if (party == 'A' && InState(FCallingService, tTarServiceState::Created)) {
      CloseCallingService(0, {}, true);
    }
  }
  if (IsDestroyed()) return;
  if (party == 'B') {
    if (NeedsAction1F(*call, HV_ACT_ON_ENDED_SLM_B)) call->Action1F();
    return;
  }
  const int32_t state = call->GetState();
  if (state != kCallEnded && state != kCallIdle) return;
  // The order is archived at once only if the host asks for it, a connection exists and some talk
  // took place. Otherwise the order stays open and party A's call is made ready to be dialled
  // again.
  if (HostValue(HV_ARCHIVE_ON_RELEASE) == 1 && GetConnection() && GetTalkSeconds() > 0) {
    Archive(false);
  } else {
    tRMTDialAddressList* list = GetDialAddressList('A');
    tCallInfoRecord first{};
    const bool hasAddress = list && list->Count() > 0;
    // A copy is taken because the list is refilled by the next request for it. Without a local
    // phone the call's address is reset with a null pointer.
    if (hasAddress) first = *list->Item(0);
    call->SetDialAddress(hasAddress ? &first : nullptr);
    // After a talk, party B must not stay on the line alone while party A is released.
    if (GetTalkSeconds() > 0) {
      if (tRMTCall* callB = PartyCall('B'); callB && callB->GetLinkState() == kConnected)
        callB->Disconnect();
    }
  }
  if (!IsDestroyed() && call->IsIncoming() == 0 && NeedsAction1F(*call, HV_ACT_ON_ENDED_SLM_A)) call->Action1F();
}

// The answered party gets a fresh tariff service: the old one is finished as abnormal and a new
// one opened. If the talk is already running, the new service is started and updated at once, and
// then the other party's service is updated too. Any step that fails gives false.
bool tServiceExMTF::CallAnswered(tRMTCall* call) {
  const bool base = tRMTBlank::CallAnswered(call);
  if (!base || !call || IsDestroyed()) return false;
  const TDateTime t = GetEffectiveOrderTime();
  const char party = call->GetLetter();
  const int32_t talk = GetTalkSeconds();
  int32_t error = 0;
  if (party == 'B') {
    // The call has been answered, so a forced dial still waiting for the timer is dropped.
    FAutoDialB = false;
    CloseCalledService(PartyTalk('B'), PartyNotes('B'), true);
    if (!IsDestroyed() && HasCall('B')) OpenCalledService();
    const std::shared_ptr<tBlankTarService> called = FCalledService;
    if (IsDestroyed() || !called) return false;
    // Before the talk begins the service is only opened; OnHostEvent25 starts it later.
    if (talk <= 0) return GetTalkTimeLimit(error) > 0;
    const std::string notes = PartyNotes('B');
    bool ok = called->Start(call->GetChannel(), 0, true, notes, GetCalledTarPhone(), t) &&
              called->Update(PartyTalk('B'), true, false, 0, notes);
    if (const std::shared_ptr<tBlankTarService> calling = FCallingService;
        ok && calling && calling->GetState() != tTarServiceState::Created)
      ok = calling->Update(PartyTalk('A'), true, true, 0, {});
    return ok && GetTalkTimeLimit(error) > 0;
  }
  if (party == 'A') {
    FAutoDialA = false;
    CloseCallingService(PartyTalk('A'), {}, true);
    if (IsDestroyed()) return false;
    std::string callerNumber;
    GetCallerNumber(callerNumber);
    // The zone is looked up again only when the calling phone differs from the number the host
    // reports for the caller.
    if (const std::string phone = GetCallingPhone(); phone != callerNumber) OpenZoneLookup(phone);
    if (!IsDestroyed() && PartyCall('A')) OpenCallingService();
    const std::shared_ptr<tBlankTarService> calling = FCallingService;
    if (IsDestroyed() || !calling) return false;
    // Unlike party B's branch, this one does not ask for the talk limit before the talk.
    if (talk <= 0) return true;
    bool ok = calling->Start(call->GetChannel(), 0, true, {}, GetTarCallingPhone(), t) &&
              calling->Update(PartyTalk('A'), true, false, 0, {});
    if (const std::shared_ptr<tBlankTarService> called = FCalledService;
        ok && called && called->GetState() != tTarServiceState::Created)
      ok = called->Update(PartyTalk('B'), true, true, 0, PartyNotes('B'));
    return ok && GetTalkTimeLimit(error) > 0;
  }
  return base;
}

void tServiceExMTF::TalkStarted() {
  tRMTBlank::TalkStarted();
  if (tRMTCall* callA = PartyCall('A')) {
    // The value is first reset to -1 and replaced by the host's setting only if the call is not
    // connected.
    callA->SetValue14(-1);
    const int32_t link = callA->GetLinkState();
    if (link == kNotConnected) {
      callA->SetValue14(HostValue(HV_UNCONNECTED_A_VALUE14));
    } else if (link == kConnected && callA->IsIncoming() == 0 && !FCallingService) {
      OpenCallingService();
    }
  }
  if (IsDestroyed()) return;
  if (tRMTCall* callB = PartyCall('B')) {
    const int32_t link = callB->GetLinkState();
    if (link == kNotConnected) {
      callB->SetValue14(HostValue(HV_UNCONNECTED_B_VALUE14));
    } else if (link == kConnected && !FCalledService) {
      // A connected party whose service is missing gets it here, since OnHostEvent25 releases the
      // connection when a needed service is absent. An incoming party A is passed over above
      // because that handler can do without its service.
      OpenCalledService();
    }
  }
  for (char party : {'A', 'B'}) {
    if (IsDestroyed()) return;
    if (tRMTCall* call = PartyCall(party); call && call->GetValue13() >= 0) call->SetFlag1D(0);
  }
}

void tServiceExMTF::ReleaseConnectionNow() {
  if (tRMTConn* conn = GetConnection()) conn->Release();
}

void tServiceExMTF::OnHostEvent25() {
  tRMTCall* callB = PartyCall('B');
  tRMTCall* callA = PartyCall('A');
  const bool incomingA = callA && callA->IsIncoming() != 0;
  if (Interrupted()) return;
  // The services are looked at after the questions above: the host may have finished one
  // while it answered them.
  const std::shared_ptr<tBlankTarService> called = FCalledService;
  // Both calls and the called side's service are required; the calling side's service may be
  // missing only when party A called in.
  if (!callB || !called || !callA || (!incomingA && !FCallingService)) {
    ReleaseConnectionNow();
    return;
  }
  // FServiceStart is stored only after success, so a repeated event reuses the first start time,
  // while a failed attempt leaves nothing behind.
  const TDateTime t = FServiceStart > 0 ? FServiceStart : Now();
  const int32_t talk = GetTalkSeconds();
  const std::string notes = PartyNotes('B');
  bool ok = true;
  if (called->GetState() == tTarServiceState::Created)
    ok = called->Start(GetCalledChannel(), 0, false, notes, GetCalledTarPhone(), t);
  if (ok && (talk > 0 || !notes.empty()))
    ok = called->Update(PartyTalk('B'), false, true, 0, notes);
  // The close reason is set even when the start or update failed, and stays until OnHostEvent27
  // replaces it with 8.
  FCalledCloseReason = 9;
  if (const std::shared_ptr<tBlankTarService> calling = FCallingService; ok && calling) {
    if (calling->GetState() == tTarServiceState::Created)
      ok = calling->Start(GetCallingChannel(), 0, false, {}, GetTarCallingPhone(), t);
    // Party A has no service notes, so only talk already spent calls for an update here, while
    // notes alone are enough for party B.
    if (ok && talk > 0) ok = calling->Update(PartyTalk('A'), false, true, 0, {});
    FCallingCloseReason = 9;
  }
  // An order destroyed, archived or annulled meanwhile is left as it is: its connection is not
  // released here and no start time is stored.
  if (Interrupted()) return;
  if (!ok) {
    ReleaseConnectionNow();
    return;
  }
  FServiceStart = t;
  // A talk start that is already set is kept, so it marks the first start of the order.
  if (FTalkStart <= 0) FTalkStart = FServiceStart;
  // The base's part runs last here, not first as in the other handlers, so it is reached only when
  // the services are running.
  tRMTBlank::OnHostEvent25();
}

void tServiceExMTF::OnHostEvent26(uint8_t value) {
  tRMTBlank::OnHostEvent26(value);
  if (value != 1) return;
  const std::shared_ptr<tBlankTarService> called = FCalledService;
  // Only the called side decides: a missing service or a failed update releases the connection,
  // while the result of the calling side's update is not looked at.
  const bool ok = called && called->Update(PartyTalk('B'), false, true, 0, PartyNotes('B'));
  if (const std::shared_ptr<tBlankTarService> calling = FCallingService)
    calling->Update(PartyTalk('A'), false, true, 0, {});
  if (!ok && !Interrupted()) ReleaseConnectionNow();
}

void tServiceExMTF::OnHostEvent27(int32_t kind, int32_t value) {
  tRMTBlank::OnHostEvent27(kind, value);
  // The services are brought up to date before the close reasons change, except for kind 2.
  if (kind != 2) UpdateTarServices();
  if (IsDestroyed()) return;
  if (InState(FCalledService, tTarServiceState::Started)) FCalledCloseReason = 8;
  if (InState(FCallingService, tTarServiceState::Started)) FCallingCloseReason = 8;
  NotifyCallsOfFinish(kind);
}

void tServiceExMTF::NotifyCallsOfFinish(int32_t kind) {
  // Kind 1 tells both calls, kind 3 treats the parties differently, and any other kind tells
  // neither.
  if (kind == 1) {
    for (char party : {'A', 'B'}) {
      if (IsDestroyed()) return;
      if (tRMTCall* call = PartyCall(party)) call->SetValue1C(4);
    }
  } else if (kind == 3) {
    if (tRMTCall* callA = PartyCall('A')) callA->SetValue1C(9);
    if (IsDestroyed()) return;
    if (tRMTCall* callB = PartyCall('B'); callB && callB->IsIncoming() == 0) callB->Action1F();
  }
}

void tServiceExMTF::OnHostEvent2C() {
  tRMTBlank::OnHostEvent2C();
  // The cache is emptied before the status is looked at, so this happens for closed orders too.
  if (FPhoneCache) FPhoneCache->clear();
  const int32_t status = GetStatus();
  if (status == bsPostponed || status == bsArchived || status == bsAnnulled) return;
  if (GetAccountAccess() == 2) {
    tRMTCall* callA = PartyCall('A');
    // The account is authorised again only while party A is absent or not connected, so a
    // connected caller is not disturbed.
    if (!IsDestroyed() && (!callA || callA->GetLinkState() == kNotConnected)) Authorize(false);
  }
  if (!IsDestroyed()) Refresh();
}

// Only the first newly added phone is tried. If it is not among the party's addresses, or the call
// may not be changed now, newPhones stays as it is and the next CheckTalkLimit tries again.
void tServiceExMTF::ForceAutoDial(char party, std::string& newPhones, bool& autoDial) {
  const std::string phone = CommaItem(newPhones, 0);
  if (phone.empty() || !CanChangeCall(party)) return;
  tRMTCall* call = PartyCall(party);
  if (!call || IsDestroyed()) return;
  tRMTDialAddressList* list = GetDialAddressList(party);
  for (int32_t i = 0; list && i < list->Count(); ++i) {
    if (ShortText(list->Item(i)->longText) != phone) continue;
    tCallInfoRecord address = *list->Item(i);
    // The phone is cleared before the host is called, so that a nested check does not redirect the
    // call a second time. The address was copied for a similar reason: the list may be refilled
    // meanwhile.
    newPhones.clear();
    call->Action1F();
    call->SetDialAddress(&address);
    call->SetFlag18(0);
    // The dial itself is left to OnTimer, which waits until the call has let go of its channel.
    autoDial = true;
    return;
  }
}

bool tServiceExMTF::CheckTalkLimit() {
  const bool base = tRMTBlank::CheckTalkLimit();
  if (!base || IsDestroyed()) return base;
  ForceAutoDial('B', FNewDestPhones, FAutoDialB);
  if (!IsDestroyed()) ForceAutoDial('A', FNewLocalPhones, FAutoDialA);
  // The forced dials do not affect the answer, which is the base's alone.
  return base;
}

void tServiceExMTF::StartForcedDial(char party, bool& autoDial) {
  if (!autoDial) return;
  tRMTCall* call = PartyCall(party);
  // While the call still holds a channel the flag stays set, and each timer tick looks again; a
  // channel of -1 means it is free to dial.
  if (!call || call->GetChannel() != -1) return;
  WriteLog(std::string("Forced AutoDial ") + party);
  autoDial = false;
  call->SetFlag1D(0);
}

void tServiceExMTF::OnTimer() {
  tRMTBlank::OnTimer();
  StartForcedDial('B', FAutoDialB);
  if (IsDestroyed()) return;
  StartForcedDial('A', FAutoDialA);
  if (IsDestroyed()) return;
  // Refused finishes are sent again before the open services are updated.
  RetryFinishesOnTimer();
  if (IsDestroyed()) return;
  const int32_t talk = GetTalkSeconds();
  bool updated = false;  // a request 50 went out: an update that changed nothing sends none
  const auto periodic = [&](const std::shared_ptr<tBlankTarService>& service, char party) {
    if (!service || !service->IsStarted() || Interrupted()) return;
    const int32_t period = service->GetUpdatePeriod();
    // An update falls due one second into each period: with a period of 60, at 1, 61 and 121 talk
    // seconds. Periods of 5 seconds or less send none.
    if (period <= 5 || talk <= 0 || talk % period != 1) return;
    const int32_t sent = service->GetUpdatesSent();
    service->Update(PartyTalk(party), false, false, 0, PartyNotes(party));
    if (service->GetUpdatesSent() != sent) updated = true;
  };
  // A copy is passed because the lambda takes a reference: the host may make the blank drop its
  // own pointer during the update, and the service must outlive that.
  periodic(std::shared_ptr<tBlankTarService>(FCalledService), 'B');
  periodic(std::shared_ptr<tBlankTarService>(FCallingService), 'A');
  if (IsDestroyed() || !IsShownInForm()) return;
  // The connection is asked for its state only if no update went out, since an update refreshes
  // the window anyway.
  tRMTConn* conn = updated ? nullptr : GetConnection();
  if (updated || (conn && conn->GetConnState() == 1)) RefreshTalkInfo();
}

void tServiceExMTF::RefreshTalkInfo() {
  // FForm is used only while the blank is shown in a window.
  if (IsShownInForm()) FForm->RefreshTalkInfo();
}
