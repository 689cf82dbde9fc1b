// tRMTBlank: fields, the base behaviour of its operations and the messages it sends to
// the host. Persistence, properties, template fields and state operations have files
// of their own.
#include "blank/rmt_blank.h"

#include <cmath>
#include <cstring>

#include "blank/blank_id.h"
#include "blank/blank_window.h"
#include "blank/rmt_blank_class.h"
#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "boundary/registration.h"
#include "proxies/host_services.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_conn.h"
#include "proxies/rmt_dial_address_list.h"
#include "proxies/rmt_session.h"
#include "proxies/send_to_host.h"
#include "support/clock.h"
#include "support/date_time.h"

namespace {
// The current date-time cut down to the whole minute, read through DecodeDateTime (which
// rounds to the millisecond first), so that a whole minute the double holds a hair below
// itself stays that minute.
TDateTime CurrentMinute() {
  const DateTimeParts p = DecodeDateTime(Now());
  // Seconds and milliseconds are passed as zero, so a blank made at 14:37:52.480 gets 14:37:00.000
  // as its processing time.
  return EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, 0, 0);
}
}  // namespace

// The class is held by reference, so the class object must outlive its blanks. The clock is read
// twice: the processing time is cut to the minute, while the order time keeps its full precision.
// The operator is asked for once and kept as the first operator; GetCurOper asks again on each
// call.
tRMTBlank::tRMTBlank(const tRMTBlankClass& blankClass, tPTHandle hostHandle,
                     tPTHandle sessionHandle, int64_t blankId)
    : tInternalClass(hostHandle),
      FClass(blankClass),
      FSession(sessionHandle),
      FBlankId(blankId),
      FProcTime(CurrentMinute()),
      FOrderTime(Now()),
      FHistory(std::make_unique<tBlankHistory>()),
      FFirstOper(HostValue(HV_OPERATOR)) {}

tRMTBlank::~tRMTBlank() {
  // Normally the window let go in Ending; a blank that its maker frees directly is
  // let go here, with only the base part left to commit into.
  try {
    // An exception that left a destructor would end the process, so a failure to commit or unbind
    // is swallowed here.
    ReleaseWindow();
  } catch (...) {
  }
  // Frees the lists ahead of the history. Left to member destruction, which runs in reverse order
  // of declaration, the history would go first.
  FDialLists.clear();
}

void tRMTBlank::Ending() { ReleaseWindow(); }

void tRMTBlank::ReleaseWindow() {
  // Bound, visible or not: the window would otherwise point at a freed blank.
  for (tBlankWindow* window : {FForm, SharedWindow()}) {
    // The braced list copied both pointers before the loop, so a change to FForm during SetBlank
    // does not alter which windows are visited. The CurrentBlank test leaves alone a window that
    // has moved on to another blank, and is made afresh on the second pass when both pointers name
    // the same window.
    if (window && window->CurrentBlank() == this) window->SetBlank(nullptr);
  }
  // With the pointer cleared, a second run from the destructor after Ending has only the shared
  // window left to check.
  FForm = nullptr;
}

// Nil both when no form is registered and when the registered form is of another kind, so callers
// must test the result.
tBlankWindow* tRMTBlank::SharedWindow() { return dynamic_cast<tBlankWindow*>(Registration.Form); }

bool tRMTBlank::Send(uint32_t code, void* block) {
  return SendToHostFor(*this, code, block, nullptr);
}

void tRMTBlank::SetForm(tBlankWindow* form) {
  // The test reads the old FForm, so it has to come before the assignment. Only unbinding hides
  // the window; passing another form just replaces the pointer.
  if (!form && IsShownInForm()) FForm->HideWindow();
  FForm = form;
}

bool tRMTBlank::IsFormUpdating() { return FForm && FForm->UpdatingCount() > 0; }
void tRMTBlank::GetInfoText(std::string& text) { text = FInfoText; }
void tRMTBlank::SetInfoText(const std::string& text) { FInfoText = text; }

