// The service blank's operations: opening by the host, the execution checks and execution,
// archiving and annulment with the charging of the ordered services, and the release of the
// calls. Every refusal leaves its text in FLastError.
#include "blank/blank_history.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_conn.h"
#include "proxies/rmt_dial_address_list.h"
#include "proxies/rmt_session.h"
#include "service/channel_texts.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "tariff/blank_tar_service.h"

namespace {
constexpr int32_t kConnected = 2;  // a call's link state
const char* const kNoCaller = "Нет вызывающего абонента!";
const char* const kNoCalledPhone = "Не введен телефон вызываемого абонента!";
const char* const kTalkHappened = "Нельзя аннулировать бланки с состоявшимся разговором!";
const char* const kNoMoney = "Недостаточно денег для оплаты услуг!";
const char* const kAlreadyArchived = "Бланк уже архивирован!";
const char* const kAlreadyAnnulled = "Бланк уже аннулирован!";
const char* const kTariffAsked = "Тарификация ещё не ответила на запрос по бланку!";
}  // namespace

// A blank without a handle is left untouched. A failed authorization of a stored order shows its
// text but does not stop the opening, which still reaches the in-service status.
void tServiceExMTF::Opened(bool fromStoredData) {
  if (FHandle == 0) return;
  if (fromStoredData) {
    if (tRMTCall* callA = PartyCall('A')) {
      if (tRMTSession* session = GetSession()) session->AttachCall(callA, 'A');
    } else if (const std::string first = CommaItem(FDestPhones, 0); !first.empty()) {
      OpenZoneLookup(first);
    }
    if (IsDestroyed()) return;
    FHistory->Add("Взят оператором " + std::to_string(GetCurOper()), Now());
    if (GetAccountAccess() == 0 && !Authorize(false) && !IsDestroyed()) {
      SetInfoText(FLastError);
      ShowLastError();
    }
  } else {
    FHistory->Add("Создан оператором " + std::to_string(GetCurOper()), Now());
  }
  if (IsDestroyed()) return;
  SetStatus(bsInService);
  FillDirectories();
  // With access 0 the account text is not written, so a refusal shown above stays visible.
  if (!IsDestroyed() && GetAccountAccess() != 0) SetInfoText(RenderAccountInfo());
}

bool tServiceExMTF::CanExecute() {
  if (!tRMTBlank::CanExecute()) return false;
  const bool quiet = IsFormUpdating();
  if (GetAccountAccess() == 0) {
    if (!quiet && FLastError.empty()) FLastError = kNotAuthorizedText;
    return false;
  }
  const bool callerKnown = !FLocalPhones.empty() || IsSelfDialChannel(FNumLKA) || PartyCall('A');
  if (!callerKnown) {
    if (!quiet) FLastError = kNoCaller;
    return false;
  }
  tRMTCall* callB = PartyCall('B');
  if (callB && callB->GetLinkState() == kConnected) return true;
  tRMTDialAddressList* listB = GetDialAddressList('B');
  if (listB && listB->Count() > 0) return true;
  if (!quiet) FLastError = kNoCalledPhone;
  return false;
}

bool tServiceExMTF::Execute() {
  FLastError.clear();
  bool result = false;
  if (GetAccountAccess() != 2 && !Authorize(true)) {
    if (IsDestroyed()) return false;
    if (GetAccountAccess() == 0) SetInfoText(FLastError);
    ShowLastError();
  }
  // Only access 2 may execute. Any other level ends here, even if Authorize succeeded.
  if (IsDestroyed() || GetAccountAccess() != 2) return false;
  // With a connection present the checks are skipped, because the order is already running.
  if (GetConnection() || CanExecute()) {
    FLastError.clear();
    if (!GetConnection()) {
      // New phones matter to ForceAutoDial only during a running order. Before the first execution
      // they are dropped, so that they do not trigger a forced dial later.
      FNewLocalPhones.clear();
      FNewDestPhones.clear();
    }
    result = tRMTBlank::Execute();
  } else {
    ShowLastError();
  }
  // This tests the connection and not the result: if none came about, the access is asked for
  // again with Authorize(false).
  if (!IsDestroyed() && !GetConnection()) {
    ShowLastError();
    Authorize(false);
  }
  return result;
}

bool tServiceExMTF::CheckAnnul(std::string& text) {
  text = FLastError;
  UpdateTarServices();
  if (Interrupted()) return false;
  bool result = true;
  if (tRMTConn* conn = GetConnection(); conn && conn->GetConnState() == 1) {
    result = false;
    if (const std::shared_ptr<tBlankTarService> called = FCalledService;
        called && called->IsStarted())
      called->Update(PartyTalk('B'), false, false, 0, PartyNotes('B'));
  }
  if (Interrupted()) return false;
  if (!FCalledService || FCalledService->GetState() == tTarServiceState::Created) {
    if (GetAccountAccess() == 0) Authorize(false);
    if (Interrupted()) return false;
    text = FLastError;
  }
  if (GetTalkSeconds() > 0) {
    text = kTalkHappened;
    return false;
  }
  return result;
}

