// An account of the host's tariff engine that may pay for orders: its local phone, its
// balance in the engine's units (1/10000) and full access granted.
#pragma once

#include <cstdint>
#include <string>

#include "store/tariff_engine.h"

inline TariffEngine::Account PayingAccount(const std::string& phone, int64_t balance) {
  TariffEngine::Account account;
  account.phones = {phone};
  account.balance = balance;
  account.fullAccess = true;
  return account;
}

inline void AddPayingAccount(TariffEngine& tariff, int32_t id, const std::string& phone,
                             int64_t balance) {
  tariff.AddAccount(id, PayingAccount(phone, balance));
}

// An orderable service of the mark at a price (code 1500, no flags).
inline void AddPricedService(TariffEngine& tariff, const std::string& mark, int64_t price) {
  tariff.AddOrderable({mark, 1500, ""});
  tariff.SetPrice(mark, price);
}
