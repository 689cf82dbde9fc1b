// The ledger reads the envelope and the record with the module's own layouts.
#include "service_ledger.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "protocol/message_codes.h"
#include "protocol/param_block.h"
#include "protocol/tariff_records.h"

namespace {
// The record follows the 4-byte length at offset 9, and the overhead of 14 is the 13 bytes before
// the record plus one byte after it.
constexpr size_t kEnvelopeLength = 9, kEnvelopeRecord = 13, kEnvelopeOverhead = 14;

// Copies the field out because a record offset need not be aligned for T. A field that reaches
// past the record's end reads as zero, so a request cut short before its service id counts against
// id 0.
template <typename T>
T At(const std::vector<uint8_t>& record, size_t offset) {
  T value{};
  if (offset + sizeof value <= record.size()) std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}
}  // namespace

// The comparison also holds for an id never created (0 >= 0), so a start or update naming an
// unknown service is a fault too.
void ServiceLedger::CountOther(Entry& entry) {
  ++entry.other;
  if (entry.finishing >= entry.created) ++entry.afterFinish;
}

namespace {
// The record as the module reads it back: the length the host left, at most its own size.
std::vector<uint8_t> SeenByModule(const std::vector<uint8_t>& record, const void* block) {
  // Starting from the sent bytes keeps the preset status wherever the host's length stops short of
  // it.
  std::vector<uint8_t> seen = record;
  const int32_t written = BlockGet<int32_t>(block, kEnvelopeLength);
  // A zero or negative length copies nothing, and a length above the sent record's is cut down so
  // that the copy stays inside seen.
  const size_t n = written <= 0 ? 0 : std::min(size_t(written), seen.size());
  std::memcpy(seen.data(), static_cast<const uint8_t*>(block) + kEnvelopeRecord, n);
  return seen;
}
}  // namespace

std::optional<ServiceLedger::Outgoing> ServiceLedger::Sent(uint32_t code, const void* block) {
  if (code != HCM_TARIFF_REQUEST || !block) return std::nullopt;
  const uint32_t blockSize = BlockGet<uint32_t>(block, 0);
  const int32_t length = BlockGet<int32_t>(block, kEnvelopeLength);
  // The order matters: the first test keeps the unsigned subtraction from wrapping, and the second
  // rejects negative lengths before the cast. A 60-byte block can hold a record of at most 46
  // bytes.
  if (blockSize < kEnvelopeOverhead || length < int32_t(sizeof(tTarRequestHeader)) ||
      uint32_t(length) > blockSize - kEnvelopeOverhead)
    return std::nullopt;
  Outgoing out;
  const auto* bytes = static_cast<const uint8_t*>(block) + kEnvelopeRecord;
  // The record is copied because the host writes its answer into this same block, while Answered
  // still needs what was sent.
  out.record.assign(bytes, bytes + length);
  out.code = At<int32_t>(out.record, offsetof(tTarRequestHeader, requestCode));
  switch (out.code) {
    case kTarFinishService: {
      Entry& entry =
          FServices[At<int32_t>(out.record, offsetof(tTarFinishServiceRequest, serviceId))];
      ++entry.finishesSent;
      // With one id given twice, create, refused finish, create, finish leaves finishing at 1 of
      // 2, so the second service may still be started.
      if (entry.refusedToRetry > 0)
        --entry.refusedToRetry;
      else
        ++entry.finishing;
      if (entry.finished >= entry.created) ++entry.afterTaken;
      break;
    }
    case kTarStartService:
      CountOther(FServices[At<int32_t>(out.record, offsetof(tTarStartServiceRequest, serviceId))]);
      break;
    case kTarUpdateService:
      CountOther(FServices[At<int32_t>(out.record, offsetof(tTarUpdateServiceRequest, serviceId))]);
      break;
    default:
      break;
  }
  return out;
}

void ServiceLedger::Answered(const Outgoing& request, const void* block, bool answered) {
  // Starts and updates were fully counted in Sent, so their answers change nothing.
  if (request.code != kTarCreateService && request.code != kTarFinishService) return;
  const bool done =
      answered && block &&
      At<int32_t>(SeenByModule(request.record, block), offsetof(tTarRequestHeader, tarStatus)) == 0;
  if (request.code == kTarFinishService) {
    Entry& entry =
        FServices[At<int32_t>(request.record, offsetof(tTarFinishServiceRequest, serviceId))];
    if (!done) ++entry.refusedToRetry;
    if (done) ++entry.finished;
    return;
  }
  if (!done) return;
  const std::vector<uint8_t> seen = SeenByModule(request.record, block);
  ++FServices[At<int32_t>(seen, offsetof(tTarCreateServiceRequest, answer))].created;
  ++FCreatedTotal;
}

std::vector<std::string> ServiceLedger::Faults(bool hostMayRefuseForGood) const {
  std::vector<std::string> faults;
  for (const auto& [id, entry] : FServices) {
    // Each service of the id left open had a finish refused. A host that makes up ids may
    // give two services the same one, and then which finish was whose cannot be told.
    const int open = entry.created - entry.finished;
    // The difference is the number of finishes not taken. Two creations with one refusal give 1 >=
    // 2, still a fault; a second refusal makes it the host's. Requests sent after the finish stay
    // faults either way.
    const bool leftToHost =
        hostMayRefuseForGood && open > 0 && entry.finishesSent - entry.finished >= open;
    if ((entry.created == entry.finished || leftToHost) && entry.afterFinish == 0 &&
        entry.afterTaken == 0)
      continue;
    faults.push_back("service " + std::to_string(id) + ": created " +
                     std::to_string(entry.created) + ", finished " +
                     std::to_string(entry.finished) + " (" +
                     std::to_string(entry.afterTaken) + " finishes sent after that), other requests " +
                     std::to_string(entry.other) + " (" +
                     std::to_string(entry.afterFinish) + " with none open)");
  }
  return faults;
}
