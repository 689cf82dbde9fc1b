// Channel types and directions are what the module compares ("ПА", "МГЛ", "входящ",
// "исход"); literals are Windows-1251 like every text of the model.
#include "workstation_exchange.h"

#include <string>

#include "exchange_desk.h"

void SetUpWorkstationExchange(ExchangeModel& model) {
  for (int32_t line = ExchangeDesk::kFirstLine; line <= ExchangeDesk::kLastLine; ++line)
    model.AddChannel(line, std::to_string(200 + line), "ПА", "входящ");
  for (int32_t trunk = ExchangeDesk::kFirstTrunk; trunk <= ExchangeDesk::kLastTrunk; ++trunk)
    model.AddChannel(trunk, std::to_string(7000 + trunk), "МГЛ", "исход");
  TariffModel& tariff = model.tariff.Model();
  TariffModel::Account account;
  account.phones = {kSubscriberPhone};
  account.balance = kSubscriberBalance;
  account.currencyId = 810;
  account.fullAccess = true;
  tariff.accounts[1] = account;
  int32_t id = 1;
  for (const char* phone : kOtherSubscribers) {
    account.phones = {phone};
    account.balance = 1000 * 10000;
    tariff.accounts[++id] = account;
  }
  tariff.currencies = {{810, "РУБ"}};
  tariff.analysis.push_back({-1, "8495", "495", "8495", "7495"});
  tariff.orderable.push_back({kServiceMark, 1500, ""});
  tariff.prices[kServiceMark] = kServicePrice;
  model.tariff.UseModel();
}
