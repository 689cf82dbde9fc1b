// The call proxy against pthost: every message with its fallback and its answer, the
// dial address rules, the long information text, and hosts that answer more than the
// room they were given.
#include <cstring>
#include <string>

#include "protocol/message_codes.h"
#include "host_fixture.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"

namespace {
constexpr tPTHandle kCall = 0x2001;

// With overloads for int64_t and double only, an int32_t argument would be ambiguous, so the tests
// below cast integers to int64_t first.
std::string Str(int64_t v) { return std::to_string(v); }
// std::to_string prints six decimals, so 45000.5 reads "45000.500000"; the expected texts go
// through this function too and match.
std::string Str(double v) { return std::to_string(v); }

// Gives the model one call whose numbered fields hold different values, so a method that reads a
// neighbouring message's answer shows up as a wrong text.
class CallProxyTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ExchangeModel::Call& c = model().AddCall(kCall);
    c.state = 5;
    c.linkState = 2;
    c.returnFlag = 1;
    c.letter = 'B';
    c.value0B = 11;
    c.time = 45000.5;
    c.channel = 7;
    c.dialText = "84951234567";
    c.value0F = 15;
    c.value10 = 16;
    c.value13 = 19;
    c.incoming = 1;
    c.text22 = "Текст";
    c.value23 = 35;
    c.callerNumber = "4957654321";
    c.tariffData = ExchangeModel::Call::TariffData{1, 2, 3, 4};
    c.infoText = "Инфо";
    // The record's channel is 9 while the call's own is 7, which lets the address tests tell the
    // two sources apart.
    tCallInfoRecord record = MakeEmptyCallInfoRecord();
    record.channel = 9;
    c.dialAddress = record;
    call = CallProxy(kCall);
    // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
    // unchecked.
    ASSERT_NE(call, nullptr);
  }

  // Borrowed from the proxy lookup; the fixture does not delete it.
  tRMTCall* call = nullptr;
};

