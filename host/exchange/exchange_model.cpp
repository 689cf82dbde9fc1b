// The exchange model's records and lookups.
#include "exchange/exchange_model.h"

#include "protocol/message_codes.h"

ExchangeModel::Channel& ExchangeModel::AddChannel(int32_t number, std::string ownNumber,
                                                  std::string type, std::string direction) {
  Channel& c = channels[number];
  c = Channel{number, std::move(ownNumber), std::move(type), std::move(direction)};
  return c;
}

ExchangeModel::Call& ExchangeModel::AddCall(tPTHandle handle) { return calls[handle]; }
ExchangeModel::Session& ExchangeModel::AddSession(tPTHandle handle) { return sessions[handle]; }
ExchangeModel::Connection& ExchangeModel::AddConnection(tPTHandle handle) {
  return connections[handle];
}

const ExchangeModel::Channel* ExchangeModel::FindChannel(int32_t number) const {
  auto it = channels.find(number);
  return it == channels.end() ? nullptr : &it->second;
}

namespace {
template <typename Map>
auto* FindIn(Map& map, tPTHandle handle) {
  auto it = map.find(handle);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

ExchangeModel::Call* ExchangeModel::FindCall(tPTHandle handle) { return FindIn(calls, handle); }

const ExchangeModel::Route* ExchangeModel::RouteOf(const std::string& phone) const {
  if (auto own = routes.find(phone); own != routes.end()) return &own->second;
  const Route* best = nullptr;
  size_t bestLength = 0;
  for (const auto& [prefix, route] : routesByPrefix) {
    if (phone.compare(0, prefix.size(), prefix) != 0) continue;
    if (!best || prefix.size() > bestLength) {
      best = &route;
      bestLength = prefix.size();
    }
  }
  return best;
}
ExchangeModel::Session* ExchangeModel::FindSession(tPTHandle handle) {
  return FindIn(sessions, handle);
}
ExchangeModel::Connection* ExchangeModel::FindConnection(tPTHandle handle) {
  return FindIn(connections, handle);
}

ExchangeModel::BlankRecord& ExchangeModel::AddBlank(tPTHandle handle) { return blanks[handle]; }
ExchangeModel::BlankRecord* ExchangeModel::FindBlank(tPTHandle handle) {
  return FindIn(blanks, handle);
}

void ExchangeModel::UseDatabase(std::shared_ptr<Database> opened) {
  database = std::move(opened);
  store.Attach(database);
  tariff.Engine().Attach(database);
}

void ExchangeModel::OnAnswered(uint32_t code, tPTHandle handle, const BlockView& block,
                               bool result) {
  if (!result || block.IsNull()) return;
  try {
    if (code == PTM_OBJECT_CREATE) {
      const tPTHandle recordHandle = tPTHandle(block.Int("hostHandle"));
      const int64_t blankId = block.Int("blankId");
      const std::string text = block.Text("data");
      // A blank made anew knows nothing of what its order's earlier blanks were charged.
      tariff.Engine().BeginOrderSession(blankId);
      BlankRecord* record = FindBlank(recordHandle);
      if (record) {
        record->moduleHandle = tPTHandle(block.Int("blankHandle"));
        record->data = text;
        record->blankId = blankId;
      }
      try {
        store.Created(recordHandle, blankId, paymentType, text, record ? record->orderNo : -1,
                      record ? record->orderTime : 0);
      } catch (const DatabaseError&) {
        // Nobody could see what an order the store does not keep cost: it charges nothing.
        tariff.Engine().RefuseOrder(blankId);
        throw;
      }
    } else if (code == PTM_BLANK_SAVE_DATA) {
      for (auto& [recordHandle, record] : blanks)
        if (record.moduleHandle == handle) {
          record.data = block.Text("data");
          if (!store.Saved(recordHandle, record.blankId, record.data))
            databaseFailures.push_back("the save of record " + std::to_string(recordHandle) +
                                       " was not kept: the store holds no record of its blank");
        }
    }
  } catch (const BlockError&) {
    // A block the module could not have read either: nothing to keep.
  } catch (const DatabaseError& e) {
    databaseFailures.push_back(e.what());
  }
}
