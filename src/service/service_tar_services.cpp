// The service blank's two tariff services: the calling side's for party A, and the called
// side's for party B, which carries the service notes. Each is owned by the blank from a
// successful open until the host took its finish: a service whose finish the host refused
// waits among the pending finishes and is sent again, so each one is finished exactly once
// and none is dropped. What a party's finished services charged is remembered, so that a
// later service of the same party asks only for the rest of the talk and the notes.
#include <algorithm>
#include <limits>

#include "proxies/rmt_call.h"
#include "proxies/send_to_host.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/format.h"
#include "support/program_log.h"
#include "tariff/blank_tar_service.h"
#include "tariff/tariff_request.h"

namespace {
constexpr int32_t kAbnormal = 501;
constexpr int32_t kCallingSide = 2, kCalledSide = 0;
constexpr int32_t kDebitAccount = 0;  // the account record's type; credit and unlimited go below 0
// The timer sends a refused finish again every so many ticks, until the service has had so
// many tries in all; the operator's archive and annulment and the blank's end always try.
constexpr int32_t kFinishRetryTicks = 10;
constexpr int32_t kTimerFinishTries = 6;
const char* const kFinishRefused = "Тарификация не приняла завершение услуги!";

bool IsStarted(const tBlankTarService* service) { return service && service->IsStarted(); }

bool IsOpenedOnly(const tBlankTarService* service) {
  return service && service->GetState() == tTarServiceState::Created;
}
}  // namespace

tBlankTarService* tServiceExMTF::CreateTarService(const std::string& callText,
                                                  const std::string& phone, bool callingSide,
                                                  int32_t channel) {
  TDateTime& lastStart = FLastServiceStart[callingSide ? 0 : 1];
  TDateTime start = CutToSecond(Now());
  if (lastStart != 0 && start <= lastStart) start = CutToSecond(lastStart + 1.5 / 86400.0);
  auto service = std::make_unique<tBlankTarService>(
      *this, channel, callingSide ? GetServNotes() : PartyNotes('B'), callText, phone, start,
      FTarServiceKind, callingSide ? kCallingSide : kCalledSide);
  lastStart = start;
  if (service->GetState() != tTarServiceState::NotCreated) return service.release();
  FLastError = SessionErrorText();
  return nullptr;
}

bool tServiceExMTF::OpenPartyService(char party) {
  const bool callingSide = party == 'A';
  std::shared_ptr<tBlankTarService>& service = callingSide ? FCallingService : FCalledService;
  tRMTCall* call = PartyCall(party);
  if (!call) return false;
  const std::string callText = call->GetDialText();
  const std::string phone = callingSide ? GetTarCallingPhone() : GetCalledTarPhone();
  const int32_t channel = call->GetChannel();
  if (!MayOpenService(party)) return false;
  // A service still open would be lost: finish it first.
  if (service) ClosePartyService(party, 0, {}, true);
  const bool kept = OpenService(party, callText, phone, channel);
  if (kept) call->SetFlag18(0);
  if (!IsDestroyed()) ShowLastError();
  return kept;
}

bool tServiceExMTF::MayOpenService(char party) {
  // A message the host sends while it answers request 30 may open the party's service again:
  // the same request once more, which the host would take for this one delivered twice. A
  // closed order charges nothing more.
  return !FOpening[party == 'A' ? 0 : 1] && !Interrupted();
}

bool tServiceExMTF::OpenService(char party, const std::string& callText, const std::string& phone,
                                int32_t channel) {
  if (!MayOpenService(party)) return false;
  bool& opening = FOpening[party == 'A' ? 0 : 1];
  opening = true;
  std::unique_ptr<tBlankTarService> opened(
      CreateTarService(callText, phone, party == 'A', channel));
  opening = false;
  return opened && KeepOpenedService(party, std::move(opened));
}

