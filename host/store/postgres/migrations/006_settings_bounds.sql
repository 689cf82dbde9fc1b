-- The settings the engine reads, each within its bounds: the talk seconds between the module's
-- updates (1 to 3600), how long a reservation may stay untouched before it is charged as
-- expired (600 s to 31 days: never within an order that is still being worked), and how long
-- a write that meets another's lock is tried again (100 ms to 10 minutes). No other setting
-- is kept, and none is removed. A value out of bounds that a database holds already is
-- brought to the nearest bound.
UPDATE settings SET value = greatest(1, least(value, 3600)) WHERE name = 'update_period';
UPDATE settings SET value = greatest(600, least(value, 2678400))
  WHERE name = 'reservation_timeout';
UPDATE settings SET value = greatest(100, least(value, 600000)) WHERE name = 'busy_deadline_ms';
CREATE FUNCTION settings_bounded() RETURNS trigger LANGUAGE plpgsql
  SET search_path FROM CURRENT AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.name IS DISTINCT FROM OLD.name OR NOT coalesce(CASE NEW.name
       WHEN 'update_period' THEN NEW.value BETWEEN 1 AND 3600
       WHEN 'reservation_timeout' THEN NEW.value BETWEEN 600 AND 2678400
       WHEN 'busy_deadline_ms' THEN NEW.value BETWEEN 100 AND 600000
       ELSE false END, false) THEN
    RAISE EXCEPTION 'a setting the engine knows, within its bounds: update_period 1 to 3600, reservation_timeout 600 to 2678400, busy_deadline_ms 100 to 600000'
      USING ERRCODE = 'integrity_constraint_violation';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER settings_bounded BEFORE INSERT OR UPDATE ON settings
  FOR EACH ROW EXECUTE FUNCTION settings_bounded();
CREATE TRIGGER settings_never_go BEFORE DELETE ON settings
  FOR EACH ROW EXECUTE FUNCTION refuse('the settings the engine reads are never removed');
CREATE TRIGGER settings_never_truncated BEFORE TRUNCATE ON settings
  FOR EACH STATEMENT EXECUTE FUNCTION refuse('the settings the engine reads are never removed');
