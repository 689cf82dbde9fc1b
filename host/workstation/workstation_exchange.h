// The exchange a workstation starts with: the operator's lines and trunks, and the tariff
// engine answering the module from the host's database, which a fresh database gets from the
// demo's seed (host/store/seed/demo.sql): one subscriber account with money on it, the
// currency, the orderable service with its price, and the analysis and per-minute rate of
// long-distance numbers.
#pragma once

#include <cstdint>

#include "exchange/exchange_model.h"

// The seed's subscriber, whose account the workstation's orders charge, and its balance.
constexpr char kSubscriberPhone[] = "111";
constexpr int32_t kSubscriberAccount = 1;
constexpr int64_t kSubscriberBalance = 500 * 10000;
// The seed's orderable service and its price.
constexpr char kServiceMark[] = "X";
constexpr int64_t kServicePrice = 30 * 10000;
// A long-distance number the seed charges by the minute, and the price of a minute.
constexpr char kChargedNumber[] = "84951112233";
constexpr int64_t kMinutePrice = 5 * 10000;

// On the model's database (the one it has, or the one UseDatabase gave it). Reservations an
// earlier session left unfinished for too long are let go first.
void SetUpWorkstationExchange(ExchangeModel& model);
