// The host: module loading, the routing callback, answers and the trace.
#include "exchange/pt_host.h"

#include <cstdio>

#include "protocol/param_block.h"
#include "protocol/result_codes.h"
#include "exchange/model_answers.h"
#include "exchange/order_execution.h"
#include "protocol/message_codes.h"
#include "support/text.h"

// Passes messages between the host and its module in both directions and records each pass in the
// trace. Initialize, Finalize, Send and PressKey each open a trace entry, run the call with FDepth
// raised by one, then complete the entry. Call-outs that the module makes meanwhile enter through
// the static callback, which finds its host in current, and are answered by refusal, script or
// model, in that order. A call-out the model accepts can make the exchange send further messages
// before the module has its reply, so the code here is re-entered, and nested entries share
// FDepth, FTrace and FModel.
PtHost* PtHost::current = nullptr;

PtHost::PtHost() : FPrevious(current) { current = this; }

// The module is loaded before current is touched, so when loading throws, call-outs still go to
// the earlier host.
PtHost::PtHost(const std::string& modulePath, std::shared_ptr<Database> database)
    : FPrevious(current),
      FModule(std::make_unique<PtModule>(modulePath)),
      FModel(std::move(database)) {
  current = this;
}

PtHost::PtHost(std::unique_ptr<PtModule> module) : FPrevious(current), FModule(std::move(module)) {
  current = this;
}

PtHost::~PtHost() {
  try {
    if (FInitialized) Finalize();
  } catch (...) {
  }
  // Unloaded by hand while this host is still current: FModule is declared before the model, the
  // trace and the scripts, so left to itself it would be destroyed after them, and a late call-out
  // would find them gone.
  FModule.reset();
  // Hosts form a chain through FPrevious, so they must be destroyed in the reverse order of their
  // creation.
  if (current == this) current = FPrevious;
}

tHostCallback PtHost::Callback() { return &PtHost::RouteCallOut; }

PtModule& PtHost::RequireModule() {
  if (!FModule) throw PtModuleError("this host has no module loaded");
  return *FModule;
}

