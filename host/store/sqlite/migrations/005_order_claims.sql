-- Which workstation works an order now. Several workstations share one database: taking an
-- order claims it for a lease, which the workstation renews while the order's blank is open
-- there and gives up when the blank ends; a lease that ran out (its workstation stopped
-- without giving it up) may be taken by another. expires_at is seconds since 1970; the
-- workstation is its name as the operator reads it (UTF-8). A record has one claim at most.
CREATE TABLE order_claims (
  record_handle INTEGER PRIMARY KEY REFERENCES blanks (record_handle),
  workstation TEXT NOT NULL CHECK (workstation <> ''),
  expires_at INTEGER NOT NULL
);
