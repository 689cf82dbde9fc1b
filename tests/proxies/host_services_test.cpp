// The global host services and the tariff channel's envelopes against pthost: fallbacks,
// answers, the blocks they send, and hosts that write more than they were given room for.
#include "proxies/host_services.h"

#include <cstring>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "host_fixture.h"
#include "proxies/tariff_channel.h"

namespace {
// As the sole overload it also takes bool, uint16_t and int32_t, so true reads "1".
std::string Str(int64_t v) { return std::to_string(v); }

class HostServicesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The first row below asks for this value by its number, 101.
    model().hostValues[HV_LIMIT_LEAD_SECONDS] = 45;
    // Key 13 is answered as handled and replaced by 10, which the HostKey row reads as "1 10".
    model().keys[13] = {10, true};
    model().activateCheck = 3;
    // The three texts are what HostChannelText returns for kinds 1, 2 and 3, in this order.
    model().AddChannel(21, "4951112233", "МГЛ", "исход");
    model().tariffErrorTexts[{2, 77}] = "Нет связи";
  }
};

TEST_F(HostServicesTest, EachServiceFallsBackOrReadsTheHostsAnswer) {
  // The key is passed in and out through k: without an answer it stays 13.
  auto key = [] {
    uint16_t k = 13;
    const bool handled = HostKey(k, 4);
    return Str(handled) + " " + Str(k);
  };
  // Makes one lambda per kind and captures kind by value, since the lambda outlives this call. The
  // text starts as "old", so the fallback "0 " shows that it is emptied when nothing is answered.
  auto channelText = [](int32_t kind) {
    return [kind] {
      std::string text = "old";
      const bool sent = HostChannelText(21, kind, text);
      return Str(sent) + " " + text;
    };
  };
  auto errorText = [] {
    // Starts true, so the fallback's 0 proves that the function writes the flag on failure as
    // well.
    bool sent = true;
    const std::string text = HostTariffErrorText(2, 77, &sent);
    return Str(sent) + " " + text;
  };
  // HostValue falls back to the default its caller passes, here 30. The closing 0 is the handle:
  // these messages belong to no object.
  ExpectFallbacksAndAnswers(
      {
          {"HostValue", HCM_GLOBAL_GET_VALUE, [] { return Str(HostValue(101, 30)); }, "30", "45"},
          {"HostKey", HCM_GLOBAL_KEY, key, "0 13", "1 10"},
          {"HostActivateCheck", HCM_GLOBAL_ACTIVATE_CHECK, [] { return Str(HostActivateCheck()); },
           "0", "3"},
          {"HostChannelText 1", HCM_GLOBAL_GET_CHANNEL_TEXT, channelText(1), "0 ", "1 4951112233"},
          {"HostChannelText 2", HCM_GLOBAL_GET_CHANNEL_TEXT, channelText(2), "0 ", "1 МГЛ"},
          {"HostChannelText 3", HCM_GLOBAL_GET_CHANNEL_TEXT, channelText(3), "0 ", "1 исход"},
          {"HostTariffErrorText", HCM_TARIFF_ERROR_TEXT, errorText, "0 ", "1 Нет связи"},
      },
      0);
}

TEST_F(HostServicesTest, BlocksCarryTheArgumentsWhereTheHostReadsThem) {
  HostValue(104, 0);
  EXPECT_EQ(Sent(HCM_GLOBAL_GET_VALUE).Sent("id"), "104");
  EXPECT_EQ(Sent(HCM_GLOBAL_GET_VALUE).Sent("size"), "4");

  // The model knows no key 99, so the host declines it and k must come back unchanged.
  uint16_t k = 99;
  // 1 | 4 | 64 is 69, and the block carries that sum as it is.
  HostKey(k, 1 | 4 | 64);
  EXPECT_EQ(Sent(HCM_GLOBAL_KEY).Sent("key"), "99");
  EXPECT_EQ(Sent(HCM_GLOBAL_KEY).Sent("shift"), "69");
  EXPECT_EQ(k, 99) << "a key the host declines stays";

  std::string text;
  HostChannelText(21, 2, text);
  EXPECT_EQ(Sent(HCM_GLOBAL_GET_CHANNEL_TEXT).Sent("channel"), "21");
  EXPECT_EQ(Sent(HCM_GLOBAL_GET_CHANNEL_TEXT).Sent("kind"), "2");
  EXPECT_EQ(Sent(HCM_GLOBAL_GET_CHANNEL_TEXT).Sent("room"), "32768");

  bool sent = false;
  // A negative index travels with its sign.
  HostTariffErrorText(-1, 5, &sent);
  EXPECT_EQ(Sent(HCM_TARIFF_ERROR_TEXT).Sent("dbIndex"), "-1");
  EXPECT_EQ(Sent(HCM_TARIFF_ERROR_TEXT).Sent("errorCode"), "5");
  EXPECT_EQ(Sent(HCM_TARIFF_ERROR_TEXT).Sent("reserved"), "0");
}

