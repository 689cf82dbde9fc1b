-- The ledger guards its money itself, whoever writes to the file:
-- - a cached balance moves only with a posting of its account, a held amount only with the
--   reservations of its account, and neither leaves 64-bit integers;
-- - a resolved transfer never changes, and no transfer, posting or service is removed;
-- - a transfer moves one currency between accounts of that currency, names its service, and
--   carries its time; each currency has its own system accounts (funding, revenue, and the
--   receivable that what a customer's account could not pay is posted to);
-- - every service that ended has a usage record: what it used, what that cost, and what was
--   posted, owed (receivable) or left unbilled with its reason;
-- - the module's services are told apart by blank, side and start time, and a request of
--   theirs delivered again gets the answer it got the first time;
-- - an order number is drawn once.
-- The program runs migrations with foreign keys off and checks them all before committing.

DROP TRIGGER services_end_once;
DROP TRIGGER transfers_resolve_once;
DROP TRIGGER transfers_hold;
DROP TRIGGER transfers_move_hold;
DROP TRIGGER postings_balance;
DROP TRIGGER postings_never_change;
DROP TRIGGER postings_never_go;

-- How long a write that meets another program's lock is tried again, in milliseconds.
INSERT INTO settings (name, value) VALUES ('busy_deadline_ms', 30000);

-- Accounts. posted_through is the id of the last posting the balance counts.
CREATE TABLE accounts_new (
  id INTEGER PRIMARY KEY,
  role TEXT NOT NULL DEFAULT 'customer'
    CHECK (role IN ('customer', 'revenue', 'funding', 'receivable')),
  currency_id INTEGER NOT NULL DEFAULT 0,
  type INTEGER NOT NULL DEFAULT 0 CHECK (type IN (0, 1, 2)),
  full_access INTEGER NOT NULL DEFAULT 0,
  balance INTEGER NOT NULL DEFAULT 0 CHECK (typeof(balance) = 'integer'),
  held INTEGER NOT NULL DEFAULT 0 CHECK (typeof(held) = 'integer' AND held >= 0),
  posted_through INTEGER NOT NULL DEFAULT 0,
  last_service_kind INTEGER,
  last_service_time REAL,
  last_payment INTEGER,
  last_payment_currency INTEGER,
  CHECK (role <> 'customer' OR type <> 0 OR balance - held >= 0)
);
INSERT INTO accounts_new (id, role, currency_id, type, full_access, balance, held, posted_through,
                          last_service_kind, last_service_time, last_payment,
                          last_payment_currency)
  SELECT id, role, currency_id, type, full_access, balance, held,
         coalesce((SELECT max(p.id) FROM postings p WHERE p.account_id = accounts.id), 0),
         last_service_kind, last_service_time, last_payment, last_payment_currency
  FROM accounts;
DROP TABLE accounts;
ALTER TABLE accounts_new RENAME TO accounts;
CREATE UNIQUE INDEX accounts_system ON accounts (role, currency_id) WHERE role <> 'customer';
INSERT INTO accounts (id, role, currency_id, type)
  SELECT coalesce(min(id), 0) - 1, 'receivable', 0, 2 FROM accounts WHERE id < 0;

-- Transfers: purpose 'service' is a service's reservation and charge, 'receivable' what the
-- service's account could not pay, 'funding' money given to or taken from an account.
-- Timestamps are seconds since 1970 (NULL on rows written before they were kept).
CREATE TABLE transfers_new (
  id INTEGER PRIMARY KEY,
  request_key TEXT NOT NULL UNIQUE,
  purpose TEXT NOT NULL CHECK (purpose IN ('funding', 'service', 'receivable')),
  service_id INTEGER REFERENCES services (id),
  currency_id INTEGER NOT NULL,
  debit_account INTEGER NOT NULL REFERENCES accounts (id),
  credit_account INTEGER NOT NULL REFERENCES accounts (id),
  held INTEGER NOT NULL DEFAULT 0 CHECK (typeof(held) = 'integer' AND held >= 0),
  posted INTEGER NOT NULL DEFAULT 0 CHECK (typeof(posted) = 'integer' AND posted >= 0),
  state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'posted', 'voided', 'expired')),
  created_at INTEGER,
  resolved_at INTEGER,
  CHECK (state = 'pending' OR held = 0),
  CHECK ((purpose = 'funding') = (service_id IS NULL)),
  UNIQUE (service_id, purpose)
);
INSERT INTO transfers_new (id, request_key, purpose, service_id, currency_id, debit_account,
                           credit_account, held, posted, state)
  SELECT t.id, t.request_key,
         CASE WHEN t.request_key LIKE 'service:%' THEN 'service' ELSE 'funding' END,
         CASE WHEN t.request_key LIKE 'service:%' THEN CAST(substr(t.request_key, 9) AS INTEGER) END,
         (SELECT a.currency_id FROM accounts a
          WHERE a.id = CASE WHEN t.debit_account < 0 THEN t.credit_account ELSE t.debit_account END),
         t.debit_account, t.credit_account, t.held, t.posted, t.state
  FROM transfers t;