// The host may have called back in while it answered request 30: destroyed the blank (whose
// end finished what it held then), closed the order, or opened another service for the same
// party. Each of them is still finished exactly once: one that took the place meanwhile is
// finished first, and the new one at once when the blank is gone or the order closed. For a
// blank that is gone this is the one request that still goes out after its destroy: the
// service came back only then, and a service left open is charged what its request 30
// reported when its reservation expires.
bool tServiceExMTF::KeepOpenedService(char party, std::unique_ptr<tBlankTarService> opened) {
  const bool callingSide = party == 'A';
  std::shared_ptr<tBlankTarService>& service = callingSide ? FCallingService : FCalledService;
  while (service) ClosePartyService(party, 0, {}, true);
  service = std::move(opened);
  (callingSide ? FCallingCloseReason : FCalledCloseReason) = 0;
  if (!Interrupted()) return true;
  const tActingScope settling(nullptr);
  ClosePartyService(party, 0, {}, true);
  return false;
}

bool tServiceExMTF::OpenCallingService() { return OpenPartyService('A'); }
bool tServiceExMTF::OpenCalledService() { return OpenPartyService('B'); }

tServiceExMTF::tPartyCharge& tServiceExMTF::ChargedFor(char party) {
  return FCharged[party == 'A' ? 0 : 1];
}

int32_t tServiceExMTF::PartyTalk(char party) {
  return std::max(GetTalkSeconds() - ChargedFor(party).seconds, 0);
}

std::string tServiceExMTF::PartyNotes(char party) {
  if (party != 'B') return {};
  const std::string& charged = ChargedFor('B').notes;
  return charged.empty() ? GetServNotes() : CommaRemoved(GetServNotes(), charged);
}

bool tServiceExMTF::NotesCharged() {
  if (!ChargedFor('B').notes.empty()) return true;
  const std::string notes = PartyNotes('B');
  return !notes.empty() && CalledServicePaid(PartyTalk('B'), notes);
}

bool tServiceExMTF::CalledServicePaid(int32_t talk, const std::string& notes) {
  if (!FCalledService || !FCalledService->Charged(talk, notes)) return false;
  if (FCalledService->GetBalance() >= 0) return true;
  // Only a debit account needs the money there (the account record as request 21 read it
  // when the account was authorised).
  const tTarAccountRequest* account = FTarSession ? FTarSession->GetAccount() : nullptr;
  return account && account->accountType != kDebitAccount;
}

void tServiceExMTF::RecordCharge(const tFinish& finish) {
  if (!finish.charges) return;
  tPartyCharge& charged = ChargedFor(finish.party);
  charged.seconds = int32_t(std::min<int64_t>(int64_t(charged.seconds) + finish.duration,
                                              std::numeric_limits<int32_t>::max()));
  if (!finish.notes.empty()) charged.notes = CommaAppend(charged.notes, finish.notes);
  charged.finished = true;
}

bool tServiceExMTF::FinishService(char party, int32_t duration, int32_t reason,
                                  const std::string& notes, bool charges) {
  std::shared_ptr<tBlankTarService>& slot = party == 'A' ? FCallingService : FCalledService;
  // Let go before the request: the host may call back in while it answers, and open another
  // service for the party meanwhile. What the finish charges counts from the moment it goes
  // out (a refused one is sent again as it is), so that such a service asks only for the rest.
  tFinish finish{std::move(slot), party, charges, duration, notes};
  if (finish.service->IsOpen()) RecordCharge(finish);
  ++FFinishesInFlight;
  const bool done = finish.service->Finish(duration, reason, 0, notes);
  --FFinishesInFlight;
  if (!done && finish.service->GetState() == tTarServiceState::FinishPending) {
    // A blank destroyed meanwhile sends nothing more: the host settles the reservation.
    if (IsDestroyed())
      LogUnfinished(*finish.service);
    else
      FPendingFinishes.push_back(std::move(finish));
  }
  if (!IsDestroyed()) FLastError = SessionErrorText();
  return done;
}

void tServiceExMTF::LogUnfinished(const tBlankTarService& service) {
  WriteLog(Format("Tariff service %d of blank %d left unfinished: request 60 refused %d times",
                  {service.GetServiceId(), GetOrderNo(), service.GetFinishTries()}));
}

bool tServiceExMTF::HasPendingFinishes() const {
  return !FPendingFinishes.empty() || FFinishesInFlight > 0;
}