// The base index is the second part of the split identifier. While the stored identifier is -1,
// this sends a question to the host through GetBlankId.
int32_t tRMTBlank::GetBaseIndex() {
  int32_t number, baseIndex;
  SplitBlankId(GetBlankId(), number, baseIndex);
  return baseIndex;
}

namespace {
// A one-value question; value is left alone when the host does not answer.
bool AskInt32(tRMTBlank& blank, uint32_t code, int32_t& value) {
  const std::optional<uint32_t> answer = AskOneValue(&blank, code);
  // The answer arrives unsigned and is reinterpreted as signed: 0xFFFFFFFF becomes -1.
  if (answer) value = int32_t(*answer);
  return answer.has_value();
}
}  // namespace

int32_t tRMTBlank::GetTarErrorCode() {
  int32_t value = 0;
  return AskInt32(*this, HCM_BLANK_GET_TAR_ERROR, value) ? value : 0;
}

int32_t tRMTBlank::GetHostInputZone() {
  // No answer gives -1 here, which keeps it distinct from a zone 0 reported by the host.
  int32_t value = -1;
  return AskInt32(*this, HCM_BLANK_GET_INPUT_ZONE, value) ? value : -1;
}

void tRMTBlank::GetCallerNumber(std::string& text) {
  using B = tPTCallerNumberBlock;
  uint8_t block[sizeof(B)] = {};
  SetBlockSize(block, sizeof block);
  // One byte less than the field is offered, which leaves space for the terminating zero.
  BlockPut<int32_t>(block, offsetof(B, room), int32_t(sizeof B::text - 1));
  // Cleared before the question, so a caller gets an empty string, not its old text, when the host
  // does not answer.
  text.clear();
  if (!Send(HCM_BLANK_GET_CALLER_NUMBER, block)) return;
  // A zero after the text's field stops it whatever the host wrote.
  BlockPut<int32_t>(block, offsetof(B, reserved), 0);
  text = ReadZText(block, offsetof(B, text), sizeof B::text);
}

tRMTSession* tRMTBlank::GetSession() { return FSession ? SessionProxy(FSession) : nullptr; }

int32_t tRMTBlank::GetOrderNo() {
  // A blank without a host handle answers from its own field, which starts at -1; with a handle
  // the host is asked each time and the field is neither read nor updated.
  if (!FHandle) return FOrderNo;
  int32_t value = -1;
  return AskInt32(*this, HCM_BLANK_GET_ORDER_NO, value) ? value : -1;
}

TDateTime tRMTBlank::GetOrderTime() {
  if (FHandle) {
    const std::optional<double> answer = AskTime(this, HCM_BLANK_GET_ORDER_TIME);
    // The getter overwrites the field. If the host does not answer, the current time replaces the
    // earlier value, and that is what a later call without a handle returns.
    FOrderTime = answer ? *answer : Now();
  }
  return FOrderTime;
}

TDateTime tRMTBlank::GetProcTime() { return FProcTime; }
void tRMTBlank::SetProcTime(TDateTime value) { FProcTime = value; }
TDateTime tRMTBlank::GetExecTime() { return FExecTime; }
void tRMTBlank::SetExecTime(TDateTime value) { FExecTime = value; }
int32_t tRMTBlank::GetAttributes() { return FAttributes; }
void tRMTBlank::SetAttributes(int32_t value) { FAttributes = value; }
int32_t tRMTBlank::GetOrderedDuration() { return FOrderedDuration; }
void tRMTBlank::SetOrderedDuration(int32_t value) { FOrderedDuration = value; }
int32_t tRMTBlank::GetStatus() { return FStatus; }
void tRMTBlank::SetStatus(int32_t value) { FStatus = value; }
int32_t tRMTBlank::GetFirstOper() { return FFirstOper; }
int32_t tRMTBlank::GetLastOper() { return FLastOper; }
TDateTime tRMTBlank::GetCloseTime() { return FCloseTime; }