DROP TABLE transfers;
ALTER TABLE transfers_new RENAME TO transfers;
CREATE INDEX transfers_pending_by_account ON transfers (debit_account) WHERE state = 'pending';

CREATE TABLE postings_new (
  id INTEGER PRIMARY KEY,
  transfer_id INTEGER NOT NULL REFERENCES transfers (id),
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  amount INTEGER NOT NULL CHECK (typeof(amount) = 'integer'),
  created_at INTEGER
);
INSERT INTO postings_new (id, transfer_id, account_id, amount)
  SELECT id, transfer_id, account_id, amount FROM postings;
DROP TABLE postings;
ALTER TABLE postings_new RENAME TO postings;
CREATE INDEX postings_by_transfer ON postings (transfer_id);
CREATE INDEX postings_by_account ON postings (account_id, amount);

-- The module's service a creation names (blank, side and start time); NULL on services
-- created before they were told apart this way.
ALTER TABLE services ADD COLUMN module_service TEXT;
DROP INDEX services_fresh_by_request;
CREATE UNIQUE INDEX services_by_module_service ON services (module_service);
CREATE INDEX services_by_blank ON services (blank_id);

-- The answer each taken request got: the same request delivered again gets it again.
-- request tells requests of one code apart (an update's time, duration and final flag).
CREATE TABLE request_answers (
  service_id INTEGER NOT NULL REFERENCES services (id),
  code INTEGER NOT NULL,
  request TEXT NOT NULL,
  error INTEGER NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY (service_id, code, request)
) WITHOUT ROWID;

-- What each ended service used and cost, and where that went: posted to its account, posted
-- to the receivable, or unbilled ('voided': an abnormal finish costs nothing; 'no account':
-- nobody to charge).
CREATE TABLE usage_records (
  service_id INTEGER PRIMARY KEY REFERENCES services (id),
  account_id INTEGER REFERENCES accounts (id),
  seconds INTEGER NOT NULL,
  notes TEXT NOT NULL,
  amount INTEGER NOT NULL CHECK (amount >= 0),
  posted INTEGER NOT NULL CHECK (posted >= 0),
  receivable INTEGER NOT NULL CHECK (receivable >= 0),
  outcome TEXT NOT NULL CHECK (outcome IN ('posted', 'expired', 'voided', 'no account')),
  recorded_at INTEGER,
  CHECK (posted + receivable <= amount)
);
INSERT INTO usage_records (service_id, account_id, seconds, notes, amount, posted, receivable,
                           outcome, recorded_at)
  SELECT id, account_id, max(last_duration, 0), notes, charged,
         CASE WHEN state = 'finished' AND account_id IS NOT NULL AND finish_reason < 501
              THEN charged ELSE 0 END, 0,
         CASE WHEN state = 'expired' THEN 'expired' WHEN account_id IS NULL THEN 'no account'
              WHEN finish_reason >= 501 THEN 'voided' ELSE 'posted' END,
         touched_at
  FROM services WHERE state IN ('finished', 'expired');

-- An order number is drawn once (numbers below 0 name none); created is 0 while a record
-- holds a number drawn for an order the module has not created yet.
ALTER TABLE blanks ADD COLUMN created INTEGER NOT NULL DEFAULT 1;
CREATE INDEX blanks_by_order_no ON blanks (order_no);
-- The open orders of a payment type, as the workstation's queue reads them every second.
CREATE INDEX blanks_open ON blanks (payment_type, record_handle)
  WHERE status NOT IN (5, 6) AND created = 1;
CREATE TRIGGER blanks_order_no_once BEFORE INSERT ON blanks
  WHEN NEW.order_no >= 0 AND EXISTS (SELECT 1 FROM blanks WHERE order_no = NEW.order_no) BEGIN
  SELECT RAISE(ABORT, 'the order number is drawn already');
END;

-- ---- Accounts ----
CREATE TRIGGER accounts_balance_by_postings BEFORE UPDATE OF balance, posted_through ON accounts
  WHEN NEW.balance IS NOT OLD.balance OR NEW.posted_through IS NOT OLD.posted_through BEGIN
  SELECT RAISE(ABORT, 'a balance moves only with a posting of its account')
  WHERE NOT EXISTS (SELECT 1 FROM postings p WHERE p.id = NEW.posted_through
                    AND p.account_id = NEW.id AND NEW.posted_through > OLD.posted_through
                    AND p.amount = NEW.balance - OLD.balance);
END;
CREATE TRIGGER accounts_held_by_reservations BEFORE UPDATE OF held ON accounts
  WHEN NEW.held IS NOT OLD.held BEGIN
  SELECT RAISE(ABORT, 'held is what the account''s pending transfers hold')
  WHERE NEW.held IS NOT (SELECT coalesce(sum(held), 0) FROM transfers
                         WHERE debit_account = NEW.id AND state = 'pending');
END;
CREATE TRIGGER accounts_keep_their_money BEFORE UPDATE OF id, role, currency_id ON accounts
  WHEN EXISTS (SELECT 1 FROM transfers WHERE debit_account = OLD.id OR credit_account = OLD.id)
  BEGIN
  SELECT RAISE(ABORT, 'an account with transfers keeps its id, role and currency');
END;
CREATE TRIGGER accounts_never_go BEFORE DELETE ON accounts
  WHEN EXISTS (SELECT 1 FROM transfers WHERE debit_account = OLD.id OR credit_account = OLD.id)
  BEGIN
  SELECT RAISE(ABORT, 'an account with transfers is never removed');
END;

-- ---- Transfers ----
CREATE TRIGGER transfers_well_formed BEFORE INSERT ON transfers BEGIN
  SELECT RAISE(ABORT, 'a transfer moves one currency between two accounts of it')
  WHERE NEW.debit_account = NEW.credit_account
     OR (SELECT currency_id FROM accounts WHERE id = NEW.debit_account) IS NOT NEW.currency_id
     OR (SELECT currency_id FROM accounts WHERE id = NEW.credit_account) IS NOT NEW.currency_id;
  SELECT RAISE(ABORT, 'a transfer carries its time') WHERE NEW.created_at IS NULL;
END;
CREATE TRIGGER transfers_resolve_once BEFORE UPDATE ON transfers
  WHEN OLD.state <> 'pending' BEGIN
  SELECT RAISE(ABORT, 'a resolved transfer never changes');
END;
CREATE TRIGGER transfers_keep_their_parties BEFORE UPDATE OF id, request_key, purpose, service_id,
  currency_id, debit_account, credit_account, created_at ON transfers BEGIN
  SELECT RAISE(ABORT, 'a transfer keeps its accounts, service and time');
END;
CREATE TRIGGER transfers_never_go BEFORE DELETE ON transfers BEGIN
  SELECT RAISE(ABORT, 'transfers are never removed');
END;
CREATE TRIGGER transfers_hold AFTER INSERT ON transfers BEGIN
  UPDATE accounts SET held = held + NEW.held WHERE id = NEW.debit_account;
END;
-- A reservation moved, or a transfer resolved: the hold moves first, so that a posting of a
-- debit account is checked against what the account then holds.
CREATE TRIGGER transfers_move AFTER UPDATE OF held, state ON transfers BEGIN
  UPDATE accounts SET held = held - OLD.held + NEW.held
  WHERE id = NEW.debit_account AND NEW.held IS NOT OLD.held;
  INSERT INTO postings (transfer_id, account_id, amount, created_at)
    SELECT NEW.id, NEW.debit_account, -NEW.posted, coalesce(NEW.resolved_at, NEW.created_at)
    WHERE NEW.state = 'posted' AND OLD.state <> 'posted' AND NEW.posted <> 0
    UNION ALL
    SELECT NEW.id, NEW.credit_account, NEW.posted, coalesce(NEW.resolved_at, NEW.created_at)
    WHERE NEW.state = 'posted' AND OLD.state <> 'posted' AND NEW.posted <> 0;
END;

-- ---- Postings: each posted transfer is two of them, one per account, summing to zero ----
-- The transfer makes them itself in the statement that posts it, so no posting stands alone;
-- any other posting is refused.
CREATE TRIGGER transfers_post_when_made AFTER INSERT ON transfers
  WHEN NEW.state = 'posted' AND NEW.posted <> 0 BEGIN
  INSERT INTO postings (transfer_id, account_id, amount, created_at)
    VALUES (NEW.id, NEW.debit_account, -NEW.posted, coalesce(NEW.resolved_at, NEW.created_at)),
           (NEW.id, NEW.credit_account, NEW.posted, coalesce(NEW.resolved_at, NEW.created_at));
END;
CREATE TRIGGER postings_of_posted_transfers BEFORE INSERT ON postings BEGIN
  SELECT RAISE(ABORT, 'a posting carries a posted transfer''s amount to one of its accounts, once')
  WHERE NOT EXISTS (SELECT 1 FROM transfers t WHERE t.id = NEW.transfer_id AND t.state = 'posted'
                    AND ((NEW.account_id = t.debit_account AND NEW.amount = -t.posted)
                         OR (NEW.account_id = t.credit_account AND NEW.amount = t.posted)))
     OR EXISTS (SELECT 1 FROM postings WHERE transfer_id = NEW.transfer_id
                AND account_id = NEW.account_id);
END;
CREATE TRIGGER postings_balance AFTER INSERT ON postings BEGIN
  UPDATE accounts SET balance = balance + NEW.amount, posted_through = NEW.id
  WHERE id = NEW.account_id;
END;
CREATE TRIGGER postings_never_change BEFORE UPDATE ON postings BEGIN
  SELECT RAISE(ABORT, 'postings are never changed');
END;
CREATE TRIGGER postings_never_go BEFORE DELETE ON postings BEGIN
  SELECT RAISE(ABORT, 'postings are never removed');
END;

-- ---- Services and their usage ----
CREATE TRIGGER services_end_once BEFORE UPDATE OF state ON services
  WHEN OLD.state IN ('finished', 'expired') BEGIN
  SELECT RAISE(ABORT, 'a service ends once');
END;
CREATE TRIGGER services_end_recorded AFTER UPDATE OF state ON services
  WHEN NEW.state IN ('finished', 'expired')
   AND NOT EXISTS (SELECT 1 FROM usage_records WHERE service_id = NEW.id) BEGIN
  SELECT RAISE(ABORT, 'a service ends with a record of its usage');
END;
CREATE TRIGGER services_never_go BEFORE DELETE ON services BEGIN
  SELECT RAISE(ABORT, 'services are never removed');
END;
CREATE TRIGGER usage_records_never_change BEFORE UPDATE ON usage_records BEGIN
  SELECT RAISE(ABORT, 'usage records are never changed');
END;
CREATE TRIGGER usage_records_never_go BEFORE DELETE ON usage_records BEGIN
  SELECT RAISE(ABORT, 'usage records are never removed');
END;
