-- What request 20 granted each blank: the account it found for the blank, for viewing or with
-- full access (which, once granted for the account, stays). The called side's service, which
-- carries the order's charge, opens only for an account granted with full access, and no
-- service holds or charges before: an order whose module never asked for it, or asked only to
-- view the account, is never charged.
CREATE TABLE authorisations (
  blank_id bigint PRIMARY KEY,
  account_id bigint NOT NULL REFERENCES accounts (id),
  full_access bigint NOT NULL CHECK (full_access IN (0, 1)),
  authorised_at bigint NOT NULL
);
INSERT INTO error_texts (db_index, code, text)
  VALUES (-1, 209, 'Счет не авторизован для оплаты заказа')
  ON CONFLICT (db_index, code) DO NOTHING;
