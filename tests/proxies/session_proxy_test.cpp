// Session and connection proxies against pthost: fallbacks and answers, the channel
// lookup's block and its clamping, and the session's release when the proxy goes.
#include <cstring>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "host_fixture.h"
#include "proxies/host_services.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_conn.h"
#include "proxies/rmt_session.h"

namespace {
constexpr tPTHandle kSession = 0x1001, kConn = 0x4001, kCall = 0x2001, kOtherCall = 0x2002;

std::string Str(int64_t v) { return std::to_string(v); }
// Renders a proxy by its handle, and null as "nil", so that object results fit the text table.
std::string HandleOf(const tInternalClass* obj) { return obj ? Str(obj->Handle()) : "nil"; }

// Sets up one session with a current and a selected call, a route for one phone number, and one
// connection, then fetches both proxies.
class SessionProxyTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ExchangeModel::Session& s = model().AddSession(kSession);
    s.currentCall = kCall;
    // This call is not added to the model; its proxy is still made from the handle alone.
    s.selectedCall = kOtherCall;
    model().AddCall(kCall);
    // Looking up this number yields three channels and the phone in its formatted spelling.
    model().routes["84951234567"] = {{12, 14, 17}, "8-495-1234567"};
    model().AddConnection(kConn).state = 1;
    session = SessionProxy(kSession);
    conn = ConnProxy(kConn);
  }

  tRMTSession* session = nullptr;
  tRMTConn* conn = nullptr;
};

TEST_F(SessionProxyTest, EachMessageFallsBackOrReadsTheHostsAnswer) {
  tRMTSession& s = *session;
  // The count goes in as the room, 8, and comes back as the number found. The "?" shows that
  // phoneText is replaced even without an answer: the fallback gives back the number asked for,
  // with count 0.
  auto find = [&s] {
    int32_t count = 8;
    std::vector<int32_t> channels(8, -9);
    std::string phoneText = "?";
    s.FindChannels("84951234567", -2, 0, count, channels.data(), phoneText);
    std::string out = Str(count) + " " + phoneText;
    for (int32_t i = 0; i < count; ++i) out += " " + Str(channels[i]);
    return out;
  };
  // The extra number in the FindChannels row is the expected block size: 155 fixed bytes and 4 for
  // each of the 8 channels, 187 in all.
  ExpectFallbacksAndAnswers(
      {
          {"CurrentCall", HCM_SESSION_GET_CALL, [&] { return HandleOf(s.CurrentCall()); }, "nil",
           Str(kCall)},
          {"GetSelectedCall", HCM_SESSION_GET_SELECTED_CALL,
           [&] { return HandleOf(s.GetSelectedCall()); }, "nil", Str(kOtherCall)},
          {"TakeCall", HCM_SESSION_TAKE_CALL, [&] { return Str(s.TakeCall(CallProxy(kCall))); },
           "0", "1"},
          {"Enter", HCM_SESSION_ENTER, [&] { return Str(s.Enter()); }, "0", "1"},
          {"Leave", HCM_SESSION_LEAVE, [&] { return Str(s.Leave()); }, "0", "1"},
          {"ReturnToQueue", HCM_SESSION_RETURN_TO_QUEUE, [&] { return Str(s.ReturnToQueue()); },
           "0", "1"},
          {"FindChannels", HCM_SESSION_FIND_CHANNELS, find, "0 84951234567",
           "3 8-495-1234567 12 14 17", 155 + 4 * 8},
      },
      kSession);
  // Just one entry, so the unanswered TakeCall left nothing in the model.
  EXPECT_EQ(model().sessions[kSession].takenCalls, std::vector<tPTHandle>(1, kCall));
}

TEST_F(SessionProxyTest, ConnectionMessagesFallBackOrReadTheHostsAnswer) {
  tRMTConn& c = *conn;
  ExpectFallbacksAndAnswers(
      {
          {"GetConnState", HCM_CONN_GET_STATE, [&] { return Str(c.GetConnState()); }, "-1", "1"},
          {"Release", HCM_CONN_RELEASE, [&] { return Str(c.Release()); }, "0", "1"},
      },
      kConn);
  // Set and then cleared, so the flag is shown to follow the argument in both directions.
  conn->SetLimitNear(true);
  EXPECT_EQ(model().connections[kConn].limitNear, true);
  conn->SetLimitNear(false);
  EXPECT_EQ(model().connections[kConn].limitNear, false);
}

// The host gets the call as its handle, not as a pointer, together with the letter.
TEST_F(SessionProxyTest, AttachCallSendsTheLetterAndTheCallsHandle) {
  session->AttachCall(CallProxy(kCall), 'B');
  const auto& attached = model().sessions[kSession].attachedCalls;
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0].first, kCall);
  EXPECT_EQ(attached[0].second, 'B');
  EXPECT_EQ(Sent(HCM_SESSION_ATTACH_CALL).blockSize, 14u);
}

