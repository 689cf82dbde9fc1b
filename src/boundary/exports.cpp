// The three entry points of a payment-type module: start-up, shut-down and the
// receiver of every host message. No error leaves them; each reports a result code, and
// each runs the module's code in its own floating-point state (support/fpu_state.h).
#include <exception>
#include <stdexcept>
#include <string>

#include "boundary/message_handler.h"
#include "boundary/object_manager.h"
#include "protocol/param_block.h"
#include "protocol/pt_api.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"
#include "support/format.h"
#include "support/fpu_state.h"
#include "support/program_log.h"

namespace {
uint32_t savedApplicationWindow = 0;

std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Frees the handle table, logging how many objects the host left behind.
void ShutDownObjectManager() {
  if (!ObjectManager) return;
  try {
    if (int left = ObjectManager->Count(); left > 0)
      WriteLog(Format("Зависших объектов: %d", {left}));
  } catch (...) {
  }
  tObjectManager* table = ObjectManager;
  try {
    delete table;
  } catch (...) {
  }
  ObjectManager = nullptr;
}

// Frees what an initialisation set up, after EndObjectsWhileTheHostListens: the objects (a
// blank's destructor may still look at the window), then the window.
void ShutDown() {
  Registration.HostCallback = nullptr;
  ShutDownObjectManager();
  const bool hadForm = Registration.Form != nullptr;
  try {
    delete Registration.Form;
  } catch (...) {
  }
  Registration.Form = nullptr;
  try {
    if (hadForm && Registration.FormClass) Registration.FormClass->FormFreed();
  } catch (...) {
  }
}

// Every object ends its life (a blank lets its window go and finishes its open tariff
// services) while the host callback is still there to be told. The window lets its blank go
// first, committing its input into it.
void EndObjectsWhileTheHostListens() {
  if (!ObjectManager) return;
  tReentrantScope scope;
  try {
    if (Registration.Form) Registration.Form->Hide();
  } catch (...) {
  }
  ObjectManager->EndAll();
}

// The host called PT_Initialize or PT_Finalize while module code is still running
// below it (from inside a call-out or a module dialog): freeing the table then would pull
// it from under that code, so the call is refused.
bool RefusedWhileModuleRuns(int32_t* errOut) {
  if (tReentrantScope::Depth() == 0) return false;
  SetResultCode(errOut, PTE_ERROR);
  return true;
}
}  // namespace

extern "C" PT_EXPORT int32_t PT_API PT_Initialize(uint32_t hostWindow, int32_t* typeIdOut,
                                                  const char** typeNameOut,
                                                  tHostCallback hostCallback, int32_t* errOut) {
  const tModuleFpuScope fpu;
  if (RefusedWhileModuleRuns(errOut)) return 0;
  try {
    OpenProgramLog();
  } catch (...) {
  }
  // A second PT_Initialize starts afresh: the first one's objects and window are freed,
  // and the application window saved the first time stays the one to restore.
  const bool again = ObjectManager != nullptr;
  EndObjectsWhileTheHostListens();
  ShutDown();
  ObjectManager = new tObjectManager();
  SetResultCode(errOut, PTE_ERROR);
  if (!Registration.BlankClass) return 0;
  try {
    if (!again) savedApplicationWindow = ApplicationWindow();
    SetApplicationWindow(hostWindow);
    if (!typeIdOut || !typeNameOut) throw std::invalid_argument("nil output pointer");
    *typeIdOut = Registration.BlankClass->GetPaymentTypeId();
    *typeNameOut = Registration.BlankClass->GetPaymentTypeName();
    Registration.HostCallback = hostCallback;
    if (Registration.FormClass) {
      Registration.Form = Registration.FormClass->CreateForm();
      if (Registration.Form) Registration.Form->Hide();
    }
    if (Registration.OnInitialize) return Registration.OnInitialize(errOut) ? 1 : 0;
    SetResultCode(errOut, PTE_OK);
    return 1;
  } catch (...) {
    SetResultCode(errOut, PTE_EXCEPTION);
    WriteLog("PT_Initialize -> FAIL Message:" + ErrorText(std::current_exception()));
    return 0;
  }
}

extern "C" PT_EXPORT int32_t PT_API PT_Finalize(int32_t* errOut) {
  const tModuleFpuScope fpu;
  if (RefusedWhileModuleRuns(errOut)) return 0;
  int32_t result = 1;
  EndObjectsWhileTheHostListens();
  try {
    SetApplicationWindow(savedApplicationWindow);
    Registration.HostCallback = nullptr;
    if (Registration.OnFinalize) {
      result = Registration.OnFinalize(errOut) ? 1 : 0;
    } else {
      SetResultCode(errOut, PTE_OK);
    }
  } catch (...) {
    SetResultCode(errOut, PTE_EXCEPTION);
    result = 0;
  }
  ShutDown();
  try {
    CloseProgramLog();
  } catch (...) {
  }
  return result;
}

extern "C" PT_EXPORT int32_t PT_API PT_ProcessMessage(tPTHandle handle, uint32_t code, void* params,
                                                      int32_t* errOut) {
  const tModuleFpuScope fpu;
  try {
    tReentrantScope scope;
    // Until a payment type registers, messages still get the header check and codes.
    tMessageFunction handler =
        Registration.OnMessage ? Registration.OnMessage : DefaultMessageHandler;
    return handler(handle, code, params, errOut) ? 1 : 0;
  } catch (...) {
    SetResultCode(errOut, PTE_EXCEPTION);
    return 0;
  }
}