TDateTime tRMTBlank::GetHostDateTime() {
  if (FHandle) {
    const std::optional<double> answer = AskTime(this, HCM_BLANK_GET_DATETIME);
    // Works as GetOrderTime does, except that the field starts at 0, which is what a blank without
    // a handle returns until something sets it.
    FHostDateTime = answer ? *answer : Now();
  }
  return FHostDateTime;
}

int32_t tRMTBlank::GetCurOper() { return HostValue(HV_OPERATOR); }
int32_t tRMTBlank::GetHostParam3() { return HostValue(HV_PARAM3); }

tRMTCall* tRMTBlank::GetSessionCall() {
  tRMTSession* session = GetSession();
  return session ? session->CurrentCall() : nullptr;
}

tRMTCall* tRMTBlank::GetCall(char letter) {
  uint8_t block[sizeof(tPTLetterCallBlock)] = {};
  SetBlockSize(block, sizeof block);
  BlockPut<char>(block, offsetof(tPTLetterCallBlock, letter), letter);
  // The call handle in the block means something only after a true result, so a failed send
  // returns nil before it is read.
  if (!Send(HCM_BLANK_GET_CALL, block)) return nullptr;
  return CallProxy(BlockGet<uint32_t>(block, offsetof(tPTLetterCallBlock, call)));
}

tRMTConn* tRMTBlank::GetConnection() {
  int32_t handle = 0;
  if (!AskInt32(*this, HCM_BLANK_GET_CONN, handle)) return nullptr;
  return ConnProxy(tPTHandle(handle));
}

bool tRMTBlank::IsShownInForm() {
  // All three conditions matter: FForm may still point at a window that has since taken another
  // blank, or at one that is hidden. Refresh, UpdateView, FlushInput and Hide rely on this test
  // before they touch the window.
  return FForm && FForm->CurrentBlank() == this && FForm->IsWindowVisible();
}

void tRMTBlank::GetCallLetters(std::string& text) { text = "AB"; }
int32_t tRMTBlank::GetTalkSeconds() { return 0; }
void tRMTBlank::SetTalkSeconds(int32_t) {}
int32_t tRMTBlank::GetCallParam(char) { return 0; }
void tRMTBlank::SetCallParam(char, int32_t) {}
int32_t tRMTBlank::GetTalkLimit() { return 0; }
int32_t tRMTBlank::GetCallParam2(char) { return 0; }
int32_t tRMTBlank::Hook40() { return 0; }
void tRMTBlank::Hook41() {}
int32_t tRMTBlank::Hook42() { return 0; }
void tRMTBlank::Hook43() {}
int32_t tRMTBlank::GetTag1() { return FTag1; }
void tRMTBlank::SetTag1(int32_t value) { FTag1 = value; }
int32_t tRMTBlank::GetTag2() { return FTag2; }
void tRMTBlank::SetTag2(int32_t value) { FTag2 = value; }
void tRMTBlank::GetPropText11(std::string& text) { text.clear(); }
void tRMTBlank::GetDestPhonesText(std::string& text) { text.clear(); }
tCurrency tRMTBlank::GetAmount() { return 0; }

tRMTDialAddressList* tRMTBlank::GetDialAddressList(char letter) {
  // Indexing adds an empty entry for a new letter and the next line fills it, so asking for a list
  // makes HasDialAddressList true for that letter. The map owns the list; the returned pointer is
  // valid until the blank is destroyed.
  auto& list = FDialLists[std::string(1, letter)];
  if (!list) list = std::make_unique<tRMTDialAddressList>();
  return list.get();
}

void tRMTBlank::GetHeaderText(int32_t index, std::string& text) {
  if (index == 0) {
    text = FClass.GetPaymentTypeName();
  } else if (index == 1) {
    text.clear();
  } else {
    // The result has length 3 but consists of zero characters, so it reads as empty when treated
    // as a zero-terminated string.
    text.assign(3, '\0');
  }
}

