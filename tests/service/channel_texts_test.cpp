// Channel predicates over the channel texts the host keeps.
#include "service/channel_texts.h"

#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {
class ChannelTextsTest : public HostFixture {};
}  // namespace

// Both texts are compared exactly, case included: "мгл" is not a self-dial type and "Исход" is not
// outgoing. Not incoming means a direction that is present and differs from "входящ", so "двуст"
// and even "Исход" count, but an empty one does not.
TEST_F(ChannelTextsTest, TypesAndDirectionsAsTheHostGivesThem) {
  struct Case {
    const char* type;
    const char* direction;
    bool selfDial, slm, outgoing, notIncoming;
  } cases[] = {
      {"ПА", "исход", true, false, true, true},   {"МГЛ", "входящ", true, false, false, false},
      {"АДАСЭ(д)", "", true, false, false, false}, {"СЛМ", "двуст", false, true, false, true},
      {"", "", false, false, false, false},        {"мгл", "Исход", false, false, false, true},
  };
  // Each case gets a channel number of its own, so no earlier channel can answer for it.
  int32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    model().AddChannel(number, "100", c.type, c.direction);
    EXPECT_EQ(IsSelfDialChannel(number), c.selfDial);
    EXPECT_EQ(IsSlmChannel(number), c.slm);
    EXPECT_EQ(IsOutgoingChannel(number), c.outgoing);
    EXPECT_EQ(IsNotIncomingChannel(number), c.notIncoming);
    ++number;
  }
  // A channel the host does not know: no type, no direction.
  EXPECT_FALSE(IsSelfDialChannel(99));
  // An unknown channel has an empty direction, which must not pass as "not incoming".
  EXPECT_FALSE(IsNotIncomingChannel(99));
  EXPECT_FALSE(IsOutgoingChannel(99));
}
