// The scenario steps that set up the host's exchange before the orders come: the operator's
// sessions, and the tariff engine's accounts, currencies, orderable services and number
// analysis. A database run again keeps what it has: an account it already holds keeps its
// balance and its ledger, an orderable service is listed once.
#include "cli/scenario_runner.h"
#include "exchange/pt_host.h"
#include "support/comma_list.h"

namespace {
int32_t AccountType(const std::string& name) {
  if (name == "credit") return TariffEngine::kCredit;
  if (name == "unlimited") return TariffEngine::kUnlimited;
  return TariffEngine::kDebit;
}

void SetUpAccount(TariffEngine& engine, const ScenarioStep& step) {
  const int32_t id = int32_t(step.Int("id"));
  if (engine.FindAccount(id)) return;
  TariffEngine::Account account;
  const std::string phones = step.Text("phones");
  for (int i = 0; !CommaItem(phones, i).empty(); ++i)
    account.phones.push_back(CommaItem(phones, i));
  account.balance = step.Money("balance");
  account.currencyId = int32_t(step.Int("currency"));
  account.type = AccountType(step.Text("type", "debit"));
  account.fullAccess = step.Text("access", "full") == "full";
  engine.AddAccount(id, account);
}

void SetUpOrderable(TariffEngine& engine, const ScenarioStep& step) {
  const std::string mark = step.Text("mark");
  const uint16_t code = uint16_t(step.Int("code"));
  bool listed = false;
  for (const TariffEngine::Orderable& item : engine.OrderableServices())
    listed = listed || (item.mark == mark && item.code == code);
  if (!listed) engine.AddOrderable({mark, code, ""});
  if (step.Has("price")) engine.SetPrice(mark, step.Money("price"));
}
}  // namespace

bool ScenarioRunner::SetUpExchange(const ScenarioStep& step) {
  ExchangeModel& model = FHost.Model();
  TariffEngine& engine = model.tariff.Engine();
  if (step.verb == "session")
    model.AddSession(tPTHandle(step.Int("handle")));
  else if (step.verb == "account")
    SetUpAccount(engine, step);
  else if (step.verb == "currency")
    engine.AddCurrency({int32_t(step.Int("id")), step.Text("name")});
  else if (step.verb == "orderable")
    SetUpOrderable(engine, step);
  else if (step.verb == "analysis")
    engine.AddAnalysis({int32_t(step.Int("zone", -1)), step.Text("prefix"), step.Text("second"),
                        step.Text("first"), step.Text("third")});
  else if (step.verb == "zone") {
    // The numbers beginning with the prefix, and what a minute of talk to them costs.
    engine.AddNumberZone({step.Text("prefix"), int32_t(step.Int("id")), step.Text("name")});
    engine.SetRate(int32_t(step.Int("id")), step.Money("rate"));
  } else
    return false;
  return true;
}
