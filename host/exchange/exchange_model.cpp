// The exchange model's records and lookups.
#include "exchange/exchange_model.h"

#include "protocol/message_codes.h"

// Keeps the exchange's state in maps and moves an order through them. AttachCall puts a call on a
// blank record and, once both parties are there, Link gives the record a connection; Dial puts a
// call on a channel, which FreeChannelFor can choose from the phone's route. OnAnswered takes the
// module's answers to create and save messages into the records, the blank store and the tariff
// engine. The Find methods give nullptr for an unknown key, while AddCall, AddSession,
// AddConnection and AddBlank create the entry or return the one already there.
ExchangeModel::Channel& ExchangeModel::AddChannel(int32_t number, std::string ownNumber,
                                                  std::string type, std::string direction) {
  Channel& c = channels[number];
  // The whole entry is assigned, so adding a number again replaces its earlier texts.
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
  // The pointer leads into the map itself: changes through it are kept, and it holds until that
  // entry is erased.
  auto it = map.find(handle);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

ExchangeModel::Call* ExchangeModel::FindCall(tPTHandle handle) { return FindIn(calls, handle); }

const ExchangeModel::Route* ExchangeModel::RouteOf(const std::string& phone) const {
  // An exact entry wins over every prefix, whatever its channels are.
  if (auto own = routes.find(phone); own != routes.end()) return &own->second;
  const Route* best = nullptr;
  size_t bestLength = 0;
  for (const auto& [prefix, route] : routesByPrefix) {
    if (phone.compare(0, prefix.size(), prefix) != 0) continue;
    // Without the test of best, the empty prefix could never be chosen, as its length 0 is not
    // above 0. With "", "8" and "84" listed, phone "8412" gets the route of "84".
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

tPTHandle ExchangeModel::FreeHandle(tPTHandle from) const {
  // The four maps are searched together, so one number never names two kinds of object.
  auto used = [this](tPTHandle h) {
    return calls.count(h) || sessions.count(h) || connections.count(h) || blanks.count(h);
  };
  // Zero stands for no handle and is skipped. From 5, with a call at 5 and a blank at 6, the
  // result is 7; it stays free until something is added under it.
  tPTHandle handle = from;
  while (handle == 0 || used(handle)) ++handle;
  return handle;
}

ExchangeModel::Call& ExchangeModel::AttachCall(tPTHandle recordHandle, char party,
                                               tPTHandle call, const CallSetup& setup,
                                               tPTHandle connection) {
  // A handle already known gives its old call back, and the fields not set below keep their
  // values.
  Call& c = AddCall(call);
  // Channel 0 is a real channel; only a negative number leaves the call waiting.
  c.state = setup.channel >= 0 ? kCallOnChannel : kCallWaiting;
  c.linkState = kLinkIdle;
  c.letter = party;
  c.channel = setup.channel;
  c.incoming = setup.incoming ? 1 : 0;
  c.callerNumber = setup.callerNumber;
  c.dialText = setup.dialText;
  c.infoText = setup.infoText;
  BlankRecord& record = AddBlank(recordHandle);
  record.calls[party] = call;
  if (party == 'A' && setup.incoming && !setup.callerNumber.empty())
    record.callerNumber = setup.callerNumber;
  // The parties may come in either order: whichever completes the pair causes the link.
  if (record.calls.count('A') && record.calls.count('B')) Link(record, connection);
  return c;
}

void ExchangeModel::Link(BlankRecord& record, tPTHandle connection) {
  // The first connection stays, so attaching a call again does not reset a talk.
  if (record.connection != 0) return;
  record.connection = connection;
  AddConnection(connection) = Connection{};
}

void ExchangeModel::Dial(Call& call, int32_t channel) {
  call.channel = channel;
  call.state = kCallOnChannel;
  call.linkState = kLinkRinging;
}

bool ExchangeModel::ChannelInUse(int32_t channel) const {
  // Only calls attached to a record count, and their state is not looked at: a call holds its
  // channel until the field changes.
  for (const auto& [handle, record] : blanks)
    for (const auto& [letter, call] : record.calls)
      if (auto c = calls.find(call); c != calls.end() && c->second.channel == channel) return true;
  return false;
}

int32_t ExchangeModel::FreeChannelFor(const std::string& phone, int32_t asked) const {
  // With no channels listed, any free number asked for is accepted. A refused one falls through to
  // the route, whose channels are tried in their listed order.
  if (asked >= 0 && !ChannelInUse(asked) && (channels.empty() || channels.count(asked)))
    return asked;
  if (const Route* route = RouteOf(phone))
    for (const int32_t channel : route->channels)
      if (!ChannelInUse(channel)) return channel;
  return -1;
}

ExchangeModel::BlankRecord* ExchangeModel::RecordOfCall(tPTHandle call, char* party) {
  for (auto& [handle, record] : blanks)
    for (const auto& [letter, attached] : record.calls)
      if (attached == call) {
        // Written only on a match, so the caller's variable is unchanged when nullptr is returned.
        if (party) *party = letter;
        return &record;
      }
  return nullptr;
}

ExchangeModel::BlankRecord& ExchangeModel::AddBlank(tPTHandle handle) { return blanks[handle]; }
ExchangeModel::BlankRecord* ExchangeModel::FindBlank(tPTHandle handle) {
  return FindIn(blanks, handle);
}

// The database member is declared before the store and the tariff engine, so it is already set
// when both are built on it.
ExchangeModel::ExchangeModel(std::shared_ptr<Database> opened)
    : database(opened ? std::move(opened) : Database::Open()), store(database), tariff(database) {}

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
      // The record may be missing; the store is then given order number -1 and time 0.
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
        // Thrown on to the outer handler, which lists the failure in databaseFailures.
        throw;
      }
    } else if (code == PTM_BLANK_SAVE_DATA) {
      // The map is keyed by the host's handle, but a save comes with the module's, so the records
      // are searched for it.
      for (auto& [recordHandle, record] : blanks)
        if (record.moduleHandle == handle) {
          // Memory takes the new text first and keeps it even when the store fails.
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