// Releases the connection unless it is already in keptState, which is 0 for Annul and 1 for
// Archive. hadConnection tells whether one existed before the release, and the callers disconnect
// A only in that case.
void tServiceExMTF::ReleaseConnection(int32_t keptState, bool& hadConnection) {
  tRMTConn* conn = GetConnection();
  hadConnection = conn != nullptr;
  if (conn && conn->GetConnState() != keptState) conn->Release();
}

bool tServiceExMTF::RefusedAsClosed() {
  const int32_t status = GetStatus();
  if (status != bsArchived && status != bsAnnulled) return false;
  FLastError = status == bsArchived ? kAlreadyArchived : kAlreadyAnnulled;
  return true;
}

bool tServiceExMTF::RefusedWhileAsking() {
  if (!FOpening[0] && !FOpening[1] && !FRefusing) return false;
  FLastError = kTariffAsked;
  return true;
}

bool tServiceExMTF::CloseBothForGood(int32_t status, const char* historyLine) {
  // A service the host opened for party A while it answered (a talk start) charges nothing.
  CloseCallingService(PartyTalk('A'), {}, false);
  if (Interrupted()) return false;
  if (tRMTCall* callB = PartyCall('B')) DisconnectCall(callB, FCalledService);
  if (Interrupted()) return false;
  CloseCalledService(PartyTalk('B'), PartyNotes('B'), false);
  // The order ends only once the host took the finish of everything it charged.
  if (Interrupted() || !FinishesSettled()) return false;
  SetExecTime(FTalkStart > 0 ? FTalkStart : Now());
  SetStatus(status);
  FHistory->Add(historyLine, Now());
  return true;
}

bool tServiceExMTF::Annul(bool keepCallA) { return EndOrder(bsAnnulled, keepCallA); }
bool tServiceExMTF::Archive(bool keepCallA) { return EndOrder(bsArchived, keepCallA); }

bool tServiceExMTF::EndOrder(int32_t status, bool keepCallA) {
  if (RefusedAsClosed() || RefusedWhileAsking()) return false;
  const bool result = status == bsArchived ? ArchiveOrder(keepCallA) : AnnulOrder(keepCallA);
  if (IsDestroyed()) return false;
  if (!IsOrderClosed()) return result;
  // Closed by this operation, or by one the host sent while this one called out.
  if (GetStatus() == status) return FEndAnswer;
  RefusedAsClosed();
  return false;
}

bool tServiceExMTF::AnnulOrder(bool keepCallA) {
  FLastError.clear();
  RetryPendingFinishes(false);
  if (Interrupted()) return false;
  bool hadConnection = false;
  ReleaseConnection(0, hadConnection);
  if (Interrupted()) return false;
  const bool wasShown = IsShownInForm();
  Hide();
  ReturnCallToSession();
  if (Interrupted()) return false;
  std::string text;
  if (!CheckAnnul(text)) {
    FLastError = text;
    if (wasShown && !Interrupted()) {
      Show(0);
      ShowLastError();
    }
    return false;
  }
  if (Interrupted()) return false;
  if (tRMTCall* callA = PartyCall('A'); callA && !keepCallA && hadConnection)
    DisconnectCall(callA, FCallingService);
  if (Interrupted()) return false;
  CloseCallingService(PartyTalk('A'), {}, false);
  if (Interrupted()) return false;
  bool result = false;
  if (FinishesSettled()) {
    // Services already paid are charged, not refused; a refusal the host did not register
    // leaves the order as it was.
    bool closable = false;
    if (NotesCharged()) {
      closable = ChargeServices();
    } else {
      const tRefusal refusal = RegisterRefusalOfServices();
      if (Interrupted()) return false;
      if (IsShownInForm()) ShowLastError();
      closable = refusal == tRefusal::Registered ||
                 (refusal == tRefusal::NoAccess && ChargeServices());
    }
    if (closable && !Interrupted() && CloseBothForGood(bsAnnulled, "Аннулирован")) {
      FEndAnswer = false;
      result = FEndAnswer = tRMTBlank::Annul(keepCallA);
    }
  }
  if (!result && !Interrupted()) {
    Show(0);
    ShowLastError();
  }
  return result;
}

