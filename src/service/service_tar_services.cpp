// The service blank's two tariff services: the calling side's for party A, and the called
// side's for party B, which carries the service notes. Each is owned by the blank from a
// successful open until it is finished; a finished service is let go at once, so each one
// is finished exactly once.
#include "proxies/rmt_call.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "tariff/blank_tar_service.h"

namespace {
constexpr int32_t kAbnormal = 501;
constexpr int32_t kCallingSide = 2, kCalledSide = 0;

bool IsStarted(const tBlankTarService* service) { return service && service->IsStarted(); }

bool IsOpenedOnly(const tBlankTarService* service) {
  return service && service->GetState() == tTarServiceState::Created;
}
}  // namespace

tBlankTarService* tServiceExMTF::CreateTarService(const std::string& callText,
                                                  const std::string& phone, bool callingSide,
                                                  int32_t channel) {
  auto service = std::make_unique<tBlankTarService>(
      *this, channel, GetServNotes(), callText, phone, Now(), FTarServiceKind,
      callingSide ? kCallingSide : kCalledSide);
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
  if (IsDestroyed()) return false;
  // A service still open would be lost: finish it first.
  if (service) ClosePartyService(party, 0, {}, true);
  std::unique_ptr<tBlankTarService> opened(CreateTarService(callText, phone, callingSide, channel));
  const bool kept = opened && KeepOpenedService(party, std::move(opened));
  if (kept) call->SetFlag18(0);
  if (!IsDestroyed()) ShowLastError();
  return kept;
}

// The host may have called back in while it answered request 30: destroyed the blank (whose
// end finished what it held then) or opened another service for the same party. Each of
// them is still finished exactly once: one that took the place meanwhile is finished first,
// and the new one at once when the blank is gone.
bool tServiceExMTF::KeepOpenedService(char party, std::unique_ptr<tBlankTarService> opened) {
  const bool callingSide = party == 'A';
  std::shared_ptr<tBlankTarService>& service = callingSide ? FCallingService : FCalledService;
  while (service) ClosePartyService(party, 0, {}, true);
  service = std::move(opened);
  (callingSide ? FCallingCloseReason : FCalledCloseReason) = 0;
  if (!IsDestroyed()) return true;
  ClosePartyService(party, 0, {}, true);
  return false;
}

bool tServiceExMTF::OpenCallingService() { return OpenPartyService('A'); }
bool tServiceExMTF::OpenCalledService() { return OpenPartyService('B'); }

void tServiceExMTF::FinishService(std::shared_ptr<tBlankTarService>& service, int32_t duration,
                                  int32_t reason, const std::string& notes) {
  // Let go before the request: the host may call back in while it answers.
  std::shared_ptr<tBlankTarService> finishing = std::move(service);
  finishing->Finish(duration, reason, 0, notes);
  FLastError = SessionErrorText();
}

void tServiceExMTF::ClosePartyService(char party, int32_t duration, const std::string& notes,
                                      bool abnormal) {
  const bool callingSide = party == 'A';
  std::shared_ptr<tBlankTarService>& service = callingSide ? FCallingService : FCalledService;
  if (!service) return;
  // A service opened but never started charges nothing.
  const bool opened = IsOpenedOnly(service.get());
  const int32_t reason = (callingSide ? FCallingCloseReason : FCalledCloseReason) +
                         (abnormal ? kAbnormal : 0);
  FinishService(service, opened ? 0 : duration, reason, opened ? std::string() : notes);
}

void tServiceExMTF::CloseCallingService(int32_t duration, const std::string& notes,
                                        bool abnormal) {
  ClosePartyService('A', duration, notes, abnormal);
}

void tServiceExMTF::CloseCalledService(int32_t duration, const std::string& notes, bool abnormal) {
  ClosePartyService('B', duration, notes, abnormal);
}

void tServiceExMTF::CloseCallingServiceIfIdle(int32_t reason) {
  if (IsOpenedOnly(FCallingService.get())) FinishService(FCallingService, 0, reason, {});
}

void tServiceExMTF::CloseCalledServiceOnCallEnd(int32_t reason) {
  if (IsStarted(FCalledService.get())) {
    FCalledCloseReason = reason;
    const std::shared_ptr<tBlankTarService> service = FCalledService;
    service->Update(GetTalkSeconds(), false, false, 0, GetServNotes());
    FLastError = SessionErrorText();
  } else if (IsOpenedOnly(FCalledService.get())) {
    FinishService(FCalledService, 0, reason, {});
  }
}

void tServiceExMTF::UpdateTarServices() {
  if (const std::shared_ptr<tBlankTarService> called = FCalledService; IsStarted(called.get()))
    called->Update(GetTalkSeconds(), false, true, 0, GetServNotes());
  if (IsDestroyed()) return;
  if (const std::shared_ptr<tBlankTarService> calling = FCallingService; IsStarted(calling.get()))
    calling->Update(GetTalkSeconds(), false, true, 0, {});
}

void tServiceExMTF::Ending() {
  ReleaseWindow();
  CloseCallingService(GetTalkSeconds(), {}, true);
  CloseCalledService(GetTalkSeconds(), {}, true);
  tRMTBlank::Ending();
}