bool tServiceExMTF::RetryPendingFinishes(bool fromTimer) {
  // The host may call back in while it answers and retry, add or end pending finishes
  // itself: the services are taken from a copy and looked up again after each request.
  std::vector<std::shared_ptr<tBlankTarService>> services;
  for (const tFinish& finish : FPendingFinishes) services.push_back(finish.service);
  for (const std::shared_ptr<tBlankTarService>& service : services) {
    if (fromTimer && service->GetFinishTries() >= kTimerFinishTries) continue;
    ++FFinishesInFlight;
    const bool done = service->RetryFinish();
    --FFinishesInFlight;
    if (!done) continue;
    const auto it = std::find_if(FPendingFinishes.begin(), FPendingFinishes.end(),
                                 [&](const tFinish& f) { return f.service == service; });
    if (it != FPendingFinishes.end()) FPendingFinishes.erase(it);
  }
  return !HasPendingFinishes();
}

bool tServiceExMTF::FinishesSettled() {
  if (!HasPendingFinishes()) return true;
  FLastError = SessionErrorText();
  if (FLastError.empty()) FLastError = kFinishRefused;
  return false;
}

void tServiceExMTF::RetryFinishesOnTimer() {
  if (FPendingFinishes.empty()) {
    FTicksToFinishRetry = kFinishRetryTicks;
    return;
  }
  if (--FTicksToFinishRetry > 0) return;
  FTicksToFinishRetry = kFinishRetryTicks;
  RetryPendingFinishes(true);
}

void tServiceExMTF::ClosePartyService(char party, int32_t duration, const std::string& notes,
                                      bool abnormal) {
  const bool callingSide = party == 'A';
  std::shared_ptr<tBlankTarService>& service = callingSide ? FCallingService : FCalledService;
  if (!service) return;
  // A service opened but never started charges nothing, nor does an abnormal finish.
  const bool opened = IsOpenedOnly(service.get());
  const int32_t reason =
      (callingSide ? FCallingCloseReason : FCalledCloseReason) + (abnormal ? kAbnormal : 0);
  FinishService(party, opened ? 0 : duration, reason, opened ? std::string() : notes,
                !opened && !abnormal);
}

void tServiceExMTF::CloseCallingService(int32_t duration, const std::string& notes, bool abnormal) {
  ClosePartyService('A', duration, notes, abnormal);
}

void tServiceExMTF::CloseCalledService(int32_t duration, const std::string& notes, bool abnormal) {
  ClosePartyService('B', duration, notes, abnormal);
}

void tServiceExMTF::CloseCallingServiceIfIdle(int32_t reason) {
  if (IsOpenedOnly(FCallingService.get())) FinishService('A', 0, reason, {}, false);
}

void tServiceExMTF::CloseCalledServiceOnCallEnd(int32_t reason) {
  if (IsStarted(FCalledService.get())) {
    FCalledCloseReason = reason;
    const std::shared_ptr<tBlankTarService> service = FCalledService;
    service->Update(PartyTalk('B'), false, false, 0, PartyNotes('B'));
    FLastError = SessionErrorText();
  } else if (IsOpenedOnly(FCalledService.get())) {
    FinishService('B', 0, reason, {}, false);
  }
}

void tServiceExMTF::UpdateTarServices() {
  if (const std::shared_ptr<tBlankTarService> called = FCalledService; IsStarted(called.get()))
    called->Update(PartyTalk('B'), false, true, 0, PartyNotes('B'));
  if (IsDestroyed()) return;
  if (const std::shared_ptr<tBlankTarService> calling = FCallingService; IsStarted(calling.get()))
    calling->Update(PartyTalk('A'), false, true, 0, {});
}

void tServiceExMTF::Ending() {
  ReleaseWindow();
  CloseCallingService(GetTalkSeconds(), {}, true);
  CloseCalledService(GetTalkSeconds(), {}, true);
  // The last try for the finishes the host refused; what it still refuses stays reserved
  // on the host until the reservation expires there, and is written to the log.
  RetryPendingFinishes(false);
  for (const tFinish& finish : FPendingFinishes) LogUnfinished(*finish.service);
  FPendingFinishes.clear();
  tRMTBlank::Ending();
}
