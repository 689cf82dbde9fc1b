-- The demo's exchange: one debit account of 500 roubles for the local phone 111, Moscow's
-- long-distance prefix analysed into its local form and charged by the minute, and the
-- orderable service X.
INSERT INTO currencies (id, name) VALUES (810, 'РУБ');
INSERT INTO input_zones (id, name) VALUES (1, 'Местная зона');
INSERT INTO analysis (input_zone, prefix, second_prefix, first_prefix, third_prefix)
  VALUES (-1, '8495', '495', '8495', '7495');
INSERT INTO number_zones (prefix, zone_id, name) VALUES ('8495', 495, 'Москва');
INSERT INTO zone_rates (zone_id, per_minute) VALUES (495, 50000);
INSERT INTO orderable_services (mark, code, flag_text) VALUES ('X', 1500, '');
INSERT INTO prices (mark, amount) VALUES ('X', 300000);

INSERT INTO accounts (id, currency_id, type, full_access) VALUES (1, 810, 0, 1);
INSERT INTO account_phones (account_id, phone) VALUES (1, '111');
-- The system's accounts of the rouble, and the account's credit: a transfer from the funding
-- account, posted (the ledger makes its two postings).
INSERT INTO accounts (id, role, currency_id, type)
  SELECT min(id) - 1, 'funding', 810, 2 FROM accounts WHERE id < 0;
INSERT INTO accounts (id, role, currency_id, type)
  SELECT min(id) - 1, 'revenue', 810, 2 FROM accounts WHERE id < 0;
INSERT INTO accounts (id, role, currency_id, type)
  SELECT min(id) - 1, 'receivable', 810, 2 FROM accounts WHERE id < 0;
INSERT INTO transfers (request_key, purpose, currency_id, debit_account, credit_account, posted,
                       state, created_at, resolved_at)
  SELECT 'seed:demo:1', 'funding', 810, id, 1, 5000000, 'posted', unixepoch(), unixepoch()
  FROM accounts WHERE role = 'funding' AND currency_id = 810;
