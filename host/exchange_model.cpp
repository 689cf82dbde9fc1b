// The exchange model's records and lookups.
#include "exchange_model.h"

// Stores the exchange's records by channel number or handle and finds them again. AddChannel
// overwrites the whole record of a number already present, while the other Add methods return the
// existing record unchanged, or a new default one for a new handle. The Find methods create
// nothing and give nullptr for an unknown key.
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
// Map is deduced, so one template serves every handle-keyed map. It uses find because operator[]
// would insert a missing handle.
template <typename Map>
auto* FindIn(Map& map, tPTHandle handle) {
  auto it = map.find(handle);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

ExchangeModel::Call* ExchangeModel::FindCall(tPTHandle handle) { return FindIn(calls, handle); }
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
