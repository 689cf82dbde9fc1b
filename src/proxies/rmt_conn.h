// tRMTConn: the module's proxy of a connection between the two parties of a blank's
// call: its state, the near-limit warning and its release.
#pragma once

#include <cstdint>

#include "boundary/internal_class.h"

class tRMTConn : public tInternalClass {
 public:
  explicit tRMTConn(tPTHandle handle);

  int32_t GetConnState();  // fallback -1
  void SetLimitNear(bool flag);
  bool Release();  // false when not carried out
};
