// The connection proxy.
#include "proxies/rmt_conn.h"

#include "protocol/message_codes.h"
#include "proxies/send_to_host.h"

tRMTConn::tRMTConn(tPTHandle handle) : tInternalClass(handle) {}

int32_t tRMTConn::GetConnState() {
  // The unsigned fallback 0xFFFFFFFF turns back into -1 in the outer cast, so a host that really
  // answers -1 looks like one that is silent.
  return int32_t(AskOneValue(this, HCM_CONN_GET_STATE).value_or(uint32_t(-1)));
}

void tRMTConn::SetLimitNear(bool flag) {
  TellOneValue(this, HCM_CONN_SET_LIMIT_NEAR, flag ? 1 : 0);
}

bool tRMTConn::Release() { return SendToHostFor(*this, HCM_CONN_RELEASE, nullptr, nullptr); }
