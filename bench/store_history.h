// A store with the history of an exchange that has run for years: a real order's rows copied
// again and again in SQL, with every guard of the ledger firing as each copy is written (the
// copies' transfers post their own postings and move the balances and the sums kept of
// them), then audited whole.
#pragma once

#include <cstdint>

class Database;

// The store holds one order, as the demo leaves it in a new database: its rows are copied
// until the store holds orders of them, each its own order number, record, blank id,
// services, transfers and postings, usage records, answers, session phone and authorisation;
// the account that paid for the order is funded for every copy and more. std::runtime_error
// when the store does not hold exactly one order, or when the audit of the ledger afterwards
// names a fault.
void CopyTheOrder(Database& db, int64_t orders);
