// The proxy lookups of the handle table: made once per handle and kind, never handing
// back an object of another kind.
#include "proxies/proxy_lookup.h"

#include "host_fixture.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_conn.h"
#include "proxies/rmt_session.h"

namespace {
using ProxyLookupTest = HostFixture;

// The table stays empty after three lookups of handle 0, so a refused lookup must not leave an
// entry behind.
TEST_F(ProxyLookupTest, HandleZeroOrNoTableGivesNoProxy) {
  EXPECT_EQ(CallProxy(0), nullptr);
  EXPECT_EQ(SessionProxy(0), nullptr);
  EXPECT_EQ(ConnProxy(0), nullptr);
  EXPECT_EQ(ObjectManager->Count(), 0);
  // The table pointer is parked here and put back before the test ends. The lookup under the null
  // table uses handle 5, so its null answer cannot come from the check for handle 0.
  tObjectManager* table = ObjectManager;
  ObjectManager = nullptr;
  EXPECT_EQ(CallProxy(5), nullptr);
  ObjectManager = table;
}

TEST_F(ProxyLookupTest, TheSameHandleGivesTheSameProxyAndOneEntry) {
  tRMTCall* call = CallProxy(7);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->Handle(), 7u);
  EXPECT_EQ(CallProxy(7), call);
  EXPECT_EQ(ObjectManager->Count(), 1);
  EXPECT_EQ(ObjectManager->FindItem(7)->Kind, okCall);
}

// Handle 7 ends up with three entries, so a handle alone does not identify an object. The repeated
// lookups come last, when a search that ignored the kind could pick the wrong entry.
TEST_F(ProxyLookupTest, AHandleHeldByAnotherKindGetsItsOwnProxy) {
  tRMTSession* session = SessionProxy(7);
  tRMTCall* call = CallProxy(7);
  tRMTConn* conn = ConnProxy(7);
  ASSERT_NE(call, nullptr);
  ASSERT_NE(conn, nullptr);
  EXPECT_NE(static_cast<void*>(call), static_cast<void*>(session));
  EXPECT_EQ(ObjectManager->Count(), 3);
  EXPECT_EQ(SessionProxy(7), session);
  EXPECT_EQ(CallProxy(7), call);
  EXPECT_EQ(ConnProxy(7), conn);
}

TEST_F(ProxyLookupTest, AReleasedProxyIsMadeAgainOnTheNextLookup) {
  CallProxy(7);
  ASSERT_TRUE(ObjectManager->ReleaseHandle(7));
  EXPECT_EQ(ObjectManager->Count(), 0);
  // Only non-null is checked, not a different address, because the allocator may hand out the
  // freed memory again.
  ASSERT_NE(CallProxy(7), nullptr);
  EXPECT_EQ(ObjectManager->Count(), 1);
}
}  // namespace