int32_t tRMTBlank::GetExtraValue() { return 0; }
int32_t tRMTBlank::GetExtraValue2() { return FExtraValue2; }
void tRMTBlank::GetCallText(char, int32_t, std::string& text) { text.clear(); }

bool tRMTBlank::NotifyHost() { return Send(HCM_BLANK_NOTIFY, nullptr); }

void tRMTBlank::Refresh() {
  if (IsShownInForm()) FForm->RefreshAll();
}
void tRMTBlank::Opened(bool) {}
void tRMTBlank::OnTimer() {}

void tRMTBlank::UpdateView() {
  if (!IsShownInForm()) return;
  FForm->ShowSourceSign();
  FForm->UpdateEnabledState();
}

// The base reaction to these call events is to commit what is typed in the window, so that the
// blank's fields hold it. An override that still needs this must call the base or FlushInput.
void tRMTBlank::CallAttached(tRMTCall*) { FlushInput(); }
void tRMTBlank::CallDetached(tRMTCall*) { FlushInput(); }
void tRMTBlank::CallChanged(tRMTCall*, int32_t) { FlushInput(); }
void tRMTBlank::CallTarChanged(tRMTCall*) {}
void tRMTBlank::CallReleased(tRMTCall*) {}
void tRMTBlank::CallStateChanged(tRMTCall* call) {
  if (call) (void)call->GetState();
}
bool tRMTBlank::CallAnswered(tRMTCall*) {
  FlushInput();
  return true;
}
bool tRMTBlank::OnHostEvent20() {
  FlushInput();
  return true;
}
void tRMTBlank::TalkStarted() {}

bool tRMTBlank::CheckTalkLimit() {
  const int32_t lead = HostValue(HV_LIMIT_LEAD_SECONDS);
  // Tested after the question because the host may destroy the blank while answering it.
  if (IsDestroyed()) return false;
  const int32_t limit = GetTalkLimit();
  // With a limit of 300 and a lead of 30, 270 seconds is not yet near and 271 is. A negative limit
  // is never near. The 64-bit arithmetic keeps the subtraction from overflowing.
  const bool near = limit >= 0 && int64_t(GetTalkSeconds()) > int64_t(limit) - lead;
  if (tRMTConn* conn = GetConnection()) conn->SetLimitNear(near);
  return true;
}

void tRMTBlank::TalkStopped() {}
void tRMTBlank::OnHostEvent2C() {}
bool tRMTBlank::OnHostEvent24() {
  FlushInput();
  return true;
}
void tRMTBlank::OnHostEvent25() {}
void tRMTBlank::OnHostEvent26(uint8_t) {}
void tRMTBlank::OnHostEvent27(int32_t, int32_t) {}
void tRMTBlank::OnHostEvent17(int32_t) {}
void tRMTBlank::OnHostEvent2D(tRMTCall*) {}
void tRMTBlank::OnHostEvent40(int32_t, const int32_t*, int32_t, uint8_t) {}
bool tRMTBlank::OnHostEvent42(tRMTCall*) { return true; }

void tRMTBlank::ShowMessage(const std::string& text) {
  if (text.empty()) return;
  using B = tPTShowMessageBlock;
  constexpr size_t kRoom = 256;  // characters; the zero still fits the field
  uint8_t block[sizeof(B)] = {};
  SetBlockSize(block, sizeof block);
  // The size counts the terminating zero up to the room: 5 characters send 6 and 256 send 257,
  // while anything longer sends 256.
  BlockPut<int32_t>(block, offsetof(B, textSize),
                    text.size() <= kRoom ? int32_t(text.size()) + 1 : int32_t(kRoom));
  WriteZText(block, offsetof(B, text), text, kRoom);
  BlockPut<int32_t>(block, offsetof(B, reserved), 0);
  Send(HCM_BLANK_SHOW_MESSAGE, block);
}

