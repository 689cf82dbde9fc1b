// The connection proxy.
#include "proxies/rmt_conn.h"

#include <array>

#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "proxies/send_to_host.h"

namespace {
constexpr uint32_t kSmallBlockSize = 13;
constexpr size_t kValue = 9;
}  // namespace

tRMTConn::tRMTConn(tPTHandle handle) : tInternalClass(handle) {}

int32_t tRMTConn::GetConnState() {
  std::array<uint8_t, kSmallBlockSize> block{};
  SetBlockSize(block.data(), kSmallBlockSize);
  if (!SendToHostFor(*this, HCM_CONN_GET_STATE, block.data(), nullptr)) return -1;
  return BlockGet<int32_t>(block.data(), kValue);
}

void tRMTConn::SetLimitNear(bool flag) {
  std::array<uint8_t, kSmallBlockSize> block{};
  SetBlockSize(block.data(), kSmallBlockSize);
  BlockPut<int32_t>(block.data(), kValue, flag ? 1 : 0);
  SendToHostFor(*this, HCM_CONN_SET_LIMIT_NEAR, block.data(), nullptr);
}

bool tRMTConn::Release() { return SendToHostFor(*this, HCM_CONN_RELEASE, nullptr, nullptr); }