TEST_F(HostServicesTest, OverlongTextsAreReadNoFurtherThanTheirRoom) {
  // Builds a host answer that overwrites the block from the given offset to its end, leaving no
  // zero to stop at.
  auto fillToTheEnd = [](size_t from) {
    return [from](tPTHandle, BlockView& block) {
      std::memset(block.Data() + from, 'x', block.Extent() - from);
      return true;
    };
  };
  host.Script(HCM_GLOBAL_GET_CHANNEL_TEXT, fillToTheEnd(21));
  std::string text;
  EXPECT_TRUE(HostChannelText(21, 1, text));
  // One character more than the 32768 announced as room: with no zero found, the byte after the
  // room is read too.
  EXPECT_EQ(text.size(), 32769u);

  host.Script(HCM_TARIFF_ERROR_TEXT, fillToTheEnd(17));
  // The sent flag is optional, and the text ends at 1024 characters.
  EXPECT_EQ(HostTariffErrorText(0, 1, nullptr), std::string(1024, 'x'));
}

class TariffEnvelopeTest : public HostFixture {
 protected:
  // A record of recSize bytes followed by guard bytes that must never change.
  static constexpr uint32_t kRecSize = 48;
  // Eight bytes behind the record in the same vector, so a copy that runs over by up to eight
  // lands in memory the test owns and can check.
  static constexpr size_t kGuard = 8;
  // 0x11 marks bytes nobody has touched; the scripted host writes 0xEE.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kRecSize + kGuard, 0x11);

  // The host fills the whole record area whatever length it then claims, so the number of bytes
  // copied back can depend only on that claim and the record's size.
  void AnswerWithLength(int32_t length) {
    host.Script(HCM_TARIFF_REQUEST, [length](tPTHandle, BlockView& block) {
      auto record = block.Bytes("record");  // the record and the spare byte
      std::memset(record.data(), 0xEE, record.size());
      block.SetInt("recSize", length);
      return true;
    });
  }
  // Counts the 0xEE bytes from the start and runs on into the guard, so an overrun gives more than
  // 48.
  size_t Rewritten() const {
    size_t n = 0;
    while (n < buffer.size() && buffer[n] == 0xEE) ++n;
    return n;
  }
};

// The claimed length is held between 0 and the record size: -1 copies nothing, 10 copies ten
// bytes, 100000 copies 48.
TEST_F(TariffEnvelopeTest, CopiesBackWhatTheHostWroteButNeverMoreThanTheRecord) {
  struct {
    int32_t length;
    size_t copied;
  } cases[] = {{-1, 0}, {0, 0}, {10, 10}, {int32_t(kRecSize), kRecSize}, {100000, kRecSize}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Refilled each round; otherwise bytes written in an earlier round would be counted again.
    std::fill(buffer.begin(), buffer.end(), 0x11);
    AnswerWithLength(c.length);
    EXPECT_TRUE(SendTariffEnvelope(buffer.data(), kRecSize));
    EXPECT_EQ(Rewritten(), c.copied);
    for (size_t i = kRecSize; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x11) << i;
  }
  const TraceEntry& sent = Sent(HCM_TARIFF_REQUEST);
  // 48 bytes of record make a block of 62.
  EXPECT_EQ(sent.blockSize, kRecSize + 14);
  EXPECT_EQ(sent.Sent("recSize"), Str(kRecSize));
  EXPECT_EQ(sent.handle, 0u);
}

// Uses the model's own answer in place of a scripted one: it keeps the request and writes error
// and status into the record's header.
TEST_F(TariffEnvelopeTest, TheModelWritesItsOutcomeIntoTheRecord) {
  model().tariffStatus = 0;
  model().tariffError = 12;
  // The request record's own header: recSize, requestCode, ... tarError, tarStatus.
  constexpr size_t kRequestCode = 4, kTarError = 24, kTarStatus = 28;
  std::vector<uint8_t> record(kRecSize, 0);
  BlockPut<int32_t>(record.data(), 0, int32_t(kRecSize));
  BlockPut<int32_t>(record.data(), kRequestCode, 20);
  // Starts at 3 so that the 0 read back can only be the model's status.
  BlockPut<int32_t>(record.data(), kTarStatus, 3);
  ASSERT_TRUE(SendTariffEnvelope(record.data(), kRecSize));
  EXPECT_EQ(BlockGet<int32_t>(record.data(), kTarError), 12);
  EXPECT_EQ(BlockGet<int32_t>(record.data(), kTarStatus), 0);
  ASSERT_EQ(model().tariffRequests.size(), 1u);
  EXPECT_EQ(BlockGet<int32_t>(model().tariffRequests[0].data(), kRequestCode), 20);
  EXPECT_EQ(Sent(HCM_TARIFF_REQUEST).Answered("record"),
            "{recSize=48 request=20 blankId=0 tarError=12 tarStatus=0}");
}

// A host that refuses and no host at all both give false. One buffer serves both calls, so the
// last check covers them together.
TEST_F(TariffEnvelopeTest, NoAnswerLeavesTheRecordAsItWas) {
  host.RefuseAll(true);
  EXPECT_FALSE(SendTariffEnvelope(buffer.data(), kRecSize));
  NoHost();
  EXPECT_FALSE(SendTariffEnvelope(buffer.data(), kRecSize));
  EXPECT_EQ(buffer, std::vector<uint8_t>(kRecSize + kGuard, 0x11));
}
}  // namespace
