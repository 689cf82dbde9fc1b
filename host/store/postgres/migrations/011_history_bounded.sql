-- An exchange keeps years of orders in one database: what opening it and each order cost is
-- bounded by the order and the accounts, never by the history.

-- A posting carries its transfer's amount to each of the transfer's accounts once, as the
-- database itself now holds; the guard of a new posting finds the transfer's postings through
-- this index.
DROP INDEX postings_by_transfer;
CREATE UNIQUE INDEX postings_once ON postings (transfer_id, account_id);

-- The sum and the count of each account's postings, kept as each posting is added (through is
-- the id of the last one counted), so that an open compares the cached balances with them
-- without reading the postings; an account without postings has no row. Only a posting of the
-- account moves its sums, and they are never removed.
CREATE TABLE posting_sums (
  account_id bigint PRIMARY KEY REFERENCES accounts (id),
  total bigint NOT NULL,
  postings bigint NOT NULL,
  through bigint NOT NULL
);
INSERT INTO posting_sums (account_id, total, postings, through)
  SELECT account_id, sum(amount), count(*), max(id) FROM postings GROUP BY account_id;
CREATE OR REPLACE FUNCTION postings_balance() RETURNS trigger LANGUAGE plpgsql
  SET search_path FROM CURRENT AS $$
BEGIN
  UPDATE accounts SET balance = balance + NEW.amount, posted_through = NEW.id
  WHERE id = NEW.account_id;
  INSERT INTO posting_sums (account_id, total, postings, through)
    VALUES (NEW.account_id, NEW.amount, 1, NEW.id)
    ON CONFLICT (account_id) DO UPDATE SET total = posting_sums.total + excluded.total,
      postings = posting_sums.postings + 1, through = excluded.through;
  RETURN NULL;
END $$;
CREATE FUNCTION posting_sums_by_postings() RETURNS trigger LANGUAGE plpgsql
  SET search_path FROM CURRENT AS $$
BEGIN
  IF TG_OP = 'INSERT' AND (NEW.postings IS DISTINCT FROM 1
       OR NOT EXISTS (SELECT 1 FROM postings p WHERE p.id = NEW.through
                      AND p.account_id = NEW.account_id AND p.amount = NEW.total))
     OR TG_OP = 'UPDATE' AND (NEW.account_id IS DISTINCT FROM OLD.account_id
       OR NEW.postings IS DISTINCT FROM OLD.postings + 1
       OR NOT EXISTS (SELECT 1 FROM postings p WHERE p.id = NEW.through
                      AND p.account_id = NEW.account_id AND NEW.through > OLD.through
                      AND p.amount = NEW.total - OLD.total)) THEN
    RAISE EXCEPTION 'the sums of an account''s postings move only with a posting of it'
      USING ERRCODE = 'integrity_constraint_violation';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER posting_sums_by_postings BEFORE INSERT OR UPDATE ON posting_sums
  FOR EACH ROW EXECUTE FUNCTION posting_sums_by_postings();
CREATE TRIGGER posting_sums_never_go BEFORE DELETE ON posting_sums
  FOR EACH ROW EXECUTE FUNCTION refuse('the sums of an account''s postings are never removed');
CREATE TRIGGER posting_sums_never_truncated BEFORE TRUNCATE ON posting_sums
  FOR EACH STATEMENT EXECUTE FUNCTION refuse('the sums of an account''s postings are never removed');

-- What the order's marks and talk came to as each end of one of its services priced them
-- (0 for an end that charges nothing, NULL on records of before): an order is charged once
-- when what its services' records charged is the highest of these.
ALTER TABLE usage_records ADD COLUMN order_price bigint;
