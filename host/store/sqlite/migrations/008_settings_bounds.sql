-- The settings the engine reads, each within its bounds: the talk seconds between the module's
-- updates (1 to 3600), how long a reservation may stay untouched before it is charged as
-- expired (600 s to 31 days: never within an order that is still being worked), and how long
-- a write that meets another's lock is tried again (100 ms to 10 minutes). No other setting
-- is kept, and none is removed. A value out of bounds that a database holds already is
-- brought to the nearest bound.
UPDATE settings SET value = max(1, min(value, 3600)) WHERE name = 'update_period';
UPDATE settings SET value = max(600, min(value, 2678400)) WHERE name = 'reservation_timeout';
UPDATE settings SET value = max(100, min(value, 600000)) WHERE name = 'busy_deadline_ms';
CREATE TRIGGER settings_bounded BEFORE INSERT ON settings BEGIN
  SELECT RAISE(ABORT, 'a setting the engine knows, within its bounds: update_period 1 to 3600, reservation_timeout 600 to 2678400, busy_deadline_ms 100 to 600000')
  WHERE typeof(NEW.value) <> 'integer' OR NOT CASE NEW.name
    WHEN 'update_period' THEN NEW.value BETWEEN 1 AND 3600
    WHEN 'reservation_timeout' THEN NEW.value BETWEEN 600 AND 2678400
    WHEN 'busy_deadline_ms' THEN NEW.value BETWEEN 100 AND 600000
    ELSE 0 END;
END;
CREATE TRIGGER settings_stay_bounded BEFORE UPDATE ON settings BEGIN
  SELECT RAISE(ABORT, 'a setting the engine knows, within its bounds: update_period 1 to 3600, reservation_timeout 600 to 2678400, busy_deadline_ms 100 to 600000')
  WHERE typeof(NEW.value) <> 'integer' OR NEW.name IS NOT OLD.name OR NOT CASE NEW.name
    WHEN 'update_period' THEN NEW.value BETWEEN 1 AND 3600
    WHEN 'reservation_timeout' THEN NEW.value BETWEEN 600 AND 2678400
    WHEN 'busy_deadline_ms' THEN NEW.value BETWEEN 100 AND 600000
    ELSE 0 END;
END;
CREATE TRIGGER settings_never_go BEFORE DELETE ON settings BEGIN
  SELECT RAISE(ABORT, 'the settings the engine reads are never removed');
END;