void tRMTBlank::Show(int32_t mode) {
  tBlankWindow* window = SharedWindow();
  if (!window) return;
  if (window->IsWindowVisible()) window->HideWindow();
  // Hiding tells the host, which may destroy this blank meanwhile.
  if (IsDestroyed()) return;
  window->SetBlank(this);
  // Show sets neither FForm nor the visibility itself, so the focus moves only if SetBlank has
  // brought about both.
  if (IsShownInForm()) FForm->FocusField(mode);
}

void tRMTBlank::Hide() {
  // A window that now shows another blank is left as it is; only this blank's own pointer is
  // dropped below.
  if (IsShownInForm()) FForm->SetBlank(nullptr);
  FForm = nullptr;
}

void tRMTBlank::FlushInput() {
  if (IsShownInForm()) FForm->CommitInput();
}

namespace {
// Asks the host to output a blank with a template, bracketed by the session's enter and
// leave messages. A blank that the host destroys on enter is not output; a session that
// it destroys is not left (its proxy refuses to send).
void SendOutputTemplate(tRMTBlank& blank, uint32_t code, int32_t templateId) {
  tRMTSession* session = blank.GetSession();
  if (session) {
    // A failed enter is swallowed so that the output still goes ahead, and leave is attempted even
    // then.
    try {
      session->Enter();
    } catch (...) {
    }
  }
  if (!blank.IsDestroyed()) {
    uint8_t block[sizeof(tPTTwoValuesBlock)] = {};
    SetBlockSize(block, sizeof block);
    // The host gets the module's handle of the blank, the token it names the blank by, not its own
    // record handle.
    BlockPut<uint32_t>(block, offsetof(tPTTwoValuesBlock, first), blank.ModuleHandle());
    BlockPut<int32_t>(block, offsetof(tPTTwoValuesBlock, second), templateId);
    SendToHostFor(blank, code, block, nullptr);
  }
  if (session) {
    try {
      session->Leave();
    } catch (...) {
    }
  }
}
}  // namespace

void tRMTBlank::OutputTemplate() {
  // The default id follows from the payment type number: type 7 would give 1000 + 100 x 7 = 1700.
  SendOutputTemplate(*this, HCM_GLOBAL_OUTPUT_TEMPLATE, FClass.DefaultTemplateId());
}

void tRMTBlank::OutputTemplateById(int32_t templateId) {
  SendOutputTemplate(*this, HCM_GLOBAL_OUTPUT_TEMPLATE_ID, templateId);
}

bool tRMTBlank::CanChangeCall(char) { return true; }
// Each call sends a message to the host; a caller that needs the call itself can use GetCall once
// and test for nil.
bool tRMTBlank::HasCall(char letter) { return GetCall(letter) != nullptr; }
bool tRMTBlank::GetHostFlag() { return true; }

void tRMTBlank::ParseNumber(const std::string& text, std::string& part1, std::string& part2,
                            std::string& part3) {
  // The base does not split: "123" comes back as all three parts. A payment type with structured
  // numbers overrides this.
  part1 = part2 = part3 = text;
}

int32_t tRMTBlank::CheckNumber(const std::string&) { return 0; }
int32_t tRMTBlank::Hook117() { return 0; }

void tRMTBlank::ShowLastError() {
  if (!FLastError.empty()) ShowMessage(FLastError);
}

int64_t tRMTBlank::GetBlankId() {
  // A stored identifier is returned without a message. The host's answer below is not stored, so
  // each call asks again until SetBlankId supplies a value.
  if (FBlankId != kNoBlankId) return FBlankId;
  using B = tPTBlankIdBlock;
  uint8_t block[sizeof(B)] = {};
  SetBlockSize(block, sizeof block);
  BlockPut<int32_t>(block, offsetof(B, size), int32_t(sizeof B::blankId));
  // Preset to -1, so a host that reports success without filling the field still yields "no
  // identifier" and not 0.
  BlockPut<int64_t>(block, offsetof(B, blankId), -1);
  if (!Send(HCM_BLANK_GET_ID, block)) return kNoBlankId;
  BlockPut<int32_t>(block, offsetof(B, reserved), 0);
  return BlockGet<int64_t>(block, offsetof(B, blankId));
}
