// SendToHost: the one way the module asks or tells the host something, through the host
// callback that PT_Initialize received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/param_blocks.h"
#include "protocol/pt_api.h"

class tInternalClass;

// Passes (handle, code, block) to the host callback and returns whether the host carried
// the message out; answer fields of the block are valid only then. errOut gets
// PTE_NO_HOST with no callback, PTE_EXCEPTION when the callback raised, PTE_NO_OBJECT when
// the module's innermost operation runs for an object the host has destroyed (see
// tActingScope), otherwise what the host left there. While the call runs, the handle's object
// counts it in FCallDepth, and a reentrant scope is open (an object the host destroys
// meanwhile is freed only when the module's outermost code returns). Nothing the callback
// raises leaves this function.
bool SendToHost(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);

// The same for a message about obj, whose handle in the message is obj's FHandle (a
// blank's is the host's record handle, not its key in the table, so the table cannot find
// it by that handle). An object the host has destroyed sends nothing more: false and
// PTE_NO_OBJECT.
bool SendToHostFor(tInternalClass& obj, uint32_t code, void* block, int32_t* errOut);

// The object whose operation the module runs now: the host's message that names a blank, or
// the window's command on it, opens a scope for that blank; scopes nest as the host calls
// back in. While the innermost scope is for an object that the host has destroyed, every
// call-out is refused but the window's HCM_FORM_HIDDEN, whichever proxy, channel or
// request would carry it: once the host's destroy has returned, the code still running for
// the object sends nothing more, also where it goes on after a call-out without asking.
// A scope for no object is the module settling on its own behalf something the host
// answered (a tariff service that came back after its blank's end).
class tActingScope {
 public:
  explicit tActingScope(const tInternalClass* obj) : FObj(obj), FOuter(FInnermost) {
    FInnermost = this;
  }
  ~tActingScope() { FInnermost = FOuter; }
  tActingScope(const tActingScope&) = delete;
  tActingScope& operator=(const tActingScope&) = delete;

  // Whether the innermost operation runs for an object the host has destroyed.
  static bool ForDestroyed();

 private:
  const tInternalClass* FObj;
  tActingScope* FOuter;
  static inline tActingScope* FInnermost = nullptr;
};

// The block of most questions and orders to the host: the header, then one 32-bit value.
constexpr uint32_t kOneValueBlockSize = sizeof(tPTOneValueBlock);
constexpr size_t kOneValueOffset = offsetof(tPTOneValueBlock, value);

// A one-value question about obj (nullptr: a global one, handle 0): the value as the host
// left it, or nullopt when the host did not carry the message out.
std::optional<uint32_t> AskOneValue(tInternalClass* obj, uint32_t code);
// Tells the host one value about obj (nullptr: global); whether the host carried it out.
bool TellOneValue(tInternalClass* obj, uint32_t code, uint32_t value);
// A question about obj whose answer is one date-time, or nullopt when the host did not
// carry the message out.
std::optional<double> AskTime(tInternalClass* obj, uint32_t code);