// A row holds a name, the message code, a lambda that calls the proxy and renders the result as
// text, the text expected without an answer, and the text expected from the model filled in SetUp.
TEST_F(CallProxyTest, EachMessageFallsBackOrReadsTheHostsAnswer) {
  tRMTCall& c = *call;
  // The outputs start at 9 so that the fallback "0 0 0 0 0" proves the proxy clears all four
  // itself when nothing is answered.
  auto tariff = [&c] {
    int32_t a = 9, b = 9;
    int64_t x = 9, y = 9;
    const bool sent = c.GetTariffData(a, b, x, y);
    return Str(int64_t(sent)) + " " + Str(int64_t(a)) + " " + Str(int64_t(b)) + " " + Str(x) + " " +
           Str(y);
  };
  // A null record becomes "nil", which no channel number can be mistaken for.
  auto address = [&c] {
    const tCallInfoRecord* r = c.GetDialAddress();
    return r ? Str(int64_t(r->channel)) : std::string("nil");
  };
  // The fallback differs by method (0, -1, a space, an empty text or null), so a new row has to
  // take it from the proxy method it tests.
  ExpectFallbacksAndAnswers(
      {
          {"GetState", HCM_CALL_GET_STATE, [&] { return Str(int64_t(c.GetState())); }, "0", "5"},
          {"GetLinkState", HCM_CALL_GET_LINK_STATE, [&] { return Str(int64_t(c.GetLinkState())); },
           "0", "2"},
          {"GetReturnFlag", HCM_CALL_GET_RETURN_FLAG,
           [&] { return Str(int64_t(c.GetReturnFlag())); }, "0", "1"},
          {"GetLetter", HCM_CALL_GET_LETTER, [&] { return std::string(1, c.GetLetter()); }, " ",
           "B"},
          {"GetValue0B", HCM_CALL_GET_VALUE_0B, [&] { return Str(int64_t(c.GetValue0B())); }, "-1",
           "11"},
          {"GetTime", HCM_CALL_GET_TIME, [&] { return Str(c.GetTime()); }, Str(-1.0), Str(45000.5)},
          {"GetChannel", HCM_CALL_GET_CHANNEL, [&] { return Str(int64_t(c.GetChannel())); }, "-1",
           "7"},
          {"GetDialText", HCM_CALL_GET_DIAL_TEXT, [&] { return c.GetDialText(); }, "",
           "84951234567"},
          {"GetValue0F", HCM_CALL_GET_VALUE_0F, [&] { return Str(int64_t(c.GetValue0F())); }, "-1",
           "15"},
          {"GetValue10", HCM_CALL_GET_VALUE_10, [&] { return Str(int64_t(c.GetValue10())); }, "-1",
           "16"},
          {"GetValue13", HCM_CALL_GET_VALUE_13, [&] { return Str(int64_t(c.GetValue13())); }, "-1",
           "19"},
          {"GetDialAddress", HCM_CALL_GET_DIAL_ADDRESS, address, "nil", "9"},
          {"IsIncoming", HCM_CALL_IS_INCOMING, [&] { return Str(int64_t(c.IsIncoming())); }, "0",
           "1"},
          {"SetValue1C", HCM_CALL_SET_VALUE_1C, [&] { return Str(int64_t(c.SetValue1C(4))); }, "0",
           "1"},
          {"Disconnect", HCM_CALL_DISCONNECT, [&] { return Str(int64_t(c.Disconnect())); }, "0",
           "1"},
          {"Action1F", HCM_CALL_ACTION_1F, [&] { return Str(int64_t(c.Action1F())); }, "0", "1"},
          {"GetText22", HCM_CALL_GET_TEXT_22, [&] { return c.GetText22(); }, "", "Текст"},
          {"GetValue23", HCM_CALL_GET_VALUE_23, [&] { return Str(int64_t(c.GetValue23())); }, "-1",
           "35"},
          {"GetCallerNumber", HCM_CALL_GET_CALLER_NUMBER, [&] { return c.GetCallerNumber(); }, "",
           "4957654321"},
          {"GetTariffData", HCM_CALL_GET_TARIFF_DATA, tariff, "0 0 0 0 0", "1 1 2 3 4"},
          {"GetCallInfoText", HCM_CALL_GET_INFO_TEXT, [&] { return c.GetCallInfoText(); }, "",
           "Инфо"},
      },
      kCall);
}

// The setters' effect is read back from the model, and for the flag also from the block as it was
// traced.
TEST_F(CallProxyTest, SettersReachTheHostWithTheirValue) {
  call->SetValue14(-7);
  call->SetFlag18(200);  // a byte, widened: 200, not -56
  call->SetFlag1D(0);
  const ExchangeModel::Call& c = model().calls[kCall];
  EXPECT_EQ(c.value14, -7);
  EXPECT_EQ(c.flag18, 200);
  EXPECT_EQ(c.flag1D, 0);
  EXPECT_EQ(Sent(HCM_CALL_SET_FLAG_18).Sent("value"), "200");
}

