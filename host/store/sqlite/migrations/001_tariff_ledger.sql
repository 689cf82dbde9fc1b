-- The tariff engine's directories and its double-entry ledger. Money is an integer count of
-- ten-thousandths of the currency unit; times of the module are its date-times (days since
-- 30 December 1899); times of the engine's own clock are seconds since 1970.

-- Settings of the engine: the talk seconds between the module's updates, and how long a
-- reservation may stay unfinished before it is voided.
CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO settings (name, value) VALUES ('update_period', 60), ('reservation_timeout', 86400);

-- Directories, answered in the order they were entered (rowid).
CREATE TABLE currencies (id INTEGER NOT NULL UNIQUE, name TEXT NOT NULL);
CREATE TABLE input_zones (id INTEGER NOT NULL UNIQUE, name TEXT NOT NULL);
CREATE TABLE phone_input_zones (phone TEXT PRIMARY KEY, input_zone INTEGER NOT NULL) WITHOUT ROWID;
-- Number analysis: in an input zone, a number beginning with prefix has it replaced by the
-- prefixes of the three forms.
CREATE TABLE analysis (
  input_zone INTEGER NOT NULL,
  prefix TEXT NOT NULL,
  second_prefix TEXT NOT NULL,
  first_prefix TEXT NOT NULL,
  third_prefix TEXT NOT NULL,
  UNIQUE (input_zone, prefix)
);
-- Zones of numbers by their longest prefix, with the price of a talk's minute there.
CREATE TABLE number_zones (prefix TEXT PRIMARY KEY, zone_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE zone_rates (
  zone_id INTEGER PRIMARY KEY,
  per_minute INTEGER NOT NULL CHECK (per_minute >= 0)
);
-- Services the operator may order, and the price of each mark (a mark without one is free).
CREATE TABLE orderable_services (mark TEXT NOT NULL, code INTEGER NOT NULL, flag_text TEXT NOT NULL DEFAULT '');
CREATE TABLE prices (mark TEXT PRIMARY KEY, amount INTEGER NOT NULL CHECK (amount >= 0)) WITHOUT ROWID;
-- The host's texts of tariff errors; database index -1 answers for every database.
CREATE TABLE error_texts (
  db_index INTEGER NOT NULL,
  code INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (db_index, code)
) WITHOUT ROWID;

-- Accounts. Customers' accounts are debit (0), credit (1) or unlimited (2); the system's own
-- are the revenue account that charges go to and the funding account that credits come from.
-- balance is the sum of the account's postings, held the sum of its pending reservations;
-- both are kept by the triggers below, never written by the engine. A debit account's
-- posted and pending debits never exceed its credits.
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  role TEXT NOT NULL DEFAULT 'customer' CHECK (role IN ('customer', 'revenue', 'funding')),
  currency_id INTEGER NOT NULL DEFAULT 0,
  type INTEGER NOT NULL DEFAULT 0 CHECK (type IN (0, 1, 2)),
  full_access INTEGER NOT NULL DEFAULT 0,
  balance INTEGER NOT NULL DEFAULT 0,
  held INTEGER NOT NULL DEFAULT 0 CHECK (held >= 0),
  last_service_kind INTEGER,
  last_service_time REAL,
  last_payment INTEGER,
  last_payment_currency INTEGER,
  CHECK (role <> 'customer' OR type <> 0 OR balance - held >= 0)
);
INSERT INTO accounts (id, role, type) VALUES (-1, 'funding', 2), (-2, 'revenue', 2);
CREATE TABLE account_phones (
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  phone TEXT NOT NULL,
  PRIMARY KEY (account_id, phone)
) WITHOUT ROWID;
CREATE INDEX account_phones_by_phone ON account_phones (phone, account_id);

-- The phone whose account pays for a blank: its session phone.
CREATE TABLE session_phones (blank_id INTEGER PRIMARY KEY, phone TEXT NOT NULL);

