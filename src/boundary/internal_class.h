// tInternalClass: the base of every module object that the host knows by a handle
// (call, connection and session proxies, blanks).
#pragma once

#include <cstdint>

#include "boundary/pt_api.h"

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

 protected:
  const tPTHandle FHandle;  // the handle under which the host knows the object
  int32_t FCallDepth = 0;
};
