// The scenario steps that set up the host's exchange before the orders come.
#include "cli/scenario_runner.h"
#include "pt_host.h"
#include "support/comma_list.h"
#include "tariff_model.h"

bool ScenarioRunner::SetUpExchange(const ScenarioStep& step) {
  ExchangeModel& model = FHost.Model();
  TariffModel& tariff = model.tariff.Model();
  if (step.verb == "session") {
    model.AddSession(tPTHandle(step.Int("handle")));
  } else if (step.verb == "account") {
    TariffModel::Account account;
    const std::string phones = step.Text("phones");
    for (int i = 0; !CommaItem(phones, i).empty(); ++i) account.phones.push_back(CommaItem(phones, i));
    account.balance = step.Money("balance");
    account.currencyId = int32_t(step.Int("currency"));
    const std::string type = step.Text("type", "debit");
    account.type = type == "debit" ? 0 : type == "credit" ? 1 : 2;
    account.fullAccess = step.Text("access", "full") == "full";
    tariff.accounts[int32_t(step.Int("id"))] = account;
  } else if (step.verb == "currency") {
    tariff.currencies.push_back({int32_t(step.Int("id")), step.Text("name")});
  } else if (step.verb == "orderable") {
    const std::string mark = step.Text("mark");
    tariff.orderable.push_back({mark, uint16_t(step.Int("code")), ""});
    if (step.Has("price")) tariff.prices[mark] = step.Money("price");
  } else if (step.verb == "analysis") {
    tariff.analysis.push_back({int32_t(step.Int("zone", -1)), step.Text("prefix"),
                               step.Text("second"), step.Text("first"), step.Text("third")});
  } else {
    return false;
  }
  // Tariff requests are answered from the model from the first step that fills it.
  if (step.verb != "session") model.tariff.UseModel();
  return true;
}
