-- An exchange keeps years of orders in one file: what opening it and each order cost is bounded
-- by the order and the accounts, never by the history.

-- A posting carries its transfer's amount to each of the transfer's accounts once, as the
-- database itself now holds; the guard of a new posting finds the transfer's postings through
-- this index instead of walking every posting of the account (the revenue account has one of
-- every order).
DROP INDEX postings_by_transfer;
CREATE UNIQUE INDEX postings_once ON postings (transfer_id, account_id);

-- The sum and the count of each account's postings, kept as each posting is added (through is
-- the id of the last one counted), so that an open compares the cached balances with them
-- without reading the postings; an account without postings has no row. Only a posting of the
-- account moves its sums, and they are never removed.
CREATE TABLE posting_sums (
  account_id INTEGER PRIMARY KEY REFERENCES accounts (id),
  total INTEGER NOT NULL CHECK (typeof(total) = 'integer'),
  postings INTEGER NOT NULL,
  through INTEGER NOT NULL
);
INSERT INTO posting_sums (account_id, total, postings, through)
  SELECT account_id, sum(amount), count(*), max(id) FROM postings GROUP BY account_id;
DROP TRIGGER postings_balance;
CREATE TRIGGER postings_balance AFTER INSERT ON postings BEGIN
  UPDATE accounts SET balance = balance + NEW.amount, posted_through = NEW.id
  WHERE id = NEW.account_id;
  INSERT INTO posting_sums (account_id, total, postings, through)
    VALUES (NEW.account_id, NEW.amount, 1, NEW.id)
    ON CONFLICT (account_id) DO UPDATE SET total = total + excluded.total,
      postings = postings + 1, through = excluded.through;
END;
CREATE TRIGGER posting_sums_begin_with_a_posting BEFORE INSERT ON posting_sums BEGIN
  SELECT RAISE(ABORT, 'the sums of an account''s postings move only with a posting of it')
  WHERE NEW.postings IS NOT 1 OR NOT EXISTS (SELECT 1 FROM postings p WHERE p.id = NEW.through
                                             AND p.account_id = NEW.account_id
                                             AND p.amount = NEW.total);
END;
CREATE TRIGGER posting_sums_by_postings BEFORE UPDATE ON posting_sums BEGIN
  SELECT RAISE(ABORT, 'the sums of an account''s postings move only with a posting of it')
  WHERE NEW.account_id IS NOT OLD.account_id OR NEW.postings IS NOT OLD.postings + 1
     OR NOT EXISTS (SELECT 1 FROM postings p WHERE p.id = NEW.through
                    AND p.account_id = NEW.account_id AND NEW.through > OLD.through
                    AND p.amount = NEW.total - OLD.total);
END;
CREATE TRIGGER posting_sums_never_go BEFORE DELETE ON posting_sums BEGIN
  SELECT RAISE(ABORT, 'the sums of an account''s postings are never removed');
END;

-- What the order's marks and talk came to as each end of one of its services priced them
-- (0 for an end that charges nothing, NULL on records of before): an order is charged once
-- when what its services' records charged is the highest of these.
ALTER TABLE usage_records ADD COLUMN order_price INTEGER;
