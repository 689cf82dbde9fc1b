// The exchange a workstation starts with: the operator's lines and trunks, one subscriber
// account with money on it, the currency, an orderable service with its price, and the number
// analysis of long-distance numbers.
#pragma once

#include "exchange_model.h"

// The phone of the subscriber whose account the tests' orders charge, and its balance.
// Two more subscribers have accounts of their own.
constexpr char kSubscriberPhone[] = "4951234567";
constexpr int64_t kSubscriberBalance = 500 * 10000;
constexpr const char* kOtherSubscribers[] = {"4957654321", "4959876543"};
// The orderable service and its price.
constexpr char kServiceMark[] = "X";
constexpr int64_t kServicePrice = 30 * 10000;

void SetUpWorkstationExchange(ExchangeModel& model);
