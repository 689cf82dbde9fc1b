// The blank's state operations: the checks that payment types override to refuse, the
// operations that record who did what and tell the host, and the call history entries.
#include "blank/blank_history.h"
#include "blank/rmt_blank.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "proxies/host_services.h"
#include "proxies/rmt_call.h"
#include "support/clock.h"

bool tRMTBlank::CanAttachCall(char letter) {
  if (letter != 'A' && letter != 'B') return false;
  return GetCall(letter) == nullptr;
}

bool tRMTBlank::CanArchive() { return true; }
bool tRMTBlank::CanAnnul() { return true; }
bool tRMTBlank::CanPostpone() { return true; }
bool tRMTBlank::CanExecute() { return true; }
bool tRMTBlank::CanDuplicate() { return GetConnection() == nullptr; }

bool tRMTBlank::Archive(bool) {
  FLastOper = HostValue(HV_OPERATOR);
  FCloseTime = Now();
  return Send(HCM_BLANK_ARCHIVE, nullptr);
}

bool tRMTBlank::Annul(bool) {
  FLastOper = HostValue(HV_OPERATOR);
  FCloseTime = Now();
  return Send(HCM_BLANK_ANNUL, nullptr);
}

bool tRMTBlank::Postpone() {
  FLastOper = HostValue(HV_OPERATOR);
  return Send(HCM_BLANK_POSTPONE, nullptr);
}

bool tRMTBlank::Execute() { return Send(HCM_BLANK_EXECUTE, nullptr); }

tRMTBlank* tRMTBlank::Duplicate() {
  uint8_t block[sizeof(tPTOneValueBlock)] = {};
  SetBlockSize(block, sizeof block);
  if (!Send(HCM_BLANK_DUPLICATE, block) || !ObjectManager) return nullptr;
  return ObjectManager->Find<tRMTBlank>(
      BlockGet<uint32_t>(block, offsetof(tPTOneValueBlock, value)), okBlank);
}

// The host may destroy the blank while it answers the questions about the call: a
// destroyed blank records nothing and is not told.
void tRMTBlank::RecordCallAttached(tRMTCall* call) {
  if (call) {
    const std::string infoText = call->GetCallInfoText();
    const int32_t channel = call->GetChannel();
    const std::string callerNumber = call->GetCallerNumber();
    if (IsDestroyed()) return;
    FHistory->Add(CallAttachedEntry(channel, callerNumber, infoText), Now());
  }
  CallAttached(call);
}

void tRMTBlank::RecordCallDetached(tRMTCall* call) {
  if (call) {
    const int32_t channel = call->GetChannel();
    const std::string callerNumber = call->GetCallerNumber();
    if (IsDestroyed()) return;
    FHistory->Add(CallDetachedEntry(channel, callerNumber), Now());
  }
  CallDetached(call);
}
