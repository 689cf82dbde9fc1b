// The linked test module: its blank, window and host.
#include "linked_module.h"

#include <algorithm>
#include <stdexcept>

#include "blank/blank_registration.h"
#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "boundary/registration.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_dial_address_list.h"
#include "proxies/send_to_host.h"
#include "protocol/tariff_records.h"
#include "tariff/tariff_request.h"

std::vector<std::string> moduleEvents;

LinkedBlank::~LinkedBlank() { moduleEvents.push_back("blank freed"); }

void LinkedBlank::Opened(bool fromData) {
  if (failOpened) throw std::runtime_error("cannot open");
  TestBlank::Opened(fromData);
}

bool LinkedBlank::SaveToData(uint8_t* buffer, int32_t& size, int32_t* code) {
  const bool ok = TestBlank::SaveToData(buffer, size, code);
  if (failSave) throw std::runtime_error("cannot save");
  return ok;
}

void LinkedBlank::EvaluateField(int32_t, const std::string&, std::string&, tPTFieldValue*,
                                const std::string&) {
  throw std::runtime_error("no such field");
}

// The list for 'A' is filled on the first request; the Count() check keeps later requests from
// adding the record again.
tRMTDialAddressList* LinkedBlank::GetDialAddressList(char letter) {
  tRMTDialAddressList* list = TestBlank::GetDialAddressList(letter);
  if (letter == 'A' && list->Count() == 0) {
    tCallInfoRecord record{};
    record.channel = 17;
    list->Add(record);
  }
  return list;
}

void LinkedBlank::OnHostEvent2D(tRMTCall* call) {
  if (call) call->GetDialAddress();
}

void LinkedBlank::CallReleased(tRMTCall* call) {
  tCallInfoRecord record{};
  if (call) call->SetDialAddress(&record);
}

void LinkedBlank::OnHostEvent25() { OutputTemplate(); }

// The host may destroy this blank while it answers the tariff request, so GetOrderNo can run on a
// destroyed object whose memory is kept until the message ends.
void LinkedBlank::OnTimer() {
  tTarAuthorizeRequest request{};
  InitTarRequest(request);
  SendTariffRequest(20, &request, 0x7FFFFFFF, 5, nullptr);
  GetOrderNo();
}

tRMTBlank* LinkedBlankClass::Create(tPTHandle hostHandle, tPTHandle sessionHandle,
                                    int64_t blankId) const {
  return new LinkedBlank(*this, hostHandle, sessionHandle, blankId);
}

// count is the room on entry and the number of ids on return. With room 2 this copies 9900 and
// 9901, sets count to 3 and returns false; a null ids gives just the count. The clamp keeps a
// negative or larger room from reaching copy_n.
bool LinkedBlankClass::GetTemplateIds(int32_t* ids, int32_t& count) const {
  constexpr int32_t kIds[] = {9900, 9901, 9902};
  const int32_t room = count;
  count = 3;
  if (!ids) return false;
  std::copy_n(kIds, std::clamp(room, 0, 3), ids);
  return room >= 3;
}

AskingWindow::~AskingWindow() {
  moduleEvents.push_back("window freed");
  if (current == this) current = nullptr;
}

// Binding comes first, so the window holds b when the host is asked. An answer may destroy b,
// which unbinds it through a nested SetBlank(nullptr); the lines after still use b and rely on its
// memory lasting until the message ends.
void AskingWindow::SetBlank(tRMTBlank* b) {
  FakeWindow::SetBlank(b);
  if (!b) return;
  b->GetOrderNo();
  b->GetOrderTime();
  SendToHost(0, HCM_FORM_SHOWN, nullptr, nullptr);
}

namespace {
class AskingWindowClass : public tFormClass {
 public:
  tFormInstance* CreateForm() const override { return new AskingWindow; }
};

const LinkedBlankClass blankClass;
const AskingWindowClass formClass;
}  // namespace

LinkedModule::LinkedModule()
    : host(std::make_unique<PtModule>(
          "linked", PtModule::EntryPoints{PT_Initialize, PT_Finalize, PT_ProcessMessage})) {
  RegisterBlankPaymentType(&blankClass, &formClass);
  host.Initialize();
  host.Model().AddSession(kSession);
  host.Model().AddCall(kCall).channel = 4;
  host.Model().AddBlank(kRecord);
}

// Finalize runs while the payment type is still registered. The two fail flags are static, so left
// set they would raise in the next test's blanks.
LinkedModule::~LinkedModule() {
  host.Finalize();
  Registration = tPTRegistration{};
  LinkedBlank::failOpened = LinkedBlank::failSave = false;
}

// The handle is read from the block whatever the reply says; it is 0 when the creation failed.
tPTHandle LinkedModule::Create(const std::string& data, int32_t* errOut) {
  BlockBuilder block = BlockBuilder::ToModule(PTM_OBJECT_CREATE);
  block.SetInt("hostHandle", kRecord);
  block.SetInt("sessionHandle", kSession);
  block.SetInt("blankId", 5);
  if (!data.empty()) block.PutArea("data", data);
  const PtHost::Reply reply = host.Send(0, PTM_OBJECT_CREATE, block);
  if (errOut) *errOut = reply.errOut;
  return tPTHandle(block.Int("blankHandle"));
}
