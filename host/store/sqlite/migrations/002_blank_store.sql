-- The host's record of every blank: what the module was given when the blank was created,
-- and the stored text it gave back when last saved. Texts are the module's Windows-1251 bytes.
CREATE TABLE blanks (
  record_handle INTEGER PRIMARY KEY,
  blank_id INTEGER NOT NULL,
  payment_type INTEGER NOT NULL,
  stored_text TEXT NOT NULL,
  order_no INTEGER NOT NULL,
  order_time REAL NOT NULL,
  status INTEGER NOT NULL,
  saves INTEGER NOT NULL DEFAULT 0
);
