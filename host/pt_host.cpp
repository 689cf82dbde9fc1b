// The host: module loading, the routing callback, answers and the trace.
#include "pt_host.h"

#include "boundary/param_block.h"
#include "boundary/result_codes.h"
#include "model_answers.h"
#include "support/text.h"

// Carries messages between the host and a loaded module and traces both directions. Send passes a
// message to the module; while handling it the module may call out, which comes back through the
// static RouteCallOut to the host in current and on to OnCallOut, where a refusal, a script or the
// model answers. Such calls nest, so an exchange is entered in the trace before it runs and
// completed afterwards by index. Hosts chain through FPrevious and have to be destroyed in the
// reverse order of their construction.
PtHost* PtHost::current = nullptr;

PtHost::PtHost() : FPrevious(current) { current = this; }

PtHost::PtHost(const std::string& modulePath)
    : FPrevious(current), FModule(std::make_unique<PtModule>(modulePath)) {
  // Reached only once the module has loaded, so a failed load leaves the previous host current.
  current = this;
}

PtHost::~PtHost() {
  try {
    // The module is finalized and unloaded while this host is still current, so that call-outs
    // made on the way out reach it. An exception leaving a destructor would end the program, hence
    // the empty catch.
    if (FInitialized) Finalize();
  } catch (...) {
  }
  FModule.reset();
  if (current == this) current = FPrevious;
}

tHostCallback PtHost::Callback() { return &PtHost::RouteCallOut; }

PtModule& PtHost::RequireModule() {
  if (!FModule) throw PtModuleError("this host has no module loaded");
  return *FModule;
}

PtModule::InitResult PtHost::Initialize(uint32_t hostWindow) {
  PtModule& module = RequireModule();
  TraceEntry entry;
  entry.entryPoint = true;
  entry.name = "PT_Initialize";
  const size_t index = FTrace.Begin(entry);
  const PtModule::InitResult init = module.Initialize(hostWindow, Callback());
  // Set even when the module answered 0, so the destructor finalizes after that too.
  FInitialized = true;
  // Looked up only now: nested call-outs add entries, which can move the ones already there.
  TraceEntry& done = FTrace.At(index);
  done.done = true;
  done.result = init.result != 0;
  done.errOut = init.errOut;
  done.note =
      "payment type " + std::to_string(init.typeId) + " \"" + Cp1251ToUtf8(init.typeName) + "\"";
  return init;
}

PtHost::Reply PtHost::Finalize() {
  PtModule& module = RequireModule();
  TraceEntry entry;
  entry.entryPoint = true;
  entry.name = "PT_Finalize";
  const size_t index = FTrace.Begin(entry);
  Reply reply;
  reply.result = module.Finalize(&reply.errOut) != 0;
  FInitialized = false;
  TraceEntry& done = FTrace.At(index);
  done.done = true;
  done.result = reply.result;
  done.errOut = reply.errOut;
  return reply;
}

PtHost::Reply PtHost::Send(tPTHandle handle, uint32_t code, BlockBuilder* block) {
  PtModule& module = RequireModule();
  TraceEntry entry;
  entry.direction = MessageDirection::ToModule;
  entry.code = code;
  entry.name = MessageName(MessageDirection::ToModule, code);
  entry.handle = handle;
  entry.hasBlock = block != nullptr;
  if (block) {
    entry.blockSize = block->BlockSize();
    entry.sent = block->Decode(false);
  }
  const size_t index = FTrace.Begin(std::move(entry));
  Reply reply;
  // Stays -1 in the reply when the module writes no code.
  reply.errOut = -1;
  reply.result =
      module.ProcessMessage(handle, code, block ? block->Data() : nullptr, &reply.errOut) != 0;
  TraceEntry& done = FTrace.At(index);
  done.done = true;
  done.result = reply.result;
  done.errOut = reply.errOut;
  if (block) done.answered = block->Decode(true);
  return reply;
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
  TraceEntry entry;
  entry.direction = MessageDirection::ToHost;
  entry.code = code;
  entry.name = MessageName(MessageDirection::ToHost, code);
  entry.handle = handle;
  entry.hasBlock = block != nullptr;
  entry.blockSize = view.BlockSize();
  entry.sent = view.Decode(false);
  const size_t index = FTrace.Begin(std::move(entry));

  bool result = false;
  // The code reported when no branch below sets another.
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
      // Completes the entry before the exception goes on, since an unfinished one would stop
      // ForgetOldest; the block and errOut get no result here.
      TraceEntry& raised = FTrace.At(index);
      raised.done = true;
      raised.errOut = PTE_EXCEPTION;
      raised.note = "scripted answer raised";
      throw;
    }
  } else {
    try {
      result = AnswerFromModel(FModel, handle, code, view, rc);
    } catch (const BlockError& e) {
      result = false;
      rc = PTE_BLOCK_TOO_SMALL;
      note = e.what();
    }
  }
  view.SetResult(rc, result);
  SetResultCode(errOut, rc);

  TraceEntry& done = FTrace.At(index);
  done.done = true;
  done.result = result;
  done.errOut = rc;
  done.note = note;
  if (result) done.answered = view.Decode(true);
  return result;
}
