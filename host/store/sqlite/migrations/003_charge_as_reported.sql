-- The engine charges each service exactly what its requests report: the module reports each
-- ordered mark and each talk second of an order to one service, so the engine no longer
-- keeps what an order has paid for.
DROP TABLE paid_marks;
DROP TABLE paid_talk;

-- A creation delivered again names its service only while nothing else has named that
-- service yet: a later creation with the same fields (the same call opened again within its
-- second, while the host has not yet seen the first one's finish) is a service of its own.
DROP INDEX services_open_by_request;
CREATE UNIQUE INDEX services_fresh_by_request ON services (request_key)
  WHERE state = 'created' AND starts = 0 AND updates = 0 AND finishes = 0;