namespace {
// Counts an entry as running while it is on the stack.
class Running {
 public:
  explicit Running(int& depth) : FDepth(depth) { ++FDepth; }
  // Being a destructor, it lowers the depth also when the call ends in an exception.
  ~Running() { --FDepth; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  int& FDepth;
};

std::string BlockBytes(const BlockView& view) {
  return view.IsNull() ? std::string()
                       : std::string(reinterpret_cast<const char*>(view.Data()), view.Extent());
}

// A message entry of the trace, with the fields the block carries as it is sent.
TraceEntry MessageEntry(MessageDirection direction, uint32_t code, tPTHandle handle,
                        const BlockView* view) {
  TraceEntry entry;
  entry.direction = direction;
  entry.code = code;
  if (const MessageLayout* layout = FindMessage(direction, code))
    entry.SetLastingName(layout->name);
  else
    entry.SetName(MessageName(direction, code));
  entry.handle = handle;
  entry.hasBlock = view != nullptr;
  if (view) {
    entry.blockSize = view->BlockSize();
    entry.layout = view->Layout();
    // Copied now, because the receiver writes its answer into the same block.
    entry.sentBytes = BlockBytes(*view);
  }
  return entry;
}

// Completes an entry when the answer is back; answered, when given, is the block as the
// receiver answered it, whose fields the trace shows.
void Finish(Trace& trace, size_t index, bool result, int32_t errOut,
            const BlockView* answered = nullptr, std::string note = {}) {
  // Found by index, since nested calls may have added entries after this one was begun.
  TraceEntry& done = trace.At(index);
  done.done = true;
  done.result = result;
  done.errOut = errOut;
  if (!note.empty()) done.note = std::move(note);
  done.answerShown = answered != nullptr;
  if (answered) done.answeredBytes = BlockBytes(*answered);
}
}  // namespace

PtModule::InitResult PtHost::Initialize(uint32_t hostWindow) {
  PtModule& module = RequireModule();
  TraceEntry entry;
  entry.entryPoint = true;
  entry.SetLastingName("PT_Initialize");
  entry.depth = FDepth;
  const size_t index = FTrace.Begin(entry);
  PtModule::InitResult init;
  {
    Running running(FDepth);
    init = module.Initialize(hostWindow, Callback());
  }
  // Set even when the module refused, so that the destructor finalizes it. During a first
  // Initialize it is still false, and React leaves the module's call-outs without follow-up.
  FInitialized = true;
  FModel.paymentType = init.typeId;
  Finish(FTrace, index, init.result != 0, init.errOut, nullptr,
         PaymentTypeNote(init.typeId, init.typeName));
  return init;
}

std::string PtHost::PaymentTypeNote(int32_t typeId, const std::string& typeName) {
  return "payment type " + std::to_string(typeId) + " \"" + Cp1251ToUtf8(typeName) + "\"";
}

PtHost::Reply PtHost::Finalize() {
  PtModule& module = RequireModule();
  TraceEntry entry;
  entry.entryPoint = true;
  entry.SetLastingName("PT_Finalize");
  entry.depth = FDepth;
  const size_t index = FTrace.Begin(entry);
  Reply reply;
  {
    Running running(FDepth);
    reply.result = module.Finalize(&reply.errOut) != 0;
  }
  // Cleared only after the module returns, so the exchange still reacts to call-outs made while it
  // finalizes.
  FInitialized = false;
  Finish(FTrace, index, reply.result, reply.errOut);
  return reply;
}

PtHost::Reply PtHost::Send(tPTHandle handle, uint32_t code, BlockBuilder* block) {
  PtModule& module = RequireModule();
  TraceEntry entry = MessageEntry(MessageDirection::ToModule, code, handle, block);
  // The depth is taken before Running raises it. When a Send at depth 0 leads the module to ask
  // for HCM_BLANK_EXECUTE, that call-out is entered at 1 and the exchange's own Send to the blank
  // at 2.
  entry.depth = FDepth;
  const size_t index = FTrace.Begin(std::move(entry));
  Reply reply;
  // Preset to -1, which remains when the module reports no code.
  reply.errOut = -1;
  {
    Running running(FDepth);
    reply.result =
        module.ProcessMessage(handle, code, block ? block->Data() : nullptr, &reply.errOut) != 0;
  }
  Finish(FTrace, index, reply.result, reply.errOut, block);
  if (block) FModel.OnAnswered(code, handle, *block, reply.result);
  return reply;
}

bool PtHost::PressKey(uint32_t window, uint16_t key, int32_t shift) {
  TraceEntry entry;
  entry.entryPoint = true;
  entry.SetLastingName(kKeyName);
  entry.code = key;
  entry.handle = window;
  entry.keyShift = shift;
  entry.depth = FDepth;
  char note[64];
  // The longest text, with key 65535, shift -2147483648 and window 0xFFFFFFFF, takes 47 characters
  // and fits the buffer.
  std::snprintf(note, sizeof note, "key %u, shift %d, window 0x%X", unsigned(key), int(shift),
                unsigned(window));
  const size_t index = FTrace.Begin(entry);
  bool pressed = false;
  {
    Running running(FDepth);
    pressed = FKeyboard && FKeyboard(window, key, shift);
  }
  Finish(FTrace, index, pressed, pressed ? PTE_OK : PTE_NO_OBJECT, nullptr, note);
  return pressed;
}

void PtHost::Script(uint32_t code, Answer answer) { FScripts[code] = std::move(answer); }
void PtHost::Unscript(uint32_t code) { FScripts.erase(code); }

int32_t PT_API PtHost::RouteCallOut(int32_t, tPTHandle handle, uint32_t code, void* block,
                                    int32_t* errOut) {
  if (!current) {
    SetResultCode(errOut, PTE_NO_HOST);
    return 0;
  }
  return current->OnCallOut(handle, code, block, errOut) ? 1 : 0;
}

bool PtHost::OnCallOut(tPTHandle handle, uint32_t code, void* block, int32_t* errOut) {
  BlockView view = BlockView::Received(MessageDirection::ToHost, code, block);
  TraceEntry entry = MessageEntry(MessageDirection::ToHost, code, handle, block ? &view : nullptr);
  entry.depth = FDepth;
  const size_t index = FTrace.Begin(std::move(entry));
  // Lives until the function returns, so that messages sent from React or from a script count as
  // nested.
  Running running(FDepth);

  bool result = false;
  int32_t rc = PTE_NOT_HANDLED;
  std::string note;
  auto script = FScripts.find(code);
  if (FRefuseAll) {
    rc = PTE_ERROR;
    note = "refused";
  } else if (script != FScripts.end()) {
    note = "scripted";
    try {
      // A copy: the script may replace itself while it runs.
      Answer answer = script->second;
      result = answer(handle, view);
      rc = result ? PTE_OK : PTE_ERROR;
    } catch (...) {
      // Rethrowing skips the common ending below, so the entry is completed here, and neither the
      // block nor errOut receives a result.
      Finish(FTrace, index, false, PTE_EXCEPTION, nullptr, "scripted answer raised");
      throw;
    }
  } else {
    try {
      result = AnswerFromModel(FModel, handle, code, view, rc);
      if (result) result = React(handle, code, view, rc, note);
    } catch (const BlockError& e) {
      // The model may already have answered true before React raised, so the result has to be
      // taken back.
      result = false;
      rc = PTE_BLOCK_TOO_SMALL;
      note = e.what();
    } catch (const DatabaseError& e) {
      // The host's own database failed (a file locked past its deadline, a full disk): the
      // module gets no answer, as from a host that cannot give one, and the run reports it.
      result = false;
      rc = PTE_ERROR;
      note = e.what();
      FModel.databaseFailures.push_back(note);
    }
  }
  // Written before Finish copies the block, so that the trace holds the answer with its result.
  view.SetResult(rc, result);
  SetResultCode(errOut, rc);

  // The bytes are kept also when the answer is false, for a recording to replay.
  Finish(FTrace, index, result, rc, result ? &view : nullptr, note);
  if (!result) FTrace.At(index).answeredBytes = BlockBytes(view);
  return result;
}

bool PtHost::React(tPTHandle handle, uint32_t code, const BlockView& view, int32_t& rc,
                   std::string& note) {
  // The exchange steps in only for a module it can send to.
  if (!FModule || !FInitialized) return true;
  if (code == HCM_BLANK_EXECUTE && !ExecuteOrder(*this, handle)) {
    rc = PTE_ERROR;
    note = "the exchange placed no call for party B";
    return false;
  }
  // The code is tested first, as value is read only from this message's block. The call-out stays
  // accepted even when no line is free and the call goes on waiting.
  if (code == HCM_CALL_SET_FLAG_1D && view.Int("value") == 0) DialWaitingCall(*this, handle);
  return true;
}