// 155 + 4 * 1025 = 4255. The room offered does not decide the result: the route has three
// channels, so count comes back as 3.
TEST_F(SessionProxyTest, FindChannelsWithRoomFor1025SendsA4255ByteBlock) {
  int32_t count = 1025;
  std::vector<int32_t> channels(1025);
  std::string phoneText;
  session->FindChannels("84951234567", -2, 0, count, channels.data(), phoneText);
  const TraceEntry& sent = Sent(HCM_SESSION_FIND_CHANNELS);
  EXPECT_EQ(sent.blockSize, 4255u);
  EXPECT_EQ(sent.Sent("channelCount"), "1025");
  EXPECT_EQ(sent.Sent("channelOffset"), "155");
  EXPECT_EQ(sent.Sent("lookupArg1"), "-2");
  EXPECT_EQ(sent.Sent("lookupArg2"), "0");
  EXPECT_EQ(count, 3);
}

TEST_F(SessionProxyTest, FindChannelsReadsNoMoreThanTheRoomWhateverCountTheHostAnswers) {
  host.Script(HCM_SESSION_FIND_CHANNELS, [](tPTHandle, BlockView& block) {
    // Bounded by the elements the block really has, so the script stays inside it; only the count
    // it then claims is false.
    for (size_t i = 0; i < block.Elements("channels"); ++i)
      block.SetAt("channels", i, 40 + int32_t(i));
    block.SetInt("channelCount", 5000);
    // No zero in the whole phone text field.
    std::memset(block.Bytes("phoneText").data(), 'x', block.Bytes("phoneText").size());
    return true;
  });
  int32_t count = 2;
  // The room is 2 but the vector has 3 elements; the last must still be -1 after the call.
  std::vector<int32_t> channels(3, -1);  // one guard element after the room
  std::string phoneText;
  session->FindChannels("1", -2, 0, count, channels.data(), phoneText);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(channels, (std::vector<int32_t>{40, 41, -1}));
  // With no zero to end it, the text is the whole field of 65 bytes and no more.
  EXPECT_EQ(phoneText, std::string(65, 'x'));

  // With no array to fill, the count is still clamped.
  count = 0;
  session->FindChannels("1", -2, 0, count, nullptr, phoneText);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Sent(HCM_SESSION_FIND_CHANNELS).blockSize, 155u);
}

// 70 digits go in and 64 are sent; the trace shows texts in quotes. The number has no route, so
// the host echoes it, and a null channel array is accepted although count is 1.
TEST_F(SessionProxyTest, FindChannelsCutsThePhoneTo64Characters) {
  int32_t count = 1;
  std::string phoneText;
  session->FindChannels(std::string(70, '7'), -2, 0, count, nullptr, phoneText);
  EXPECT_EQ(Sent(HCM_SESSION_FIND_CHANNELS).Sent("phone"), "\"" + std::string(64, '7') + "\"");
  EXPECT_EQ(phoneText, std::string(64, '7')) << "the host gives back what it got";
}

// Handle 0 means there is no object, so the lookup must not make a proxy for it.
TEST_F(SessionProxyTest, ACallAnswerOfZeroIsNoCall) {
  model().sessions[kSession].currentCall = 0;
  EXPECT_EQ(session->CurrentCall(), nullptr);
}

// Freeing the proxy is what sends the release message. The fixture's session pointer is dead after
// the first line.
TEST_F(SessionProxyTest, ReleasingTheProxyTellsTheHostOnce) {
  ASSERT_TRUE(ObjectManager->ReleaseHandle(kSession));
  EXPECT_TRUE(model().sessions[kSession].released);
  EXPECT_EQ(trace().Named("HCM_SESSION_RELEASE").size(), 1u);
  EXPECT_EQ(Sent(HCM_SESSION_RELEASE).handle, kSession);

  // Without a host (after PT_Finalize) a session goes silently.
  SessionProxy(kSession);
  NoHost();
  // Cleared so that the check below sees only the second release.
  trace().Clear();
  ASSERT_TRUE(ObjectManager->ReleaseHandle(kSession));
  EXPECT_EQ(trace().Size(), 0u);
}

// Deleted directly, without the object manager, so the destructor itself must skip the message for
// handle 0.
TEST_F(SessionProxyTest, ASessionOfHandleZeroSendsNothingWhenFreed) {
  delete new tRMTSession(0);
  EXPECT_EQ(trace().Size(), 0u);
}

// Compares pointers: repeated answers with one handle must lead to the existing proxy and not to a
// second one. Answer 0 and a missing host both give null.
TEST_F(SessionProxyTest, HostSessionGivesTheSameProxyForTheSameAnswer) {
  model().currentSession = kSession;
  EXPECT_EQ(HostSession(), session);
  EXPECT_EQ(HostSession(), session);
  EXPECT_EQ(Sent(HCM_GLOBAL_GET_SESSION).handle, 0u);
  model().currentSession = 0;  // the host has none to give
  EXPECT_EQ(HostSession(), nullptr);
  NoHost();
  EXPECT_EQ(HostSession(), nullptr);
}
}  // namespace
