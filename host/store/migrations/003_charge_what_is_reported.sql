-- The engine charges each service exactly what its requests report: the module reports each
-- ordered mark and each talk second of an order to one service, so the engine no longer
-- keeps what an order has paid for.
DROP TABLE paid_marks;
DROP TABLE paid_talk;
