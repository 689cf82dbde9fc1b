// Channel types and directions are what the module compares ("ПА", "МГЛ", "входящ",
// "исход"); literals are Windows-1251 like every text of the model.
#include "workstation_exchange.h"

#include <string>

#include "exchange_desk.h"

void SetUpWorkstationExchange(ExchangeModel& model) {
  // Local phones are reached on the subscribers' lines, long-distance numbers (8...) on the
  // trunks: the channels the operator may choose for a party.
  ExchangeModel::Route& lines = model.routesByPrefix[""];
  ExchangeModel::Route& trunks = model.routesByPrefix["8"];
  for (int32_t line = ExchangeDesk::kFirstLine; line <= ExchangeDesk::kLastLine; ++line) {
    model.AddChannel(line, std::to_string(200 + line), "ПА", "входящ");
    lines.channels.push_back(line);
  }
  for (int32_t trunk = ExchangeDesk::kFirstTrunk; trunk <= ExchangeDesk::kLastTrunk; ++trunk) {
    model.AddChannel(trunk, std::to_string(7000 + trunk), "МГЛ", "исход");
    trunks.channels.push_back(trunk);
  }
  TariffEngine& engine = model.tariff.Engine();
  engine.SeedWhenFresh({"error_texts", "demo"});
  engine.ExpireReservations();
  model.tariff.UseEngine();
}
