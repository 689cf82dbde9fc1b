// PtHost: the workstation's side of the protocol. It loads a module (or serves one linked
// into the same program), answers the module's call-outs from its exchange model or from
// answers a test scripts, sends host messages, and traces everything that passes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "messages/block_builder.h"
#include "protocol/pt_api.h"
#include "exchange/exchange_model.h"
#include "exchange/pt_module.h"
#include "messages/trace.h"

class PtHost {
 public:
  // A scripted answer to one call-out: fills the block (a null view for a message without
  // one) and says whether the host carried the message out. It may throw: the module then
  // sees a host callback that raised.
  using Answer = std::function<bool(tPTHandle handle, BlockView& block)>;

  // The operator's hand on the module's windows: presses a key (a key code and shift state as
  // the host's key messages carry them) at the control that has the focus in the module's
  // window of that handle; false when there is no such window shown.
  using Keyboard = std::function<bool(uint32_t window, uint16_t key, int32_t shift)>;
  // The trace's name of an operator's key.
  static constexpr const char* kKeyName = "operator key";

  struct Reply {
    bool result = false;
    int32_t errOut = 0;
  };

  // A host with no module: for a module linked into the program, whose callback is set
  // to Callback() directly. The newest host is the one that Callback() serves.
  PtHost();
  // Loads the module file; PtModuleError when it cannot be loaded. The exchange keeps its
  // store and ledger in the database, or in one of its own in memory.
  explicit PtHost(const std::string& modulePath, std::shared_ptr<Database> database = nullptr);
  // A host of a module linked into the program, driven through its entry points.
  explicit PtHost(std::unique_ptr<PtModule> module);
  // Finalizes a module still initialized, then unloads it.
  ~PtHost();
  PtHost(const PtHost&) = delete;
  PtHost& operator=(const PtHost&) = delete;

  // The host callback that routes every call-out to the current host.
  static tHostCallback Callback();
  // How the trace notes the payment type that PT_Initialize answered (UTF-8).
  static std::string PaymentTypeNote(int32_t typeId, const std::string& typeName);

  PtModule::InitResult Initialize(uint32_t hostWindow = 0);
  Reply Finalize();
  // Sends a host message with a block (nullptr: none) and traces it.
  Reply Send(tPTHandle handle, uint32_t code, BlockBuilder* block);
  Reply Send(tPTHandle handle, uint32_t code, BlockBuilder& block) {
    return Send(handle, code, &block);
  }

  // The keyboard the operator presses keys in the module's windows with (none at first).
  void SetKeyboard(Keyboard keyboard) { FKeyboard = std::move(keyboard); }
  // A key pressed in the module's window, traced as the operator's; false when the host has
  // no keyboard or the window is not there.
  bool PressKey(uint32_t window, uint16_t key, int32_t shift = 0);

  // From now on code is answered by answer instead of the model, until Unscript.
  void Script(uint32_t code, Answer answer);
  void Unscript(uint32_t code);
  // Every call-out answered false (a host that declines everything), or back to normal.
  void RefuseAll(bool refuse) { FRefuseAll = refuse; }

  ExchangeModel& Model() { return FModel; }
  Trace& GetTrace() { return FTrace; }
  PtModule* Module() { return FModule.get(); }

 private:
  static int32_t PT_API RouteCallOut(int32_t paymentTypeId, tPTHandle handle, uint32_t code,
                                     void* block, int32_t* errOut);
  bool OnCallOut(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);
  // What the exchange does once it has taken a call-out: it executes an order, dials a call
  // set dialling. False, with rc, when it could not.
  bool React(tPTHandle handle, uint32_t code, const BlockView& view, int32_t& rc,
             std::string& note);
  PtModule& RequireModule();

  static PtHost* current;
  PtHost* FPrevious = nullptr;
  std::unique_ptr<PtModule> FModule;
  bool FInitialized = false;
  ExchangeModel FModel;
  Trace FTrace;
  std::map<uint32_t, Answer> FScripts;
  bool FRefuseAll = false;
  Keyboard FKeyboard;
  int FDepth = 0;  // entries running
};
