// The fuzz target's and the fault loops' count of tariff services: which endings of a service
// are the module's fault and which the host's.
#include "service_ledger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/tariff_records.h"

namespace {

// HCM_TARIFF_REQUEST's block around a record, as the module sends it.
template <typename Record>
std::vector<uint8_t> Envelope(const Record& record) {
  std::vector<uint8_t> block(offsetof(tPTLengthAndBytesBlock, bytes) + sizeof record + 1, 0);
  BlockPut<uint32_t>(block.data(), 0, uint32_t(block.size()));
  BlockPut<int32_t>(block.data(), offsetof(tPTLengthAndBytesBlock, length), int32_t(sizeof record));
  std::memcpy(block.data() + offsetof(tPTLengthAndBytesBlock, bytes), &record, sizeof record);
  return block;
}

// The host answers each request with the status given: 0 done, anything else refused.
class Feed {
 public:
  void Create(int32_t id) {
    tTarCreateServiceRequest r{};
    r.header.recSize = sizeof r;
    r.header.requestCode = kTarCreateService;
    std::vector<uint8_t> block = Envelope(r);
    const auto sent = ledger.Sent(HCM_TARIFF_REQUEST, block.data());
    ASSERT_TRUE(sent);
    r.header.tarStatus = 0;
    r.answer[0] = id;
    block = Envelope(r);
    ledger.Answered(*sent, block.data(), true);
  }
  void Start(int32_t id) {
    tTarStartServiceRequest r{};
    r.header.recSize = sizeof r;
    r.header.requestCode = kTarStartService;
    r.serviceId = id;
    const std::vector<uint8_t> block = Envelope(r);
    ASSERT_TRUE(ledger.Sent(HCM_TARIFF_REQUEST, block.data()));
  }
  void Finish(int32_t id, bool taken) {
    tTarFinishServiceRequest r{};
    r.header.recSize = sizeof r;
    r.header.requestCode = kTarFinishService;
    r.serviceId = id;
    std::vector<uint8_t> block = Envelope(r);
    const auto sent = ledger.Sent(HCM_TARIFF_REQUEST, block.data());
    ASSERT_TRUE(sent);
    r.header.tarStatus = taken ? 0 : 1;
    block = Envelope(r);
    ledger.Answered(*sent, block.data(), true);
  }
  ServiceLedger ledger;
};

// Each step: 'c' created, 's' started, 'f' finish taken, 'r' finish refused; all of id 7.
TEST(ServiceLedger, ServicesLeftOpenAreTheHostsOnlyWhenEachHadAFinishRefused) {
  struct Case {
    const char* what;
    const char* steps;
    bool faultless;  // when the host may refuse for good
  };
  const Case cases[] = {
      {"finished once", "csf", true},
      {"refused, sent again, taken", "csrf", true},
      {"refused for good", "crr", true},
      {"never finished", "cs", false},
      {"finished twice", "cff", false},
      {"started after its finish was refused", "crs", false},
      {"started after its finish", "cfs", false},
      {"one id given twice, both refused", "ccrrr", true},
      {"one id given twice, one finish refused", "ccr", false},
      {"one id given twice, one taken, the other never sent", "ccf", false},
      {"one id given twice, one taken, the other refused", "ccfr", true},
      {"one id given twice, one refused, then one taken", "ccrf", true},
      // The first's finish refused, the second created and started, the first's retry
      // taken, the second started again and finished.
      {"one id given twice, the first's retry between the second's steps", "crcsfsf", true},
  };
  for (const Case& c : cases) {
    Feed feed;
    for (const char* step = c.steps; *step; ++step) {
      switch (*step) {
        case 'c': feed.Create(7); break;
        case 's': feed.Start(7); break;
        case 'f': feed.Finish(7, true); break;
        default: feed.Finish(7, false); break;
      }
    }
    EXPECT_EQ(feed.ledger.Faults(/*hostMayRefuseForGood=*/true).empty(), c.faultless) << c.what;
  }
}

}  // namespace