bool tServiceExMTF::ArchiveOrder(bool keepCallA) {
  FLastError.clear();
  RetryPendingFinishes(false);
  if (Interrupted()) return false;
  bool hadConnection = false;
  ReleaseConnection(1, hadConnection);
  if (Interrupted()) return false;
  ReturnCallToSession();
  if (Interrupted()) return false;
  if (tRMTCall* callA = PartyCall('A'); callA && !keepCallA && hadConnection)
    DisconnectCall(callA, FCallingService);
  if (Interrupted()) return false;
  CloseCallingService(PartyTalk('A'), {}, false);
  if (Interrupted()) return false;
  if (!FinishesSettled()) {
    if (IsShownInForm()) ShowLastError();
    return false;
  }
  if (!ChargeServices() || Interrupted()) return false;
  if (!CloseBothForGood(bsArchived, "Архивирован")) {
    if (!Interrupted() && IsShownInForm()) ShowLastError();
    return false;
  }
  FEndAnswer = false;
  FEndAnswer = tRMTBlank::Archive(keepCallA);
  return FEndAnswer;
}

bool tServiceExMTF::ChargeServices() {
  bool result = ChargeNotes();
  if (!IsDestroyed() && IsShownInForm()) ShowLastError();
  return result;
}

bool tServiceExMTF::ChargeNotes() {
  // Only what the called side's finished services did not charge is asked for; an order
  // whose charge the host took (a final update that left money, or finishes that charged
  // everything) is paid. Asked again after every call-out: the host may have charged or
  // ended the order meanwhile.
  const auto paid = [this] {
    const std::string notes = PartyNotes('B');
    const int32_t talk = PartyTalk('B');
    return FCalledService ? CalledServicePaid(talk, notes)
                          : ChargedFor('B').finished && notes.empty() && talk == 0;
  };
  if (paid()) return true;
  if (GetAccountAccess() != 2) Authorize(true);
  if (Interrupted() || GetAccountAccess() != 2) return false;
  if (!FCalledService) {
    tRMTCall* callB = PartyCall('B');
    const std::string callText = callB ? callB->GetDialText() : std::string();
    if (Interrupted()) return false;
    if (!OpenService('B', callText, CommaItem(FDestPhones, 0), -1)) return false;
  }
  if (paid()) return true;
  // The service is held for the requests: the host may finish it and open another meanwhile.
  const std::shared_ptr<tBlankTarService> service = FCalledService;
  bool started = service->IsStarted();
  if (service->GetState() == tTarServiceState::Created) {
    const std::string phone = CommaItem(FDestPhones, 0);
    started = service->Start(GetCalledChannel(), 0, true, PartyNotes('B'), phone, Now());
  }
  if (Interrupted() || service != FCalledService) return false;
  // Whether the money sufficed is told by the update for what it charged: the talk may have
  // grown while the host answered.
  const int32_t talk = PartyTalk('B');
  const std::string notes = PartyNotes('B');
  const bool charged = started && service->Update(talk, true, true, 0, notes);
  if (Interrupted() || service != FCalledService) return false;
  if (!charged) {
    FLastError = SessionErrorText();
    return false;
  }
  FLastError.clear();
  if (CalledServicePaid(talk, notes)) return true;
  FLastError = kNoMoney;
  return false;
}

tServiceExMTF::tRefusal tServiceExMTF::RegisterRefusalOfServices() {
  if (GetAccountAccess() == 0) Authorize(false);
  if (Interrupted() || GetAccountAccess() == 0 || !FTarSession) return tRefusal::NoAccess;
  // A refusal the host registered stands: an annulment that comes again, or one the host sent
  // while it answered, registers only what was ordered since.
  const std::string notes =
      FRefusalRegistered ? CommaRemoved(PartyNotes('B'), FRefusedNotes) : PartyNotes('B');
  if (FRefusalRegistered && notes.empty()) return tRefusal::Registered;
  bool registered = false;
  FRefusing = true;
  FTarSession->RegisterRefusal(FTarServiceKind, notes, Now(), CommaItem(FDestPhones, 0), 0, -1,
                               &registered);
  FRefusing = false;
  if (registered) {
    FRefusalRegistered = true;
    FRefusedNotes = CommaAppend(FRefusedNotes, notes);
  }
  if (!IsDestroyed()) FLastError = SessionErrorText();
  return registered ? tRefusal::Registered : tRefusal::Refused;
}

bool tServiceExMTF::RegisterServiceRefusal() {
  const bool result = RegisterRefusalOfServices() == tRefusal::Registered;
  if (IsShownInForm()) ShowLastError();
  return result;
}

void tServiceExMTF::DisconnectCall(tRMTCall* call, std::shared_ptr<tBlankTarService> service) {
  if (!call || call->GetChannel() < 0 || call->GetLinkState() == 0 || Interrupted()) return;
  if (service) service->SetCallEnd(Now());
  call->Disconnect();
}

void tServiceExMTF::ReturnCallToSession() {
  tRMTCall* callA = PartyCall('A');
  if (!callA || callA->GetReturnFlag() != 1) return;
  if (tRMTSession* session = GetSession()) session->TakeCall(callA);
}
