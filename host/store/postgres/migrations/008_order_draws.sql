-- Order numbers and record handles are drawn from counters of their own, and a record is
-- written only once the module has created its blank: a host that stops between the two
-- leaves a number that is never used, not a record that no queue shows. The drawn records of
-- before that never got their blank, and charged nothing, go.
CREATE TABLE order_draws (
  id bigint PRIMARY KEY CHECK (id = 1),
  next_order_no bigint NOT NULL,
  next_record bigint NOT NULL
);
INSERT INTO order_draws (id, next_order_no, next_record)
  SELECT 1, coalesce(max(order_no) + 1, 0), coalesce(max(record_handle) + 1, 0) FROM blanks;
CREATE TRIGGER order_draws_go_forward BEFORE UPDATE ON order_draws
  FOR EACH ROW WHEN (NEW.next_order_no < OLD.next_order_no OR NEW.next_record < OLD.next_record)
  EXECUTE FUNCTION refuse('an order number or a record is drawn once');
CREATE TRIGGER order_draws_never_go BEFORE DELETE ON order_draws
  FOR EACH ROW EXECUTE FUNCTION refuse('an order number or a record is drawn once');
CREATE TRIGGER order_draws_never_truncated BEFORE TRUNCATE ON order_draws
  FOR EACH STATEMENT EXECUTE FUNCTION refuse('an order number or a record is drawn once');
DELETE FROM blanks WHERE created = 0
  AND NOT EXISTS (SELECT 1 FROM services s WHERE s.blank_id = blanks.blank_id);
