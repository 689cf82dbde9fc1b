// The fuzz target's and the fault loops' count of tariff services: which endings of a service
// are the module's fault and which the host's.
#include "service_ledger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boundary/message_codes.h"
#include "boundary/param_block.h"
#include "boundary/param_blocks.h"
#include "tariff/tariff_records.h"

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

TEST(ServiceLedger, ServicesLeftOpenAreTheHostsOnlyWhenEachHadAFinishRefused) {
  struct Case {
    const char* what;
    std::vector<int> created;                  // ids, in order
    std::vector<std::pair<int, bool>> finishes;  // id, taken
    bool faultless;                            // when the host may refuse for good
  };
  const Case cases[] = {
      {"finished once", {7}, {{7, true}}, true},
      {"refused, sent again, taken", {7}, {{7, false}, {7, true}}, true},
      {"refused for good", {7}, {{7, false}, {7, false}}, true},
      {"never finished", {7}, {}, false},
      {"finished twice", {7}, {{7, true}, {7, true}}, false},
      {"one id given twice, both refused", {7, 7}, {{7, false}, {7, false}, {7, false}}, true},
      {"one id given twice, one finish refused", {7, 7}, {{7, false}}, false},
      {"one id given twice, one taken, the other never sent", {7, 7}, {{7, true}}, false},
      {"one id given twice, one taken, the other refused", {7, 7}, {{7, true}, {7, false}}, true},
      {"the last finish taken, one open", {7, 7}, {{7, false}, {7, true}}, false},
  };
  for (const Case& c : cases) {
    Feed feed;
    for (int id : c.created) feed.Create(id);
    for (const auto& [id, taken] : c.finishes) feed.Finish(id, taken);
    EXPECT_EQ(feed.ledger.Faults(/*hostMayRefuseForGood=*/true).empty(), c.faultless) << c.what;
  }
}

}  // namespace