// In states 0, 11 and 12 the record goes out with channel -1; in states 5 and 1 it gets the call's
// channel, 7 from SetUp.
TEST_F(CallProxyTest, SetDialAddressSendsChannelMinusOneForACallWithoutChannel) {
  struct {
    int32_t state;
    int32_t channel;
  } cases[] = {{0, -1}, {11, -1}, {12, -1}, {5, 7}, {1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // Only the model's state changes between rounds, so the proxy has to ask the host for it on
    // each SetDialAddress.
    model().calls[kCall].state = c.state;
    tCallInfoRecord record = MakeEmptyCallInfoRecord();
    // 3 is neither of the expected results, so seeing -1 or 7 afterwards proves the channel was
    // overwritten in both branches.
    record.channel = 3;
    WriteShortText(record.dialString, 0, "123", 32);
    call->SetDialAddress(&record);
    EXPECT_EQ(int32_t(record.channel), c.channel) << "the caller's record changes";
    EXPECT_EQ(int32_t(call->DialAddress().channel), c.channel);
    // Fatal, because the next line dereferences the address.
    ASSERT_TRUE(model().calls[kCall].dialAddress);
    EXPECT_EQ(int32_t(model().calls[kCall].dialAddress->channel), c.channel);
    EXPECT_EQ(Sent(HCM_CALL_SET_DIAL_ADDRESS).Sent("empty"), "0");
  }
  // A null record is sent with the empty byte set, and the model drops its address. The proxy's
  // copy still holds 7 from the last case, state 1.
  call->SetDialAddress(nullptr);
  EXPECT_EQ(Sent(HCM_CALL_SET_DIAL_ADDRESS).Sent("empty"), "1");
  EXPECT_FALSE(model().calls[kCall].dialAddress);
  EXPECT_EQ(int32_t(call->DialAddress().channel), 7) << "no record leaves the proxy's copy";
}

// Walks through three outcomes: a record, an answer without one, and a refusal. The last two both
// return null, and neither may disturb the channel 9 kept from the first.
TEST_F(CallProxyTest, GetDialAddressWithTheEmptyByteLeavesTheKeptAddress) {
  ASSERT_NE(call->GetDialAddress(), nullptr);
  EXPECT_EQ(int32_t(call->DialAddress().channel), 9);

  model().calls[kCall].dialAddress.reset();  // the host answers true with empty = 1
  EXPECT_EQ(call->GetDialAddress(), nullptr);
  EXPECT_EQ(Sent(HCM_CALL_GET_DIAL_ADDRESS).Answered("empty"), "1");
  EXPECT_EQ(int32_t(call->DialAddress().channel), 9);

  // Here the host answers false, so null comes from the failed call and not from the empty byte.
  host.RefuseAll(true);
  EXPECT_EQ(call->GetDialAddress(), nullptr);
  EXPECT_EQ(int32_t(call->DialAddress().channel), 9);
}

// The host reports 5 bytes, yet the caller gets 2, so the cut at the zero happens on the proxy's
// side. The length field carries the room on the way out (32782) and the used length on the way
// back.
TEST_F(CallProxyTest, CallInfoTextIsCutAtItsFirstZeroByte) {
  // The explicit size 5 keeps the bytes after the zero; built from the literal alone the string
  // would end at "ab".
  model().calls[kCall].infoText = std::string("ab\0cd", 5);
  EXPECT_EQ(call->GetCallInfoText(), "ab");
  const TraceEntry& sent = Sent(HCM_CALL_GET_INFO_TEXT);
  EXPECT_EQ(sent.blockSize, 14u);
  EXPECT_EQ(sent.Sent("length"), "32782");
  EXPECT_EQ(sent.Answered("length"), "5");
}

// A negative length counts as 0 and one beyond the room as 32782, so 1 << 30 yields 32782
// characters and never a read past the block.
TEST_F(CallProxyTest, CallInfoTextLengthFromTheHostIsClampedToTheRoom) {
  struct {
    int32_t length;
    size_t expected;
  } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {32782, 32782}, {1 << 30, 32782}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The whole text area is filled with 'x' and no zero, so the claimed length alone decides how
    // much comes back.
    host.Script(HCM_CALL_GET_INFO_TEXT, [&](tPTHandle, BlockView& block) {
      auto text = block.Bytes("text");
      std::memset(text.data(), 'x', text.size());
      block.SetInt("length", c.length);
      return true;
    });
    EXPECT_EQ(call->GetCallInfoText(), std::string(c.expected, 'x'));
  }
}

TEST_F(CallProxyTest, TextsLongerThanTheRoomAreReadUpToTheRoom) {
  // The host writes over the whole text area and the int32 after it: no zero anywhere.
  host.Script(HCM_CALL_GET_DIAL_TEXT, [](tPTHandle, BlockView& block) {
    // Writes from byte 13 to the end of the block's memory, leaving no terminator that a search
    // for zero could stop at.
    std::memset(block.Data() + 13, 'x', block.Extent() - 13);
    return true;
  });
  // Exactly the 128 bytes announced as room; reading on would take in the overwritten int32 behind
  // the text.
  EXPECT_EQ(call->GetDialText(), std::string(128, 'x'));
  EXPECT_EQ(Sent(HCM_CALL_GET_DIAL_TEXT).Sent("room"), "128");
}
}  // namespace
