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
-- The account's credit: a transfer from the funding account, posted.
INSERT INTO transfers (request_key, debit_account, credit_account, posted, state)
  VALUES ('seed:demo:1', -1, 1, 5000000, 'posted');
INSERT INTO postings (transfer_id, account_id, amount)
  SELECT id, -1, -5000000 FROM transfers WHERE request_key = 'seed:demo:1';
INSERT INTO postings (transfer_id, account_id, amount)
  SELECT id, 1, 5000000 FROM transfers WHERE request_key = 'seed:demo:1';
