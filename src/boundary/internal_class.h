// tInternalClass: the base of every module object that the host knows by a handle
// (call, connection and session proxies, blanks).
#pragma once

#include <cstdint>

#include "protocol/pt_api.h"

class tInternalClass {
 public:
  explicit tInternalClass(tPTHandle handle) : FHandle(handle) {}
  // Drops the object's own entry from the handle table, if it still has one.
  virtual ~tInternalClass();
  tInternalClass(const tInternalClass&) = delete;
  tInternalClass& operator=(const tInternalClass&) = delete;

  tPTHandle Handle() const { return FHandle; }
  int32_t CallDepth() const { return FCallDepth; }

  // Counts the call-outs to the host for this object that are running now.
  void EnterHostCall() { ++FCallDepth; }
  void LeaveHostCall() {
    if (FCallDepth > 0) --FCallDepth;
  }

  // Where the object is in its life. Destroyed: the host destroyed it while module code
  // was still running on it; it ended inside that destroy, is out of the handle table and is
  // freed when that code returns (see tObjectManager). Code that goes on after a call-out
  // asks IsDestroyed() before it does more for the object, and nothing more goes out for it
  // meanwhile (its own messages, and every call-out of an operation that runs for it, see
  // tActingScope). Freeing: its owner is freeing it now, or its destroy is ending it; its
  // farewell messages (a session's release, a blank's finishes) go out as usual.
  enum class tLifeStage { Live, Destroyed, Freeing };
  tLifeStage LifeStage() const { return FLifeStage; }
  bool IsDestroyed() const { return FLifeStage == tLifeStage::Destroyed; }
  void SetLifeStage(tLifeStage stage) { FLifeStage = stage; }

  // Ends the object's life, once: what it holds outside the module is let go or finished
  // (a window bound to a blank, a blank's open tariff services) while the whole object, its
  // most derived part included, still stands. The handle table calls it just before it frees
  // the object, and PT_Finalize for every object while the host can still be told.
  void EndLife() {
    if (FEnded) return;
    FEnded = true;
    Ending();
  }

 protected:
  // What EndLife does for a kind of object; an override calls its base last.
  virtual void Ending() {}

  const tPTHandle FHandle;  // the handle under which the host knows the object
  int32_t FCallDepth = 0;

 private:
  tLifeStage FLifeStage = tLifeStage::Live;
  bool FEnded = false;
};