-- Services the module created. request_key is what the creating request said; while the
-- service is open, the same request delivered again names the same service.
CREATE TABLE services (
  id INTEGER PRIMARY KEY,
  request_key TEXT NOT NULL,
  blank_id INTEGER NOT NULL,
  account_id INTEGER REFERENCES accounts (id),
  side INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  channel INTEGER NOT NULL,
  phone TEXT NOT NULL,
  call_text TEXT NOT NULL,
  start_time REAL NOT NULL,
  per_minute INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT 'created'
    CHECK (state IN ('created', 'started', 'finished', 'expired')),
  notes TEXT NOT NULL DEFAULT '',
  last_duration INTEGER NOT NULL DEFAULT -1,
  last_final INTEGER NOT NULL DEFAULT 0,
  last_request_time REAL NOT NULL DEFAULT 0,
  finish_reason INTEGER NOT NULL DEFAULT 0,
  charged INTEGER NOT NULL DEFAULT 0,
  starts INTEGER NOT NULL DEFAULT 0,
  updates INTEGER NOT NULL DEFAULT 0,
  finishes INTEGER NOT NULL DEFAULT 0,
  touched_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX services_open_by_request ON services (request_key)
  WHERE state IN ('created', 'started');
CREATE INDEX services_open_by_touch ON services (touched_at)
  WHERE state IN ('created', 'started');
-- A service that ended never opens again.
CREATE TRIGGER services_end_once BEFORE UPDATE OF state ON services
  WHEN OLD.state IN ('finished', 'expired') BEGIN
  SELECT RAISE(ABORT, 'a service ends once');
END;

-- Requests for services the engine never created.
CREATE TABLE stray_requests (code INTEGER NOT NULL, service_id INTEGER NOT NULL);
-- Refused services the module registered.
CREATE TABLE refusals (
  blank_number INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  time REAL NOT NULL,
  phone TEXT NOT NULL,
  text TEXT NOT NULL,
  amount INTEGER NOT NULL
);
-- The marks each blank has paid for, with how many times: an order's services are paid once.
CREATE TABLE paid_marks (
  blank_id INTEGER NOT NULL,
  mark TEXT NOT NULL,
  count INTEGER NOT NULL CHECK (count > 0),
  PRIMARY KEY (blank_id, mark)
) WITHOUT ROWID;

-- The talk minutes each blank has paid for: a later service of the same order pays only for
-- the minutes beyond them.
CREATE TABLE paid_talk (
  blank_id INTEGER PRIMARY KEY,
  minutes INTEGER NOT NULL CHECK (minutes >= 0)
);

-- Transfers: money moving from debit_account to credit_account, one per request key. A
-- transfer is pending while it holds an amount, and resolves once: posted (the used part
-- goes through as two postings, the rest is released), voided or expired (all released).
CREATE TABLE transfers (
  id INTEGER PRIMARY KEY,
  request_key TEXT NOT NULL UNIQUE,
  debit_account INTEGER NOT NULL REFERENCES accounts (id),
  credit_account INTEGER NOT NULL REFERENCES accounts (id),
  held INTEGER NOT NULL DEFAULT 0 CHECK (held >= 0),
  posted INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'posted', 'voided', 'expired')),
  CHECK (state = 'pending' OR held = 0)
);
CREATE TRIGGER transfers_resolve_once BEFORE UPDATE OF state ON transfers
  WHEN OLD.state <> 'pending' BEGIN
  SELECT RAISE(ABORT, 'a transfer resolves once');
END;
CREATE TRIGGER transfers_hold AFTER INSERT ON transfers BEGIN
  UPDATE accounts SET held = held + NEW.held WHERE id = NEW.debit_account;
END;
CREATE TRIGGER transfers_move_hold AFTER UPDATE OF held ON transfers BEGIN
  UPDATE accounts SET held = held - OLD.held + NEW.held WHERE id = NEW.debit_account;
END;

-- Postings: each posted transfer is two of them, one per account, summing to zero. They are
-- only ever added.
CREATE TABLE postings (
  id INTEGER PRIMARY KEY,
  transfer_id INTEGER NOT NULL REFERENCES transfers (id),
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  amount INTEGER NOT NULL
);
CREATE INDEX postings_by_transfer ON postings (transfer_id);
CREATE TRIGGER postings_balance AFTER INSERT ON postings BEGIN
  UPDATE accounts SET balance = balance + NEW.amount WHERE id = NEW.account_id;
END;
CREATE TRIGGER postings_never_change BEFORE UPDATE ON postings BEGIN
  SELECT RAISE(ABORT, 'postings are never changed');
END;
CREATE TRIGGER postings_never_go BEFORE DELETE ON postings BEGIN
  SELECT RAISE(ABORT, 'postings are never removed');
END;
